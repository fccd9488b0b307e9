/*
 * Holds the two page scripts that carry commands from a page to the host, and builds the script
 * that carries events back. invoke gives each call a number, keeps its promise in pending and
 * sends JSON text; the relay posts that text to the host and answers with the same number, which
 * settles the promise. Calls made before the relay is up wait in queue. The scripts may start in
 * either order: the relay announces itself at start and again on each hello from the bridge, and
 * the ready event empties the queue.
 */
#include "shell/gtk/bridge_scripts.h"

#include <nlohmann/json.hpp>

namespace qv::host::shell::gtk {
namespace {

// Only strings cross between script worlds, so every message is JSON text in an event's detail.
constexpr const char* kBridge = R"js((function () {
  'use strict';
  if (window.__QUORVANE_HOST__) return;
  var pending = new Map();
  var queue = [];
  var listeners = new Map();
  var nextId = 1;
  var relayReady = false;

  function send(message) {
    document.dispatchEvent(new CustomEvent('quorvane-bridge:call', { detail: message }));
  }

  function plain(value) {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value)) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    if (Array.isArray(value)) return value.map(plain);
    if (value && typeof value === 'object') {
      var out = {};
      Object.keys(value).forEach(function (key) { out[key] = plain(value[key]); });
      return out;
    }
    return value;
  }

  document.addEventListener('quorvane-bridge:reply', function (event) {
    if (typeof event.detail !== 'string') return;
    var reply;
    try { reply = JSON.parse(event.detail); } catch (e) { return; }
    var waiter = pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(reply.value); else waiter.reject(new Error(reply.error));
  });

  document.addEventListener('quorvane-bridge:ready', function () {
    relayReady = true;
    queue.splice(0).forEach(send);
  });

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      var message;
      try {
        message = JSON.stringify({ id: id, command: String(command), args: plain(args === undefined ? {} : args) });
      } catch (error) {
        reject(error);
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      if (relayReady) send(message); else queue.push(message);
    });
  }

  function listen(event, handler) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(handler);
    return function () { listeners.get(event).delete(handler); };
  }

  function deliver(event, payload) {
    (listeners.get(event) || []).forEach(function (handler) {
      try { handler({ event: event, payload: payload }); } catch (error) { console.error(error); }
    });
  }

  Object.defineProperty(window, '__QUORVANE_HOST__', {
    value: Object.freeze({ invoke: invoke, listen: listen, __deliver: deliver }),
    writable: false,
    configurable: false,
    enumerable: false
  });
  document.dispatchEvent(new CustomEvent('quorvane-bridge:hello'));
})();
)js";

// Forwards the call text unchanged and parses it only for the id, which it needs to label the
// reply. The host's answer must itself be JSON text, since it is parsed before being wrapped. A
// rejected post becomes a reply with ok false, so the page's promise is rejected rather than left
// pending. Without the message handler the script installs nothing, and calls stay in the bridge's
// queue.
constexpr const char* kRelay = R"js((function () {
  'use strict';
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorvane;
  if (!handler) return;

  function reply(answer) {
    document.dispatchEvent(new CustomEvent('quorvane-bridge:reply', { detail: JSON.stringify(answer) }));
  }
  function announce() {
    document.dispatchEvent(new CustomEvent('quorvane-bridge:ready'));
  }

  document.addEventListener('quorvane-bridge:call', function (event) {
    if (typeof event.detail !== 'string') return;
    var id;
    try { id = JSON.parse(event.detail).id; } catch (e) { return; }
    handler.postMessage(event.detail).then(function (value) {
      reply({ id: id, ok: true, value: JSON.parse(value) });
    }, function (error) {
      reply({ id: id, ok: false, error: String(error && error.message !== undefined ? error.message : error) });
    });
  });
  document.addEventListener('quorvane-bridge:hello', announce);
  announce();
})();
)js";

}  // namespace

// The string is built on the first call and lives until the process ends, so callers may keep the
// reference.
const std::string& bridge_script() {
    static const std::string script = kBridge;
    return script;
}

const std::string& relay_script() {
    static const std::string script = kRelay;
    return script;
}

// The event name is dumped as JSON to become a quoted and escaped script literal, but payload_json
// is pasted in as it is and must already be valid JSON. For event "tick" and payload {"n":1} the
// call reads __deliver("tick", {"n":1}). The leading test makes the script do nothing on a page
// without the bridge. An event name that is not valid UTF-8 makes dump() throw.
std::string event_delivery_script(const std::string& event, const std::string& payload_json) {
    return "window.__QUORVANE_HOST__ && window.__QUORVANE_HOST__.__deliver(" + nlohmann::json(event).dump() + ", " +
           payload_json + ");";
}

}  // namespace qv::host::shell::gtk
