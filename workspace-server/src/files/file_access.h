#pragma once
// Who may see and change a file or folder: a joined member of its space, while the space is
// alive and belongs to the viewer's current team. Missing, deleted and forbidden look the same,
// so ids of other teams' files cannot be probed.
// Threading: each call uses the Database it is given (the caller's thread's connection).

#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace qv::files {

struct FileRow {
    std::string id;
    std::string team_id;
    std::string project_id;
    std::string folder_id;
    std::string task_id;
    std::string location;
    std::string type;
    std::string name;
    bool shared = false;
    bool deleted = false;
};

struct FolderRow {
    std::string id;
    std::string team_id;
    std::string project_id;
    std::string parent_id;
    std::string type;
    std::int64_t level = 0;
    bool deleted = false;
};

std::optional<FileRow> find_file(storage::Database& db, const std::string& file_id);
std::optional<FileRow> file_for_viewer(storage::Database& db, const std::string& file_id, const std::string& user_id);
std::optional<FolderRow> find_folder(storage::Database& db, const std::string& folder_id);
std::optional<FolderRow> folder_for_viewer(storage::Database& db, const std::string& folder_id, const std::string& user_id);
// Who receives a file's or folder's live updates: the joined members of its space.
std::vector<std::string> space_audience(storage::Database& db, const std::string& project_id);

}  // namespace qv::files
