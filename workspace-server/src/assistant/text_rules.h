#pragma once
// Deterministic text rewrites the local assistant is built from. They work on plain text (the
// editor's selection) and keep line breaks between paragraphs.
// Threading: pure functions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::assistant {

// Sentences of `text` in order, trimmed; a line break always ends a sentence.
std::vector<std::string> split_sentences(std::string_view text);

// The `keep` sentences that best stand for the text (frequent content words, the opening one
// favoured), in their original order, joined by spaces.
std::string extract_sentences(std::string_view text, std::size_t keep);

enum class Language { english, other, unknown };

// Whether `text` is English, judged by common function words ("the", "and", "is" against
// "der", "le", "het", "il", "el", ...): whichever side has more of them wins, and a text with
// none or as many of each is unknown. Enough to keep English rules off other languages, where
// "im" and "i" are words.
Language guess_language(std::string_view text);

// Common English misspellings and a doubled word ("the the") corrected, and in English text a
// lone lowercase "i" ("im", "ive"); text in another language is left as it is, and so are code
// spans, link targets and web addresses. The case of each corrected word's first letter is kept.
std::string fix_spelling(std::string_view text);
std::string fix_spelling(std::string_view text, Language language);

// Plainer words (code spans, link targets and web addresses left alone) for a fixed list of long
// ones ("utilize" -> "use", "in order to" -> "to").
std::string simplify_words(std::string_view text);

// Repeated blanks collapsed and every sentence started with a capital letter.
std::string tidy_sentences(std::string_view text);

// Filler words ("really", "basically", ...) removed.
std::string drop_fillers(std::string_view text);

enum class TextCase { upper, lower, title, sentence };
// ASCII letters only: other scripts are left as they are.
std::string change_case(std::string_view text, TextCase to);

}  // namespace qv::assistant
