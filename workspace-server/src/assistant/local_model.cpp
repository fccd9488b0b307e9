#include "assistant/local_model.h"

#include <algorithm>
#include <cctype>

#include "assistant/text_rules.h"

namespace qv::assistant {
namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

constexpr std::string_view kAbilities =
    "It can summarize, make text shorter, fix spelling, improve or simplify wording, and change text to upper, lower, "
    "title or sentence case.";

std::string cannot(std::string_view what) {
    return "The local assistant cannot " + std::string(what) + ". " + std::string(kAbilities);
}

// What the answer works on: the selection the inline tool sends, or for a question asked
// without one, the document it was asked about.
std::string operand(const BrainRequest& request) {
    if (!request.action.empty()) return request.message;
    return request.document_text.empty() ? request.message : request.document_text;
}

}  // namespace

std::optional<Intent> intent_of(std::string_view action) {
    const std::string a = lowercase(action);
    struct Rule {
        std::string_view word;
        Intent intent;
    };
    // First match wins: "sentence case" before "summar", exact ids before words in a question.
    static constexpr Rule kRules[] = {
        {"upper case", Intent::upper},   {"uppercase", Intent::upper},      {"capital letters", Intent::upper},
        {"lower case", Intent::lower},   {"lowercase", Intent::lower},      {"title case", Intent::title},
        {"sentence case", Intent::sentence}, {"summar", Intent::summarize}, {"tl;dr", Intent::summarize},
        {"shorter", Intent::shorter},    {"shorten", Intent::shorter},      {"concise", Intent::shorter},
        {"spelling", Intent::spelling},  {"typo", Intent::spelling},        {"spell", Intent::spelling},
        {"simplif", Intent::simplify},   {"improve", Intent::improve},      {"grammar", Intent::improve},
        {"translate", Intent::unsupported}, {"changetone", Intent::unsupported}, {"tone", Intent::unsupported},
        {"longer", Intent::unsupported}, {"continue", Intent::unsupported}, {"write", Intent::unsupported},
    };
    for (const auto& rule : kRules) {
        if (contains(a, rule.word)) return rule.intent;
    }
    return std::nullopt;
}

std::string local_answer(const BrainRequest& request) {
    const std::string_view action = request.action.empty() ? std::string_view(request.message) : std::string_view(request.action);
    auto intent = intent_of(action);
    if (!intent) return cannot("answer this question: it only edits text");
    const std::string text = operand(request);
    const std::size_t sentences = split_sentences(text).size();
    switch (*intent) {
        case Intent::summarize: return extract_sentences(text, std::min<std::size_t>(3, (sentences + 2) / 3));
        case Intent::shorter:
            return sentences > 1 ? extract_sentences(text, (sentences + 1) / 2) : drop_fillers(text);
        case Intent::spelling: return fix_spelling(text);
        case Intent::improve: return tidy_sentences(fix_spelling(text));
        case Intent::simplify: return tidy_sentences(simplify_words(text));
        case Intent::upper: return change_case(text, TextCase::upper);
        case Intent::lower: return change_case(text, TextCase::lower);
        case Intent::title: return change_case(text, TextCase::title);
        case Intent::sentence: return change_case(text, TextCase::sentence);
        case Intent::unsupported: break;
    }
    const std::string a = lowercase(action);
    if (contains(a, "translate")) return cannot("translate text");
    if (contains(a, "tone")) return cannot("change the tone of text");
    if (contains(a, "continue") || contains(a, "longer") || contains(a, "write")) return cannot("write new text");
    return cannot("do this");
}

Status LocalModel::answer(const BrainRequest& request, const std::function<void(std::string_view piece)>& emit,
                          const std::function<void(std::string_view status)>& status) const {
    status("Reading the text");
    const std::string text = local_answer(request);
    // Word by word, so the client's reveal reads like any streamed answer.
    std::size_t start = 0;
    while (start < text.size()) {
        auto next = text.find(' ', start);
        next = next == std::string::npos ? text.size() : next + 1;
        emit(std::string_view(text).substr(start, next - start));
        start = next;
    }
    return ok_status();
}

}  // namespace qv::assistant
