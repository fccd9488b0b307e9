/*
 * Asks the database in one statement whether an id occurs in any of sixteen record tables and
 * turns the 0 or 1 it answers into a bool. A database failure comes back as an error, so a caller
 * can tell it from a free id. The query has no deleted_at test, so a soft-deleted row still holds
 * its id.
 */
#include "storage/record_ids.h"

namespace qv::storage {

Result<bool> record_id_taken(Database& db, std::string_view id) {
    // Every table of records with an id of its own; sign-in and mail bookkeeping is not a record.
    auto q = db.prepare(
        "SELECT EXISTS (SELECT 1 FROM tasks WHERE id = ?1) OR EXISTS (SELECT 1 FROM docs WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM messages WHERE id = ?1) OR EXISTS (SELECT 1 FROM time_entries WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM user_settings WHERE id = ?1) OR EXISTS (SELECT 1 FROM teams WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM users WHERE id = ?1) OR EXISTS (SELECT 1 FROM projects WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM states WHERE id = ?1) OR EXISTS (SELECT 1 FROM tags WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM templates WHERE id = ?1) OR EXISTS (SELECT 1 FROM task_links WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM privats WHERE id = ?1) OR EXISTS (SELECT 1 FROM reactions WHERE id = ?1) "
        "OR EXISTS (SELECT 1 FROM folders WHERE id = ?1) OR EXISTS (SELECT 1 FROM files WHERE id = ?1)");
    if (!q) {
        return Error{q.error()};
    }
    // EXISTS yields one row whatever the tables hold, so a step without a row means failure, never
    // "not taken".
    if (!q->bind(1, id).step()) {
        return Error{q->error().empty() ? std::string("no answer") : q->error()};
    }
    return q->integer(0) != 0;
}

}  // namespace qv::storage
