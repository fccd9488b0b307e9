# Writes OUTPUT: a C++ file defining `std::string_view NAME()` that returns the text of INPUT.
# Run at build time (cmake -P), so editing INPUT rebuilds the program that embeds it.
file(READ "${INPUT}" content)
if(content MATCHES "\\)qvtext\"")
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )qvtext\"")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n#include <string_view>\nnamespace qv::embedded {\nstd::string_view ${NAME}() {\n    static constexpr std::string_view text = R\"qvtext(${content})qvtext\";\n    return text;\n}\n}  // namespace qv::embedded\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
