/*
 * Turns an event name and its fields into one JSON line on standard error. The shared atomic
 * threshold is checked first, so a suppressed line costs no JSON work. The line is then built
 * without a lock, and the mutex covers only the write and the flush, which keeps lines from
 * different threads whole.
 */
#include "util/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

namespace qv::log {
namespace {

std::atomic<Level> g_level{Level::info};
std::mutex g_mutex;

const char* level_name(Level level) {
    switch (level) {
        case Level::debug: return "debug";
        case Level::info: return "info";
        case Level::warn: return "warn";
        case Level::error: return "error";
    }
    return "info";
}

}  // namespace

void set_level(Level level) { g_level.store(level); }

// Matches the lower-case names exactly, so "WARN" is refused; `out` is left untouched on failure.
bool parse_level(std::string_view text, Level& out) {
    for (Level l : {Level::debug, Level::info, Level::warn, Level::error}) {
        if (text == level_name(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

void write(Level level, std::string_view event, std::initializer_list<Field> fields) {
    if (level < g_level.load()) {
        return;
    }
    nlohmann::json line;
    auto now = std::chrono::system_clock::now();
    line["ts"] = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    line["level"] = level_name(level);
    line["event"] = std::string(event);
    // Fields are assigned last: one keyed "ts", "level" or "event" replaces the built-in value,
    // and a repeated key keeps its last value.
    for (const auto& [key, value] : fields) {
        line[std::string(key)] = std::string(value);
    }
    // Replace invalid UTF-8 rather than throw: log input can come from the network.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    std::lock_guard lock(g_mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace qv::log
