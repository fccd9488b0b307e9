/*
 * Runs a context factory on a separate pthread and brings its value or error back through a Job
 * shared by the two threads. The exiting variant builds on the one that returns an error.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace qv::host {
namespace {

struct Job {
    const ContextFactory* factory;
    std::optional<Result<GeneratedContext>> result;
};

void* run_job(void* data) {
    auto* job = static_cast<Job*>(data);
    pthread_setname_np(pthread_self(), "build-context");
    // Exceptions stay on this thread; the waiting thread sees an error value.
    try {
        // An error the factory returns is stored as it is; only exceptions are converted below.
        job->result.emplace((*job->factory)());
    } catch (const std::exception& e) {
        job->result.emplace(Error{e.what()});
    } catch (...) {
        job->result.emplace(Error{"unknown exception"});
    }
    return nullptr;
}

[[noreturn]] void abort_no_thread() {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
}

}  // namespace

Result<GeneratedContext> build_context_on_thread(const ContextFactory& factory) {
    // The job lives on this stack and the new thread writes to it through a pointer. The join
    // below keeps it alive until that thread has finished, and makes the result visible here.
    Job job{&factory, std::nullopt};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) abort_no_thread();
    if (pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0) abort_no_thread();
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, run_job, &job);
    // A started thread no longer needs the attributes, so they are released before the outcome is
    // checked.
    pthread_attr_destroy(&attributes);
    if (created != 0) abort_no_thread();
    pthread_join(thread, nullptr);
    if (!job.result) return Error{"the context thread returned nothing"};
    return std::move(*job.result);
}

GeneratedContext build_context_or_exit(const ContextFactory& factory) {
    auto context = build_context_on_thread(factory);
    if (!context) {
        std::fprintf(stderr, "the generated context panicked during creation: %s\n", context.error().c_str());
        std::fflush(stderr);
        std::exit(101);
    }
    return std::move(*context);
}

}  // namespace qv::host
