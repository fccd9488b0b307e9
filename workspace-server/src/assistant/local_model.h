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

// `translate`, `change_tone`, `write` and `unsupported` are asked for but declined.
enum class Intent {
    summarize,
    shorter,
    spelling,
    improve,
    simplify,
    upper,
    lower,
    title,
    sentence,
    translate,
    change_tone,
    write,
    unsupported
};

// What an action id (exactly, as the client sends it: "spelling", "translate to french") or a
// typed question (by whole words: "milestones" is not "tone") asks for; nothing when it names
// no editing action.
std::optional<Intent> intent_of(std::string_view action);

class LocalModel final : public AssistantModel {
public:
    Status answer(const BrainRequest& request,
                  const std::function<void(std::string_view piece)>& emit,
                  const std::function<void(std::string_view status)>& status,
                  const std::function<void()>& refused) const override;
};

struct LocalAnswer {
    std::string text;
    bool refused = false;  // `text` says what the local model cannot do
};

// The answer of the local model to `request`, whole. Edits keep the Markdown block structure of
// the text line by line (headings, list items and quotes keep their markers, code stays as it
// is), so the client can lay the answer back over the blocks it was asked about.
LocalAnswer local_answer(const BrainRequest& request);

}  // namespace qv::assistant
