#pragma once
// The line format of an assistant answer: `data: "<piece>"` for a piece of the answer (inside
// the quotes a backslash escapes the next character, and \n is a line break) and
// `loading: <text>` for the current status line. Every line ends with a line break.
// `refusal: true` says the answer declines the question: its data lines are the reason, to be
// shown and never applied. Clients that do not know the line skip it and show the reason as
// they always did.
// Threading: pure functions.

#include <string>
#include <string_view>

namespace qv::assistant {

std::string data_line(std::string_view piece);
// Line breaks in `status` become spaces: a status is one line.
std::string loading_line(std::string_view status);
std::string refusal_line();

}  // namespace qv::assistant
