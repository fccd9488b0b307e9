/*
 * Supplies the JavaScript that replaces window.Notification with a wrapper over the bridge, after
 * filling in its one switch. Constructing a notification adds the title to the options, freezes
 * them and sends them to the notify command, ignoring a failure. Pages can read the permission but
 * not assign it: the setter throws unless setPermission has raised its flag, which it does for the
 * answers to request_permission and to the question at page start.
 */
#include "commands/notification_script.h"

namespace qv::host::commands {
namespace {

// Runs after the bridge (window.__QUORVANE_HOST__) and before the page's own code.
constexpr const char* kScript = R"js((function () {
  'use strict';
  var host = window.__QUORVANE_HOST__;
  if (!host) return;
  var askAtStart = __ASK_AT_START__;
  var permission = 'default';
  var permissionWritable = false;

  function setPermission(value) {
    permissionWritable = true;
    try { HostNotification.permission = value; } finally { permissionWritable = false; }
  }

  function HostNotification(title, options) {
    var opts = options || {};
    opts.title = title;
    Object.freeze(opts);
    host.invoke('plugin:notification|notify', { options: typeof opts === 'string' ? { title: opts } : opts })
      .catch(function () {});
  }

  Object.defineProperty(HostNotification, 'permission', {
    enumerable: true,
    get: function () { return permission; },
    set: function (value) {
      if (!permissionWritable) throw new Error('Readonly property');
      permission = value;
    }
  });

  HostNotification.requestPermission = function () {
    return host.invoke('plugin:notification|request_permission').then(function (answer) {
      setPermission(answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer);
      return answer;
    });
  };

  Object.defineProperty(window, 'Notification', { value: HostNotification, writable: true, configurable: true });

  if (askAtStart && permission === 'default') {
    host.invoke('plugin:notification|is_permission_granted').then(function (granted) {
      setPermission(granted === true ? 'granted' : granted === false ? 'denied' : 'default');
    }, function () {
      setPermission('default');
    });
  }
})();
)js";

}  // namespace

std::string notification_script(bool ask_permission_at_start) {
    std::string script = kScript;
    const std::string placeholder = "__ASK_AT_START__";
    // Puts a bare JavaScript true or false where the placeholder stands. The name must match the
    // one in kScript, where it occurs once: if find came back with npos, replace would throw
    // std::out_of_range.
    script.replace(script.find(placeholder), placeholder.size(), ask_permission_at_start ? "true" : "false");
    return script;
}

}  // namespace qv::host::commands
