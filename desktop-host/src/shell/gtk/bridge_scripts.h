#pragma once
// The page side of the command channel on WebKitGTK, in two parts that talk through DOM events
// on the top document:
//  - the bridge, in the page's own script world: window.__QUORVANE_HOST__ with
//    invoke(command, args) -> Promise and listen(event, handler) -> unlisten function;
//  - the relay, in an isolated script world of the top frame only, the one place that can reach
//    the host's message handler. Frames of other sites get neither, so they cannot call commands
//    with the main page's rights.

#include <string>

namespace qv::host::shell::gtk {

inline constexpr const char* kBridgeWorld = "quorvane-bridge";
inline constexpr const char* kMessageHandler = "quorvane";

const std::string& bridge_script();
const std::string& relay_script();

// Script that delivers `event` with its JSON payload to the page's listeners.
std::string event_delivery_script(const std::string& event, const std::string& payload_json);

}  // namespace qv::host::shell::gtk
