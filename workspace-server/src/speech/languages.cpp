/*
 * Answers both questions by exact, case-sensitive match: "fr-FR" is known but not recognised
 * locally, while "en-us" is neither.
 */
#include "speech/languages.h"

#include <algorithm>
#include <array>

namespace qv::speech {

namespace {
constexpr std::array<std::string_view, 10> kLanguages = {"auto",  "en-US", "es-ES", "fr-FR", "de-DE",
                                                         "it-IT", "pt-BR", "ja-JP", "ko-KR", "zh-CN"};
}

bool is_known_language(std::string_view code) { return std::ranges::find(kLanguages, code) != kLanguages.end(); }

bool recognised_locally(std::string_view code) { return code == "auto" || code == "en-US"; }

}  // namespace qv::speech
