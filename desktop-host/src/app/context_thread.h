#pragma once
// Builds the generated context on a thread of its own with an 8 MiB stack (its constructors are
// large) while the calling thread waits. Nothing else runs meanwhile.

#include <functional>
#include <string>

#include "context/generated_context.h"
#include "qv/result.h"

namespace qv::host {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

using ContextFactory = std::function<Result<GeneratedContext>()>;

// The context, or an error when the factory failed or threw. Aborts the process with "unable to
// create thread with 8MiB stack" when the thread cannot be started.
Result<GeneratedContext> build_context_on_thread(const ContextFactory& factory);

// As above, but a failure ends the process: the message goes to standard error and the exit
// status is 101.
GeneratedContext build_context_or_exit(const ContextFactory& factory);

}  // namespace qv::host
