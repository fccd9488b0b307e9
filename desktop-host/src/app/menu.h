#pragma once
// Menu items and menus for the tray. Creation validates what a desktop menu needs (an id and a
// text, ids unique within a menu); the result is a plain description the backend turns into a
// native menu.

#include <optional>
#include <string>
#include <vector>

#include "qv/result.h"
#include "shell/types.h"

namespace qv::host {

class MenuItem {
public:
    static Result<MenuItem> create(std::string id, std::string text, bool enabled,
                                   std::optional<std::string> accelerator);
    [[nodiscard]] const shell::MenuItemSpec& spec() const { return spec_; }

private:
    explicit MenuItem(shell::MenuItemSpec spec) : spec_(std::move(spec)) {}
    shell::MenuItemSpec spec_;
};

class Menu {
public:
    static Result<Menu> with_items(const std::vector<MenuItem>& items);
    [[nodiscard]] const std::vector<shell::MenuItemSpec>& items() const { return items_; }

private:
    std::vector<shell::MenuItemSpec> items_;
};

}  // namespace qv::host
