#include "accounts/outbox.h"

#include <fstream>
#include <system_error>

#include "app/secrets.h"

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

    std::error_code ec;
    auto folder = data_dir / "outbox";
    std::filesystem::create_directories(folder, ec);
    if (ec) return Error{"cannot create the outbox folder: " + ec.message()};
    std::ofstream file(folder / (id + ".eml"), std::ios::binary);
    file << "To: " << header_safe(mail.to) << "\r\n"
         << "From: Quorvane <no-reply@quorvane.local>\r\n"
         << "Subject: " << header_safe(mail.subject) << "\r\n"
         << "Message-ID: <" << id << "@quorvane.local>\r\n"
         << "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
         << mail.body << "\r\n";
    if (!file) return Error{"cannot write the outbox file"};
    return ok_status();
}

}  // namespace qv::accounts
