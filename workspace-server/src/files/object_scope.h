#pragma once
// Whether a person may read a stored object, told from its path. The first segment is the
// team; the next ones name the place the object was stored for, and reading it takes reading
// that place (its space, document, task or chat), by that domain's own access rule:
//   <team>/<space>/files/<code>                          files of a space and of its tasks
//   <team>/docs/<space>/<document, task or temp>/<code>  pictures and files in a document or a
//                                                        task's description (its space, or the
//                                                        document or task itself, moved since)
//   <team>/projects|tasks|privates/<chat>/<code>         attachments of a space, task or private chat
//   <team>/chats/<chat>/<code>                           pictures pasted in a chat's editor
// each with its `_preview` thumbnail. Whatever the path, a live file record the person may see
// that names the object also opens it (a file moved to another space keeps its path).
// Everything else (another team, a place the person cannot reach, a path of no known place)
// is closed.
// Threading: stateless; uses the Database it is given (the caller's thread's connection).

#include <string>
#include <string_view>

#include "storage/database.h"

namespace qv::files {

bool object_readable(storage::Database& db, std::string_view path, const std::string& user_id);

}  // namespace qv::files
