/*
 * Rewrites plain text by fixed word lists and counts, keeping no state beyond constant tables.
 * Single words are replaced through map_words, which cuts the text into words, passes verbatim
 * stretches through and joins whatever the callback returns; some callers use it just to visit
 * words and ignore the result. split_sentences feeds extract_sentences, which scores sentences by
 * word frequency. guess_language decides which corrections fix_spelling may apply. drop_fillers
 * and the sentence case of change_case finish in tidy_sentences, which repairs spacing and
 * capitals.
 */
#include "assistant/text_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace qv::assistant {
namespace {

// Bytes with the high bit set count as letters, so a UTF-8 word such as "über" is not cut in the
// middle. The cast keeps negative char values away from std::isalpha.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || (static_cast<unsigned char>(c) & 0x80) != 0; }
bool is_word_char(char c) { return is_letter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '\''; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string lowercase(std::string_view word) {
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The length of what starts at `at` and is no prose to rewrite: a code span, a Markdown link's
// target, a web address. Zero for prose.
std::size_t verbatim_length(std::string_view text, std::size_t at) {
    auto rest = text.substr(at);
    // An unclosed backtick counts for one byte, so the rest of the text is still treated as prose;
    // a closed span includes both backticks.
    if (rest.starts_with('`')) {
        auto close = rest.find('`', 1);
        return close == std::string_view::npos ? 1 : close + 1;
    }
    // The match starts at the closing bracket, so the link's label before it is still open to
    // rewriting.
    if (rest.starts_with("](")) {
        auto close = rest.find(')');
        return close == std::string_view::npos ? rest.size() : close + 1;
    }
    if (rest.starts_with("http://") || rest.starts_with("https://") || rest.starts_with("www.")) {
        auto end = rest.find_first_of(" \t\n)>");
        return end == std::string_view::npos ? rest.size() : end;
    }
    return 0;
}

// Splits `text` into words and the runs between them, and lets `map` rewrite each word.
template <typename Map>
std::string map_words(std::string_view text, Map map) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tested before the word check, since "https" would otherwise be taken for a word. Words
        // are consumed whole, so this is not tried in the middle of one.
        if (auto verbatim = verbatim_length(text, i); verbatim > 0) {
            out += text.substr(i, verbatim);
            i += verbatim;
            continue;
        }
        if (!is_word_char(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_word_char(text[end])) ++end;
        out += map(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// `replacement` spelled with the case of `original`'s first letter.
std::string keep_initial_case(std::string_view original, std::string replacement) {
    // Only a capital is carried over: "Teh" becomes "The", while a lowercase original leaves the
    // replacement as its table spells it.
    if (!original.empty() && !replacement.empty() && std::isupper(static_cast<unsigned char>(original.front())) != 0) {
        replacement.front() = upper(replacement.front());
    }
    return replacement;
}

const std::set<std::string, std::less<>>& stop_words() {
    static const std::set<std::string, std::less<>> words = {
        "a",    "an",   "and",  "are",  "as",   "at",   "be",    "been", "but",  "by",   "for",  "from", "has",
        "have", "he",   "her",  "his",  "i",    "in",   "is",    "it",   "its",  "of",   "on",   "or",   "our",
        "she",  "so",   "that", "the",  "their", "them", "then", "there", "these", "they", "this", "to",  "was",
        "we",   "were", "what", "when", "which", "who",  "will",  "with", "would", "you",  "your", "not", "can",
    };
    return words;
}

// Words of one byte, stop words and anything verbatim are left out; duplicates stay, because
// extract_sentences counts them. The text map_words returns is discarded, as the callback's side
// effect is the result.
std::vector<std::string> content_words(std::string_view sentence) {
    std::vector<std::string> words;
    map_words(sentence, [&](std::string_view word) {
        auto w = lowercase(word);
        if (w.size() > 1 && !stop_words().contains(w)) words.push_back(w);
        return std::string(word);
    });
    return words;
}

using WordSet = std::set<std::string, std::less<>>;

WordSet word_set(std::string_view words) {
    WordSet set;
    map_words(words, [&](std::string_view word) {
        set.emplace(word);
        return std::string();
    });
    return set;
}

}  // namespace

std::vector<std::string> split_sentences(std::string_view text) {
    std::vector<std::string> sentences;
    std::string current;
    auto flush = [&] {
        auto sentence = trim(current);
        if (!sentence.empty()) sentences.push_back(std::move(sentence));
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            flush();
            continue;
        }
        current.push_back(c);
        bool terminal = c == '.' || c == '!' || c == '?';
        // A mark ends a sentence only before a blank, a line feed or the end of the text, so "3.5"
        // stays whole and in "Wait... what" the third dot ends the first sentence.
        bool at_break = i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n' || text[i + 1] == '\t';
        if (terminal && at_break) flush();
    }
    flush();
    return sentences;
}

std::string extract_sentences(std::string_view text, std::size_t keep) {
    auto sentences = split_sentences(text);
    // Must come before the clamp, whose upper bound of 0 would lie below its lower bound of 1,
    // which std::clamp does not allow. A keep of 0 becomes 1.
    if (sentences.empty()) return {};
    keep = std::clamp<std::size_t>(keep, 1, sentences.size());
    std::map<std::string, int, std::less<>> frequency;
    std::vector<std::vector<std::string>> words;
    for (const auto& sentence : sentences) {
        words.push_back(content_words(sentence));
        for (const auto& w : words.back()) ++frequency[w];
    }
    std::vector<std::pair<double, std::size_t>> scored;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        // Adds up how often the sentence's content words occur in the whole text and divides by
        // the root of their number, so that length alone counts for less. "Cats sleep. Cats eat
        // fish. Dogs bark." scores 3/√2 × 1.5 ≈ 3.18, 4/√3 ≈ 2.31 and 2/√2 ≈ 1.41, so a keep of 2
        // takes the first two.
        double score = 0;
        for (const auto& w : words[i]) score += frequency[w];
        if (!words[i].empty()) score /= std::sqrt(static_cast<double>(words[i].size()));
        if (i == 0) score *= 1.5;  // an opening sentence usually states the subject
        // Negated so that the ascending sort puts the highest score first while equal scores still
        // sort by rising index.
        scored.emplace_back(-score, i);
    }
    // Ties go to the earlier sentence, so the same text always gives the same answer.
    std::sort(scored.begin(), scored.end());
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < keep; ++k) chosen.push_back(scored[k].second);
    std::sort(chosen.begin(), chosen.end());
    std::string out;
    for (auto i : chosen) {
        if (!out.empty()) out += ' ';
        out += sentences[i];
    }
    return out;
}

Language guess_language(std::string_view text) {
    // Frequent short words of each language, none of them also a common English word, so a
    // count means something: German "die" and "was" are English words too and left out.
    static const auto kEnglish = word_set(
        "the and is are of to with that this it for you have be not we they will would can from my "
        "your our");
    static const auto kOther = word_set(
        // German
        "der das den dem und ist nicht ich ein eine mit im zu auf sie wir es auch von sind wie er "
        "aus oder aber noch nur bitte "
        // French
        "le la les et est des une je pas dans pour que qui nous vous il du au sur avec suis sont "
        // Dutch
        "de het een en niet ik van dat met op zijn wij te voor ook naar bij maar "
        // Italian
        "che di non sono gli io nel del della lo ho anche ma "
        // Spanish
        "el los las y para yo muy pero soy una por");
    // One count for all other languages: keeping English rules off needs no more.
    int english = 0;
    int other = 0;
    // Words in neither list count for neither side: "Das ist the plan" gives 1 for English and 2
    // for the others, so the answer is Language::other.
    map_words(text, [&](std::string_view word) {
        auto w = lowercase(word);
        if (kEnglish.contains(w))
            ++english;
        if (kOther.contains(w))
            ++other;
        return std::string();
    });
    // Strict comparisons leave a tie, including 0 to 0, as unknown; fix_spelling then still
    // corrects misspellings but leaves "i" alone.
    if (english > other)
        return Language::english;
    if (other > english)
        return Language::other;
    return Language::unknown;
}

std::string fix_spelling(std::string_view text) {
    return fix_spelling(text, guess_language(text));
}

// Works in two passes: single words are corrected first, then doubled words are removed from the
// corrected text, so "teh the" becomes "the the" and then "the".
std::string fix_spelling(std::string_view text, Language language) {
    // Every rule here is English; in another language the same letters may be a word ("wich",
    // "die die").
    if (language == Language::other)
        return std::string(text);
    // Words elsewhere (German "im", Italian "i"): corrected only in text known to be English.
    static const std::map<std::string, std::string, std::less<>> kEnglishOnly = {
        {"im", "I'm"}, {"ive", "I've"}, {"i", "I"}};
    // clang-format off
    static const std::map<std::string, std::string, std::less<>> kFixes = {
        {"teh", "the"},           {"recieve", "receive"},       {"recieved", "received"},   {"seperate", "separate"},
        {"definately", "definitely"}, {"occured", "occurred"},  {"untill", "until"},        {"wich", "which"},
        {"becuase", "because"},   {"beleive", "believe"},       {"freind", "friend"},       {"goverment", "government"},
        {"tommorow", "tomorrow"}, {"tomorow", "tomorrow"},      {"accomodate", "accommodate"}, {"adress", "address"},
        {"alot", "a lot"},        {"thier", "their"},           {"wierd", "weird"},         {"neccessary", "necessary"},
        {"occassion", "occasion"}, {"publically", "publicly"},  {"begining", "beginning"},  {"existance", "existence"},
        {"enviroment", "environment"}, {"knowlege", "knowledge"}, {"calender", "calendar"}, {"acheive", "achieve"},
        {"arguement", "argument"}, {"collegue", "colleague"},   {"concious", "conscious"},  {"finaly", "finally"},
        {"foward", "forward"},    {"happend", "happened"},      {"independant", "independent"}, {"lenght", "length"},
        {"maintainance", "maintenance"}, {"noticable", "noticeable"}, {"prefered", "preferred"}, {"realy", "really"},
        {"remeber", "remember"},  {"succesful", "successful"},  {"suprise", "surprise"},    {"truely", "truly"},
        {"wether", "whether"},    {"writting", "writing"},      {"dont", "don't"},          {"doesnt", "doesn't"},
        {"didnt", "didn't"},      {"isnt", "isn't"},            {"wasnt", "wasn't"},        {"shouldnt", "shouldn't"},
        {"couldnt", "couldn't"},  {"wouldnt", "wouldn't"},      {"thru", "through"},        {"recomend", "recommend"},
        {"sucess", "success"},
    };
    // clang-format on
    std::string fixed = map_words(text, [&](std::string_view word) {
        const auto w = lowercase(word);
        if (auto it = kFixes.find(w); it != kFixes.end())
            return keep_initial_case(word, it->second);
        if (auto it = kEnglishOnly.find(w);
            it != kEnglishOnly.end() && language == Language::english)
            return it->second;
        return std::string(word);
    });
    // A word typed twice in a row ("the the") loses its copy; only across a single space, so
    // "that that" split by punctuation or a line break stays.
    std::string out;
    // The last word in lowercase, held only while no more than a single space has followed it;
    // empty means the next word cannot be a copy.
    std::string previous;
    std::size_t i = 0;
    while (i < fixed.size()) {
        if (auto verbatim = verbatim_length(fixed, i); verbatim > 0) {
            out += fixed.substr(i, verbatim);
            i += verbatim;
            previous.clear();
            continue;
        }
        if (!is_word_char(fixed[i])) {
            out.push_back(fixed[i++]);
            // Keeps previous only for a space right after a word. A second space finds a space
            // before it and clears previous, as a comma or line feed does.
            if (!(out.back() == ' ' && out.size() >= 2 && is_word_char(out[out.size() - 2]))) previous.clear();
            continue;
        }
        std::size_t end = i;
        while (end < fixed.size() && is_word_char(fixed[end])) ++end;
        auto word = fixed.substr(i, end - i);
        // A non-empty previous guarantees that out ends in that one space, which makes the
        // pop_back valid. Case is ignored and the first spelling survives, so "The the" gives
        // "The"; numbers such as "20 20" are kept.
        if (!previous.empty() && lowercase(word) == previous && std::isdigit(static_cast<unsigned char>(word[0])) == 0) {
            out.pop_back();  // the space before the copy
        } else {
            out += word;
        }
        previous = lowercase(word);
        i = end;
    }
    return out;
}

std::string simplify_words(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> kPhrases[] = {
        {"in order to", "to"}, {"prior to", "before"}, {"a large number of", "many"}, {"at this point in time", "now"},
    };
    static const std::map<std::string, std::string, std::less<>> kWords = {
        {"utilize", "use"},       {"utilise", "use"},         {"utilizes", "uses"},      {"commence", "start"},
        {"terminate", "end"},     {"approximately", "about"}, {"assistance", "help"},    {"demonstrate", "show"},
        {"facilitate", "help"},   {"endeavor", "try"},        {"sufficient", "enough"},  {"numerous", "many"},
        {"purchase", "buy"},      {"additional", "more"},     {"subsequently", "later"}, {"regarding", "about"},
        {"obtain", "get"},        {"require", "need"},        {"requires", "needs"},     {"individuals", "people"},
        {"methodology", "method"}, {"modification", "change"}, {"initiate", "start"},    {"therefore", "so"},
    };
    std::string phrased(text);
    for (const auto& [from, to] : kPhrases) {
        // Folding changes bytes but not the length, so offsets found here also fit phrased. It is
        // done afresh for each phrase, since an earlier replacement may have shifted the text.
        std::string folded = lowercase(phrased);
        std::string out;
        std::size_t at = 0;
        for (auto hit = folded.find(from); hit != std::string::npos; hit = folded.find(from, at)) {
            // Rejects a hit that runs into a longer word: in "in order together" the match is
            // followed by "g", so the original letters are copied instead.
            bool whole = (hit == 0 || !is_word_char(folded[hit - 1])) &&
                         (hit + from.size() == folded.size() || !is_word_char(folded[hit + from.size()]));
            out += phrased.substr(at, hit - at);
            out += whole ? keep_initial_case(std::string_view(phrased).substr(hit), std::string(to)) : phrased.substr(hit, from.size());
            at = hit + from.size();
        }
        out += phrased.substr(at);
        phrased = std::move(out);
    }
    return map_words(phrased, [](std::string_view word) {
        auto it = kWords.find(lowercase(word));
        return it == kWords.end() ? std::string(word) : keep_initial_case(word, it->second);
    });
}

std::string tidy_sentences(std::string_view text) {
    std::string out;
    bool start = true;
    for (char c : text) {
        // Drops blanks at the start of the text or of a line and after another space, so a run
        // shrinks to one space and indentation disappears.
        if ((c == ' ' || c == '\t') && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
        if (c == '\t') c = ' ';
        if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
        // Spaces, double quotes and opening parentheses leave start set, so in (done. "ok") the
        // "o" is raised; a digit clears it, so "3 apples" stays as it is.
        if (start && is_letter(c)) {
            c = upper(c);
            start = false;
        } else if (c == '.' || c == '!' || c == '?' || c == '\n') {
            start = true;
        } else if (c != ' ' && c != '"' && c != '(') {
            start = false;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string drop_fillers(std::string_view text) {
    static const std::set<std::string, std::less<>> kFillers = {"really", "very", "basically", "actually", "just",
                                                                 "quite", "literally", "totally", "simply", "somewhat"};
    // Removing a word leaves its blanks: "Basically it works" becomes " it works", which
    // tidy_sentences turns into "It works".
    std::string out = map_words(text, [](std::string_view word) {
        return kFillers.contains(lowercase(word)) ? std::string() : std::string(word);
    });
    return tidy_sentences(out);
}

std::string change_case(std::string_view text, TextCase to) {
    std::string out(text);
    switch (to) {
        case TextCase::upper: std::transform(out.begin(), out.end(), out.begin(), upper); break;
        case TextCase::lower: std::transform(out.begin(), out.end(), out.begin(), lower); break;
        case TextCase::title: {
            bool word_start = true;
            for (char& c : out) {
                // An apostrophe is a word character, so "don't" becomes "Don't" and not "Don'T"; a
                // hyphen is not, so "well-known" becomes "Well-Known".
                c = word_start ? upper(c) : lower(c);
                word_start = !is_word_char(c);
            }
            break;
        }
        case TextCase::sentence:
            // Everything is lowered first, because tidy_sentences raises letters but does not
            // lower them. It also collapses blanks, so unlike the other cases this one can shorten
            // the text.
            std::transform(out.begin(), out.end(), out.begin(), lower);
            out = tidy_sentences(out);
            break;
    }
    return out;
}

}  // namespace qv::assistant
