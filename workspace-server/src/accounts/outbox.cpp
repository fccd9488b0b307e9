#include "accounts/outbox.h"

#include <sstream>

#include "app/secrets.h"
#include "storage/durable_file.h"

namespace qv::accounts {
namespace {
// Header values come from user input (addresses, names): no line breaks may reach the header.
std::string header_safe(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}
}  // namespace

Status send_mail(storage::Database& db, const std::filesystem::path& data_dir, const Mail& mail) {
    std::string id = app::new_server_id();
    auto insert = db.prepare(
        "INSERT INTO outbox (id, recipient, subject, body, created_at) VALUES (?1, ?2, ?3, ?4, "
        "strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
    if (!insert) return Error{insert.error()};
    if (auto s = insert->bind(1, id).bind(2, mail.to).bind(3, mail.subject).bind(4, mail.body).run(); !s) return s;

    auto folder = data_dir / "outbox";
    if (auto made = storage::make_private_folder(folder); !made) return Error{"cannot create the outbox folder: " + made.error()};
    // A relay picking mails up never sees half a mail: it appears under its name complete.
    std::ostringstream file;
    file << "To: " << header_safe(mail.to) << "\r\n"
         << "From: Quorvane <no-reply@quorvane.local>\r\n"
         << "Subject: " << header_safe(mail.subject) << "\r\n"
         << "Message-ID: <" << id << "@quorvane.local>\r\n"
         << "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
         << mail.body << "\r\n";
    if (auto written = storage::write_file_durably(folder / (id + ".eml"), file.str()); !written) {
        return Error{"cannot write the outbox file: " + written.error()};
    }
    return ok_status();
}

}  // namespace qv::accounts
