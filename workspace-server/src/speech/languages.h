#pragma once
// The dictation languages clients may ask for, and which of them this server can recognise.
// Threading: pure functions.

#include <string_view>

namespace qv::speech {

// "auto" or one of the offered language codes.
bool is_known_language(std::string_view code);
// Whether the local recogniser (US English model) understands `code`; "auto" means English here.
bool recognised_locally(std::string_view code);

}  // namespace qv::speech
