/*
 * Covers running the context builder on a separate thread and what the waiting caller gets back. A
 * builder that returns a context passes it through, and one that throws yields an error result.
 * The "or exit" form turns either kind of failure into a message and exit status 101.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "app/context_thread.h"
#include "unit/test_support.h"

namespace qv::host {
namespace {

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    // Sixteen bytes is the Linux limit for a thread name, including the final zero.
    char name[16] = {};
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    auto context = build_context_on_thread([&]() -> Result<GeneratedContext> {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        // pthread_equal returns zero for different threads. These captured locals can be read
        // after the call because the caller waits for the builder to finish.
        other_thread = pthread_equal(caller, pthread_self()) == 0;
        return testing::team_context();
    });
    ASSERT_TRUE(context.ok());
    EXPECT_TRUE(other_thread);
    EXPECT_EQ(stack, 8u * 1024 * 1024);
    EXPECT_STREQ(name, "build-context");
    EXPECT_EQ(context->config.windows.at(0).label, "main");
}

TEST(ContextThread, AnExceptionBecomesAnErrorOnTheWaitingThread) {
    auto context = build_context_on_thread([]() -> Result<GeneratedContext> { throw std::runtime_error("boom"); });
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error(), "boom");
}

TEST(ContextThreadDeathTest, AFailedContextEndsTheProcessWithStatus101) {
    // The exit happens in a child process, so the test itself goes on. The last argument is a
    // pattern matched against the child's error output.
    EXPECT_EXIT(build_context_or_exit([]() -> Result<GeneratedContext> { throw std::runtime_error("bad table"); }),
                ::testing::ExitedWithCode(101), "generated context panicked during creation: bad table");
    auto broken = testing::team_settings();
    broken.version = "not-a-version";
    // Here the builder returns an error instead of throwing, and the outcome is the same.
    EXPECT_EXIT(build_context_or_exit([&] {
                    return build_generated_context(broken, assets::fixture_assets(), default_window_icon());
                }),
                ::testing::ExitedWithCode(101), "generated context panicked during creation: .*not-a-version");
}

}  // namespace
}  // namespace qv::host
