#pragma once
// A plug-in service: a named command namespace ("plugin:<name>|<command>"), an optional script
// run at the start of every page, and settings read from the generated context. Plug-ins are
// owned by the App, called on the main thread only, and only after the permission check passed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "qv/result.h"

namespace qv::host {

struct GeneratedContext;
class App;

// The caller of a command, as the host recorded it (never as the page claims).
struct CallContext {
    App& app;
    const std::string& window_label;
    const std::string& page_url;
};

class Plugin {
public:
    virtual ~Plugin() = default;

    [[nodiscard]] virtual std::string_view name() const = 0;
    // Reads the plug-in's settings; a failure stops the application from being built.
    virtual Status initialize(const GeneratedContext& /*context*/) { return ok_status(); }
    [[nodiscard]] virtual std::optional<std::string> page_script() const { return std::nullopt; }
    virtual Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) = 0;
};

// The error of a command this platform does not provide.
Error unsupported_command(std::string_view plugin, std::string_view command);

}  // namespace qv::host
