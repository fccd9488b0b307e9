#include "assistant/local_model.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "assistant/text_rules.h"

namespace qv::assistant {
namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return out;
}

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The words of a question, lowercased; anything but letters and digits separates them.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Whether `words` holds `phrase` (one or more space-separated words) as consecutive words.
bool has_phrase(const std::vector<std::string>& words, std::string_view phrase) {
    auto wanted = words_of(phrase);
    if (wanted.empty() || wanted.size() > words.size())
        return false;
    for (std::size_t i = 0; i + wanted.size() <= words.size(); ++i) {
        if (std::equal(wanted.begin(), wanted.end(),
                       words.begin() + static_cast<std::ptrdiff_t>(i)))
            return true;
    }
    return false;
}

constexpr std::string_view kAbilities =
    "It can summarize, make text shorter, fix spelling, improve or simplify wording, and change "
    "text to upper, lower, "
    "title or sentence case.";

LocalAnswer cannot(std::string_view what) {
    return {"The local assistant cannot " + std::string(what) + ". " + std::string(kAbilities),
            true};
}

// What the answer works on: the selection the inline tool sends, or for a question asked
// without one, the document it was asked about.
std::string operand(const BrainRequest& request) {
    if (!request.action.empty())
        return request.message;
    return request.document_text.empty() ? request.message : request.document_text;
}

// The length of a Markdown line's block marker: indentation, quote marks, a heading's hashes, a
// list bullet or number, a check box. What follows is the line's text.
std::size_t marker_length(std::string_view line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return line.size();
    auto followed_by_blank = [&](std::size_t at) {
        return at < line.size() && (line[at] == ' ' || line[at] == '\t');
    };
    auto skip_blanks = [&](std::size_t at) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        return at;
    };
    while (line[i] == '>') {
        i = skip_blanks(i + 1);
        if (i >= line.size())
            return line.size();
    }
    if (line[i] == '#') {
        std::size_t end = i;
        while (end < line.size() && line[end] == '#')
            ++end;
        return end - i <= 6 && followed_by_blank(end) ? skip_blanks(end) : i;
    }
    std::size_t end = i;
    if (line[i] == '-' || line[i] == '*' || line[i] == '+') {
        end = i + 1;
    } else {
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) != 0)
            ++end;
        if (end == i || end - i > 9 || end >= line.size() || (line[end] != '.' && line[end] != ')'))
            return i;
        ++end;
    }
    if (!followed_by_blank(end))
        return i;
    end = skip_blanks(end);
    auto rest = line.substr(end);
    if (rest.size() >= 4 && rest[0] == '[' &&
        (rest[1] == ' ' || rest[1] == 'x' || rest[1] == 'X') && rest[2] == ']' &&
        (rest[3] == ' ')) {
        end = skip_blanks(end + 3);
    }
    return end;
}

// `edit` applied to the text of each line, with the line's block marker kept in front of it and
// fenced code left as it is, so headings, lists and quotes keep their form.
template <typename Edit>
std::string edit_lines(std::string_view text, Edit edit) {
    std::string out;
    bool in_code = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        const bool fence = line.find_first_not_of(" \t") != std::string_view::npos &&
                           line.substr(line.find_first_not_of(" \t")).starts_with("```");
        if (fence)
            in_code = !in_code;
        if (fence || in_code || trim(line).empty()) {
            out += line;
        } else {
            auto marker = marker_length(line);
            out += line.substr(0, marker);
            out += edit(line.substr(marker));
        }
        if (end == text.size())
            break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

// The text without its Markdown block markers and code, one line per block, for answers that do
// not keep the text's form (a summary).
std::string plain_lines(std::string_view text) {
    std::string out;
    edit_lines(text, [&](std::string_view line) {
        if (!out.empty())
            out.push_back('\n');
        out += line;
        return std::string();
    });
    return out;
}

std::string shorten(std::string_view text) {
    const std::size_t sentences = split_sentences(text).size();
    return sentences > 1 ? extract_sentences(text, (sentences + 1) / 2) : drop_fillers(text);
}

struct Rule {
    std::string_view phrase;
    Intent intent;
};

// Typed questions, by whole words; the first match wins. Declined requests come before the
// edits they might mention ("rewrite this in a friendly tone" is a change of tone), and writing
// new text comes last ("write a shorter version" asks for shortening).
constexpr Rule kWordRules[] = {
    {"upper case", Intent::upper},      {"uppercase", Intent::upper},
    {"capital letters", Intent::upper}, {"all caps", Intent::upper},
    {"lower case", Intent::lower},      {"lowercase", Intent::lower},
    {"title case", Intent::title},      {"sentence case", Intent::sentence},
    {"translate", Intent::translate},   {"translation", Intent::translate},
    {"tone", Intent::change_tone},      {"changetone", Intent::change_tone},
    {"summarize", Intent::summarize},   {"summarise", Intent::summarize},
    {"summary", Intent::summarize},     {"tl dr", Intent::summarize},
    {"tldr", Intent::summarize},        {"shorter", Intent::shorter},
    {"shorten", Intent::shorter},       {"concise", Intent::shorter},
    {"spelling", Intent::spelling},     {"spell", Intent::spelling},
    {"typo", Intent::spelling},         {"typos", Intent::spelling},
    {"misspellings", Intent::spelling}, {"simplify", Intent::simplify},
    {"simpler", Intent::simplify},      {"improve", Intent::improve},
    {"grammar", Intent::improve},       {"rewrite", Intent::improve},
    {"rephrase", Intent::improve},      {"reword", Intent::improve},
    {"polish", Intent::improve},        {"longer", Intent::write},
    {"lengthen", Intent::write},        {"expand", Intent::write},
    {"continue", Intent::write},        {"write", Intent::write},
    {"draft", Intent::write},
};

}  // namespace

