#pragma once
// The assistant that runs in this process, for installations that reach no hosted model. It
// answers the editing actions it can do by rule (summarise and shorten by picking sentences,
// fix common misspellings, simplify wording, tidy, change case) and says plainly which ones it
// cannot (translating, changing tone, writing new text).
// Threading: stateless; thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "assistant/assistant_model.h"

namespace qv::assistant {

enum class Intent { summarize, shorter, spelling, improve, simplify, upper, lower, title, sentence, unsupported };

// What an action id or a typed question asks for; nothing when it names no editing action.
std::optional<Intent> intent_of(std::string_view action);

class LocalModel final : public AssistantModel {
public:
    Status answer(const BrainRequest& request, const std::function<void(std::string_view piece)>& emit,
                  const std::function<void(std::string_view status)>& status) const override;
};

// The answer of the local model to `request`, whole.
std::string local_answer(const BrainRequest& request);

}  // namespace qv::assistant
