#pragma once
// What answers the assistant. The endpoint depends only on this interface, so a hosted model
// can replace the local one without touching the transport or the access checks.
//
// Ownership: models are held by shared_ptr by the endpoint that uses them.
// Threading: answer() is called from I/O threads at once; implementations must be thread-safe
// and must not block for long.

#include <functional>
#include <string_view>

#include "assistant/brain_request.h"
#include "util/result.h"

namespace qv::assistant {

class AssistantModel {
public:
    virtual ~AssistantModel() = default;
    // Streams the answer to `request` as pieces through `emit` (concatenated they are the whole
    // answer, Markdown) and status lines through `status`. A model that declines the question
    // calls `refused` before its pieces, which then explain why: the client shows them as a
    // notice and never writes them into a document. An error means no answer at all.
    virtual Status answer(const BrainRequest& request,
                          const std::function<void(std::string_view piece)>& emit,
                          const std::function<void(std::string_view status)>& status,
                          const std::function<void()>& refused) const = 0;
};

}  // namespace qv::assistant
