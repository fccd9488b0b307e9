#pragma once
// POST /api/brain: one question to the assistant, answered as a text stream of lines (see
// brain_lines.h). The session comes from the access-token cookie; a question about a task or
// document (itemId) is answered only to someone who may open that record, and one in a space
// (spaceId) only to a joined member of it in their current team.
//
// Ownership: shares the store and the model with the workspace.
// Threading: thread-safe (each I/O thread uses its own store connection; the model is
// thread-safe by contract).

#include <memory>
#include <string>
#include <string_view>

#include "assistant/assistant_model.h"
#include "http/http_types.h"
#include "storage/store.h"

namespace qv::assistant {

inline constexpr std::string_view kBrainPath = "/api/brain";

class BrainRoutes final : public http::Handler {
public:
    // A null `model` keeps the endpoint but answers every question 503 (assistant switched off).
    BrainRoutes(std::shared_ptr<storage::Store> store, std::string session_key, std::shared_ptr<const AssistantModel> model);
    http::Response handle(http::Request& request) override;

private:
    std::shared_ptr<storage::Store> store_;
    std::string session_key_;
    std::shared_ptr<const AssistantModel> model_;
};

}  // namespace qv::assistant
