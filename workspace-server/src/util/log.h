#pragma once
// Structured logging: one JSON object per line on standard error, so logs can be read by people
// and by tools alike. Thread-safe: each line is written with a single call under a mutex.
// Never pass a secret (password, token, key) as a field; nothing here can tell one from a name.

#include <initializer_list>
#include <string_view>
#include <utility>

namespace qv::log {

enum class Level { debug = 0, info = 1, warn = 2, error = 3 };

using Field = std::pair<std::string_view, std::string_view>;

void set_level(Level level);
bool parse_level(std::string_view text, Level& out);
void write(Level level, std::string_view event, std::initializer_list<Field> fields = {});

inline void debug(std::string_view e, std::initializer_list<Field> f = {}) { write(Level::debug, e, f); }
inline void info(std::string_view e, std::initializer_list<Field> f = {}) { write(Level::info, e, f); }
inline void warn(std::string_view e, std::initializer_list<Field> f = {}) { write(Level::warn, e, f); }
inline void error(std::string_view e, std::initializer_list<Field> f = {}) { write(Level::error, e, f); }

}  // namespace qv::log
