#pragma once
// Files of the data folder written so that a crash or a power cut leaves either the old state or
// the whole new file, never a torn one, and so that only the server's own user can read them.
//
// A file is written under a temporary name in its target folder, flushed to the disk (fsync),
// then moved to its name, and the folder itself is flushed so the new name survives too.
// Folders are created owner-only (0700) and files owner-only (0600), whatever the umask.
//
// Threading: stateless; safe from any thread. Temporary names are random, so writers of
// different files in one folder never collide; two writers of one target race as rename(2) does
// (the last one wins) unless `Existing::refuse` is asked for.

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace qv::storage {

enum class Existing {
    replace,  // an existing file of that name is replaced atomically
    refuse,   // an existing file is kept and the write fails with the error text "exists"
};

// Writes `bytes` as `target` durably, mode 0600. The folder must exist.
Status write_file_durably(const std::filesystem::path& target, std::string_view bytes, Existing existing = Existing::replace);

// Creates `folder` (and missing parents) and makes it 0700, also when it already existed.
Status make_private_folder(const std::filesystem::path& folder);

// Flushes the entries of `folder` (names created, renamed or removed in it) to the disk.
Status sync_folder(const std::filesystem::path& folder);

}  // namespace qv::storage