std::optional<Intent> intent_of(std::string_view action) {
    const std::string a = trim(lowercase(action));
    // The client's action ids, exactly.
    static constexpr Rule kIds[] = {
        {"summarize", Intent::summarize}, {"shorter", Intent::shorter},
        {"spelling", Intent::spelling},   {"improve", Intent::improve},
        {"simplify", Intent::simplify},   {"longer", Intent::write},
        {"continue", Intent::write},
    };
    for (const auto& id : kIds) {
        if (a == id.phrase)
            return id.intent;
    }
    if (a.starts_with("translate to "))
        return Intent::translate;
    if (a.starts_with("changetone to "))
        return Intent::change_tone;
    // "writearticle", "writeemail", ...: the menu's ways to write from a title.
    if (a.size() > 5 && a.starts_with("write") && words_of(a).size() == 1)
        return Intent::write;

    const auto words = words_of(a);
    for (const auto& rule : kWordRules) {
        if (has_phrase(words, rule.phrase))
            return rule.intent;
    }
    return std::nullopt;
}

LocalAnswer local_answer(const BrainRequest& request) {
    const std::string_view action = request.action.empty() ? std::string_view(request.message)
                                                           : std::string_view(request.action);
    auto intent = intent_of(action);
    if (!intent)
        return cannot("answer this question: it only edits text");
    const std::string text = operand(request);
    // Spelling rules depend on the language of the whole text, not of one short line.
    const Language language = guess_language(text);
    auto in_case = [&text](TextCase to) {
        return LocalAnswer{edit_lines(text, [to](std::string_view line) { return change_case(line, to); })};
    };
    switch (*intent) {
        case Intent::summarize: {
            const std::string plain = plain_lines(text);
            const std::size_t sentences = split_sentences(plain).size();
            return {extract_sentences(plain, std::min<std::size_t>(3, (sentences + 2) / 3))};
        }
        case Intent::shorter:
            return {edit_lines(text, shorten)};
        case Intent::spelling:
            return {edit_lines(
                text, [&](std::string_view line) { return fix_spelling(line, language); })};
        case Intent::improve:
            return {edit_lines(text, [&](std::string_view line) {
                return tidy_sentences(fix_spelling(line, language));
            })};
        case Intent::simplify:
            return {edit_lines(
                text, [](std::string_view line) { return tidy_sentences(simplify_words(line)); })};
        case Intent::upper:
            return in_case(TextCase::upper);
        case Intent::lower:
            return in_case(TextCase::lower);
        case Intent::title:
            return in_case(TextCase::title);
        case Intent::sentence:
            return in_case(TextCase::sentence);
        case Intent::translate:
            return cannot("translate text");
        case Intent::change_tone:
            return cannot("change the tone of text");
        case Intent::write:
            return cannot("write new text");
        case Intent::unsupported:
            break;
    }
    return cannot("do this");
}

Status LocalModel::answer(const BrainRequest& request,
                          const std::function<void(std::string_view piece)>& emit,
                          const std::function<void(std::string_view status)>& status,
                          const std::function<void()>& refused) const {
    status("Reading the text");
    const LocalAnswer answer = local_answer(request);
    if (answer.refused)
        refused();
    const std::string& text = answer.text;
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
