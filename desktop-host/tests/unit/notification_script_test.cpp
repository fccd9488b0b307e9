// The notification page script, run in JavaScriptCore (no display needed) against a stand-in
// bridge that records every host call and answers from a table.

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "commands/notification_script.h"

namespace qv::host::commands {
namespace {

// One JavaScript context in which the script under test has already run. The constructor's order
// matters: the globals come first because the bridge uses them, and the bridge comes before the
// script, which may call the host as soon as it starts. The object owns its context, so a copy
// would release the same reference twice; copying is therefore deleted.
class Page {
public:
    // `answers`: a JS object literal mapping command to answer; an Error instance rejects.
    explicit Page(const std::string& answers, bool ask_at_start = true, bool with_bridge = true)
        : context_(jsc_context_new()) {
        // A bare JavaScriptCore context has no `window`, so the global object stands in for it.
        // `calls` is a global that the bridge looks up by name at each call, which lets a test
        // assign a fresh array to forget earlier calls.
        run("var window = globalThis; var calls = []; var answers = " + answers + ";");
        if (with_bridge) {
            // A command absent from the table resolves with undefined instead of failing, so a
            // page built with "{}" still gets an answer to every call. Omitted arguments are
            // recorded as null.
            run(R"js(window.__QUORVANE_HOST__ = { invoke: function (command, args) {
                  calls.push({ command: command, args: args === undefined ? null : args });
                  var answer = answers[command];
                  return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
                } };)js");
        }
        run(notification_script(ask_at_start));
    }
    ~Page() { g_object_unref(context_); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Evaluates and returns the result as text (JSON for objects); "exception: ..." on a throw.
    std::string run(const std::string& code) {
        // Promise callbacks queued by this code have run by the time a later run() looks at their
        // effects; the tests rely on that and spin no main loop.
        JSCValue* value = jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
        std::string text;
        // The exception stays on the context until it is cleared, so leaving it there would make
        // the next run() report it again. Its message is copied into `text` first, since the
        // context owns the exception.
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            text = std::string("exception: ") + jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_);
        } else if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
            // The JSON pointer can be null for a value without a JSON form, and std::string must
            // not be built from null. g_free accepts null.
            char* json = jsc_value_to_json(value, 0);
            text = json != nullptr ? json : "";
            g_free(json);
        } else {
            char* raw = jsc_value_to_string(value);
            text = raw;
            g_free(raw);
        }
        // The evaluation hands over a reference after a throw as well, so the release sits on the
        // path shared by all three branches.
        g_object_unref(value);
        return text;
    }

private:
    JSCContext* context_;
};

TEST(NotificationScript, AsksTheHostAtStartAndMapsTheAnswer) {
    struct Case {
        const char* answers;
        const char* permission;
    };
    // A boolean answer settles the permission; a null answer and a rejected promise both leave it
    // at "default".
    const Case cases[] = {
        {"{'plugin:notification|is_permission_granted': true}", "granted"},
        {"{'plugin:notification|is_permission_granted': false}", "denied"},
        {"{'plugin:notification|is_permission_granted': null}", "default"},
        {"{'plugin:notification|is_permission_granted': new Error('no')}", "default"},
    };
    for (const auto& c : cases) {
        Page page(c.answers);
        // Comparing the joined list also proves there was just one call, as a second would add a
        // comma and another name.
        EXPECT_EQ(page.run("calls.map(function (c) { return c.command; }).join()"),
                  "plugin:notification|is_permission_granted")
            << c.answers;
        EXPECT_EQ(page.run("Notification.permission"), c.permission) << c.answers;
    }
}

TEST(NotificationScript, TheStartQuestionCanBeLeftOut) {
    // The table would answer true, so "default" below shows that the question was not asked, not
    // that it was refused.
    Page page("{'plugin:notification|is_permission_granted': true}", false);
    EXPECT_EQ(page.run("calls.length"), "0");
    EXPECT_EQ(page.run("Notification.permission"), "default");
}

TEST(NotificationScript, ANotificationBecomesAHostCallWithFrozenOptions) {
    Page page("{}");
    // Clearing `calls` drops the question asked at start, so that calls[0] is the notification
    // itself.
    page.run("calls = []; var opts = { body: 'Standup in 5', tag: 't1' }; var made = new Notification('Ana', opts);");
    EXPECT_EQ(page.run("calls[0].command"), "plugin:notification|notify");
    // The title travels inside the options. The comparison is on text, so property order counts:
    // the title comes after the page's own properties.
    EXPECT_EQ(page.run("JSON.stringify(calls[0].args)"),
              R"({"options":{"body":"Standup in 5","tag":"t1","title":"Ana"}})");
    EXPECT_EQ(page.run("Object.isFrozen(opts)"), "true");

    // Calling without `new` must reach the host too, and missing options become an object holding
    // just the title.
    page.run("calls = []; Notification('Only a title');");
    EXPECT_EQ(page.run("JSON.stringify(calls[0].args)"), R"({"options":{"title":"Only a title"}})");
}

TEST(NotificationScript, PermissionIsReadOnlyForThePage) {
    Page page("{'plugin:notification|is_permission_granted': true}");
    EXPECT_EQ(page.run("Notification.permission = 'denied'"), "exception: Readonly property");
    EXPECT_EQ(page.run("Notification.permission"), "granted");
}

TEST(NotificationScript, RequestPermissionTakesTheHostsAnswer) {
    struct Case {
        const char* answer;
        const char* permission;
    };
    const Case cases[] = {{"granted", "granted"}, {"denied", "denied"}, {"prompt", "default"},
                          {"prompt-with-rationale", "default"}};
    for (const auto& c : cases) {
        // The start answer is true, so the permission is "granted" before the request; a final
        // "default" proves that the request's answer replaced it.
        Page page(std::string("{'plugin:notification|is_permission_granted': true, "
                              "'plugin:notification|request_permission': '") + c.answer + "'}");
        page.run("var resolved = null; Notification.requestPermission().then(function (a) { resolved = a; });");
        // The promise passes on the host's own word, while Notification.permission folds both
        // prompt answers into "default".
        EXPECT_EQ(page.run("resolved"), c.answer);
        EXPECT_EQ(page.run("Notification.permission"), c.permission) << c.answer;
    }
}

TEST(NotificationScript, WithoutTheBridgeThePageKeepsItsOwnNotification) {
    Page page("{}", true, false);
    EXPECT_EQ(page.run("typeof Notification"), "undefined");
}

}  // namespace
}  // namespace qv::host::commands
