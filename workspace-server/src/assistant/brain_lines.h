#pragma once
// The line format of an assistant answer: `data: "<piece>"` for a piece of the answer (inside
// the quotes a backslash escapes the next character, and \n is a line break) and
// `loading: <text>` for the current status line. Every line ends with a line break.
// Threading: pure functions.

#include <string>
#include <string_view>

namespace qv::assistant {

std::string data_line(std::string_view piece);
// Line breaks in `status` become spaces: a status is one line.
std::string loading_line(std::string_view status);

}  // namespace qv::assistant
