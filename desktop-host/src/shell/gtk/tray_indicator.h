#pragma once
// A tray icon through libayatana-appindicator (StatusNotifierItem). The indicator takes icons by
// file name, so each painted icon is written as a PNG into a private temporary folder (mode
// 0700, removed with the tray). The desktop, not the application, decides what clicks on the
// icon do (they open the menu): the indicator reports no icon clicks, only menu choices, so on
// Linux the main window comes back through "Show Quorvane". Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qv/result.h"
#include "shell/types.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace qv::host::shell::gtk {

class TrayIndicator {
public:
    using MenuHandler = std::function<void(const std::string& item_id)>;
    static Result<std::unique_ptr<TrayIndicator>> create(const TraySpec& spec, MenuHandler on_menu);
    ~TrayIndicator();
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

    Status set_icon(const Image& icon);
    void set_tooltip(const std::optional<std::string>& tooltip);
    // Activates a menu item as a click on it would.
    Status activate_item(const std::string& item_id);

    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] const std::optional<std::string>& tooltip() const { return tooltip_; }
    [[nodiscard]] const std::string& icon_path() const { return icon_path_; }
    [[nodiscard]] int icon_version() const { return icon_version_; }

private:
    TrayIndicator() = default;
    Status write_icon(const Image& icon);

    std::string id_;
    std::string folder_;
    std::string icon_path_;
    std::vector<std::string> old_icons_;
    int icon_version_ = 0;
    std::optional<std::string> tooltip_;
    AppIndicator* indicator_ = nullptr;
    GtkWidget* menu_ = nullptr;
    std::vector<std::pair<std::string, GtkWidget*>> items_;
    MenuHandler on_menu_;
};

}  // namespace qv::host::shell::gtk
