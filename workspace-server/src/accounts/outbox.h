#pragma once
// Outgoing mail: every message is stored in the outbox table and written as an RFC 5322 file
// <data-dir>/outbox/<id>.eml, where a mail relay (or a developer) picks it up.
// Threading: uses the caller's connection; file names are unique ids.

#include <filesystem>
#include <string>

#include "storage/database.h"
#include "util/result.h"

namespace qv::accounts {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;  // plain text
};

Status send_mail(storage::Database& db, const std::filesystem::path& data_dir, const Mail& mail);

}  // namespace qv::accounts
