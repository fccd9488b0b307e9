#pragma once
// Record ids are one namespace across kinds. Several writes take the id a client chose (tasks,
// documents, messages, time entries, settings); an id already held by a record of any kind is
// refused, so an id always names one record, whatever looks it up (collaboration rooms,
// mentions, links).
// Threading: pure functions over the caller's connection; call inside the write's transaction
// so the check and the insert are one step.

#include <string_view>

#include "storage/database.h"
#include "util/result.h"

namespace qv::storage {

inline constexpr std::string_view kIdInUse = "This id is already in use";

// Whether any record (task, document, space, message, file …) holds `id`.
Result<bool> record_id_taken(Database& db, std::string_view id);

}  // namespace qv::storage
