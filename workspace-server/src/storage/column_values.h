#pragma once
// The first column of every row a query answers, for queries of ids bound to one value.
// Threading: runs on the caller's connection.

#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"
#include "util/result.h"

namespace qv::storage {

// `sql` takes `bound` as ?1 (every use of ?1 gets it); a failed step is an error, not a short list.
inline Result<std::vector<std::string>> first_column(Database& db, std::string_view sql, const std::string& bound) {
    auto q = db.prepare(sql);
    if (!q) return Error{q.error()};
    q->bind(1, bound);
    std::vector<std::string> values;
    while (q->step()) values.push_back(q->text(0));
    if (!q->error().empty()) return Error{q->error()};
    return values;
}

}  // namespace qv::storage
