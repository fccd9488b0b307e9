/*
 * Answers questions about the states of one space by reading its live rows in board order and
 * picking among them in memory. Names are compared only after trimming and lowercasing, so " Done
 * " and "done" are the same state. The pickers return an empty string when nothing fits, and each
 * call queries afresh, so a change to the board shows at the next call.
 */
#include "tasks/board_states.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv::tasks {
namespace {

struct StateRow {
    std::string id;
    std::string value;
    std::int64_t icon = 0;
};

// A blank name becomes the empty string; the cast to unsigned char keeps tolower defined for bytes
// above 127.
std::string normalized(std::string_view name) {
    auto begin = name.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = name.find_last_not_of(" \t\r\n");
    std::string out(name.substr(begin, end - begin + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Ordered by position (a missing one counts as 0), then id so equal positions stay stable.
std::vector<StateRow> states_of(storage::Database& db, const std::string& project_id) {
    std::vector<StateRow> rows;
    // A missing icon reads as 6, so default_state never mistakes it for icon 1.
    auto q = db.prepare(
        "SELECT id, value, COALESCE(icon, 6) FROM states WHERE project_id = ?1 AND deleted_at IS NULL "
        "ORDER BY COALESCE(position, 0), id");
    // A failed prepare looks the same to callers as a space without states.
    if (!q) return rows;
    q->bind(1, project_id);
    while (q->step()) rows.push_back({q->text(0), q->text(1), q->integer(2)});
    return rows;
}

}  // namespace

bool is_done_name(std::string_view name) {
    static constexpr std::string_view kNames[] = {"completed", "complete", "done", "finished", "closed"};
    auto n = normalized(name);
    return std::find(std::begin(kNames), std::end(kNames), n) != std::end(kNames);
}

std::string done_state(storage::Database& db, const std::string& project_id) {
    auto states = states_of(db, project_id);
    for (const auto& s : states) {
        if (is_done_name(s.value)) return s.id;
    }
    return states.empty() ? std::string() : states.back().id;
}

std::string default_state(storage::Database& db, const std::string& project_id) {
    auto states = states_of(db, project_id);
    for (const auto& s : states) {
        if (normalized(s.value) == "backlog") return s.id;
    }
    // A separate pass, so a backlog state late on the board still wins over an earlier one with
    // icon 1.
    for (const auto& s : states) {
        if (s.icon == 1) return s.id;
    }
    return states.empty() ? std::string() : states.front().id;
}

std::string same_named_state(storage::Database& db, const std::string& state_id, const std::string& project_id) {
    // The source state is read without a deleted_at test, so a task in a deleted state can still
    // be matched by name; the match itself must be live.
    auto q = db.prepare("SELECT value FROM states WHERE id = ?1");
    if (!q || !q->bind(1, state_id).step()) return {};
    auto name = normalized(q->text(0));
    for (const auto& s : states_of(db, project_id)) {
        if (normalized(s.value) == name) return s.id;
    }
    return {};
}

bool state_in_space(storage::Database& db, const std::string& state_id, const std::string& project_id) {
    auto q = db.prepare("SELECT 1 FROM states WHERE id = ?1 AND project_id = ?2 AND deleted_at IS NULL");
    return q && q->bind(1, state_id).bind(2, project_id).step();
}

}  // namespace qv::tasks
