/*
 * Serves stored objects over HTTP behind signed, expiring addresses, and keeps each object as two
 * files named by the digest of its path: the bytes, and a `.type` file beside them. StorageSigner
 * builds the addresses and later rebuilds the same signed message to check them. A PUT is judged
 * by plan_body on its header alone, streams to a temporary file, and is then given its final name
 * by adopt_object through handle_file. A GET is tried by file_response first; when that yields
 * nothing, handle works out the refusal, and it answers HEAD too.
 */
#include "app/storage_routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "app/secrets.h"
#include "storage/durable_file.h"
#include "util/log.h"

namespace qv::app {
namespace {

// A path that passes valid_object_path is made of these characters and slashes, so the signer can
// put it into an address unescaped; percent_encode escapes everything else.
bool segment_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        if (segment_char(c)) {
            out.push_back(c);
        } else {
            // Plain char may be signed, and a negative value would index outside kHex. The byte
            // 0x2F ('/') gives 2 and 15, so "image/png" becomes "image%2Fpng".
            auto b = static_cast<unsigned char>(c);
            out += {'%', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return out;
}

// The value of `name` in a query string, decoded; empty when absent.
std::string query_value(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        auto amp = query.find('&');
        // With no '&' left, `amp` is npos and the pair is the whole rest. In
        // "expires=5&type=image%2Fpng" a search for "type" skips the first pair and decodes the
        // second. The first match wins, names are compared undecoded, and a pair without '=' is
        // passed over.
        auto pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) return accounts::uri_decode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool unexpired(std::string_view expires, std::int64_t now_s) {
    // Twelve digits at most keep the value below 10^12, so the sum in the loop cannot overflow.
    // Empty text, signs and spaces count as expired, and the second named by `expires` is itself
    // still valid.
    if (expires.empty() || expires.size() > 12) return false;
    std::int64_t value = 0;
    for (char c : expires) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= now_s;
}

// Signing and checking must build the same bytes, so changing the order or the separators
// invalidates addresses already handed out. The leading verb keeps an upload signature from
// fitting a download of the same path. Path "a/b", type "image/png", user "u1" and expiry "1600"
// give five lines: PUT, a/b, image/png, u1, 1600.
std::string upload_message(std::string_view path, std::string_view type, std::string_view user, std::string_view expires) {
    return "PUT\n" + std::string(path) + "\n" + std::string(type) + "\n" + std::string(user) + "\n" + std::string(expires);
}
std::string download_message(std::string_view path, std::string_view expires) {
    return "GET\n" + std::string(path) + "\n" + std::string(expires);
}

// Types a browser may show in place; anything else is served as a download.
bool shown_inline(std::string_view type) {
    for (std::string_view prefix : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/heic",
                                    "video/", "audio/", "application/pdf"}) {
        // Searching backwards from position 0 is a plain starts-with test. "image/svg+xml" matches
        // none of the prefixes and so becomes a download, while every video and audio subtype
        // passes.
        if (type.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// A template, because both in-memory responses and file responses pass through it. Refusals need
// the header as well: without it a script on another origin cannot read the status or the message.
template <class Message>
Message with_cors(Message response) {
    response.set("Access-Control-Allow-Origin", "*");
    return response;
}

// plan_body names unfinished uploads with this prefix and the StorageRoutes constructor deletes by
// it, so both must keep using the same one.
constexpr std::string_view kUploadPrefix = ".upload-";

// `path` is a copy, but `query` is a view into the request's target and must not outlive that
// request.
struct Target {
    std::string path;
    std::string_view query;
};
Target split_target(std::string_view target) {
    auto question = target.find('?');
    // For "/a/b?x=1" the '?' is at 4, so three characters from position 1 give "a/b" and the query
    // is "x=1". Without a '?', npos as the count takes the rest. A bare "/" gives an empty path,
    // which valid_object_path refuses. Nothing is percent-decoded, so an escaped path fails on its
    // '%'.
    std::string path = target.size() > 1 ? std::string(target.substr(1, question == std::string_view::npos ? question : question - 1)) : "";
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    return {std::move(path), query};
}

// A request with `header` and no body, to build answers from (version and keep-alive).
http::Request bare_like(const http::RequestHeader& header) { return http::Request(header); }

// nosniff holds the browser to the stored type, and the sandbox policy keeps a document opened
// from here from running scripts or loading anything. "private" keeps shared caches from storing
// what was read through a signed address. HEAD and GET both use this, so their headers agree.
void set_download_headers(http::bhttp::fields& fields, const std::string& type) {
    fields.set("X-Content-Type-Options", "nosniff");
    fields.set("Content-Security-Policy", "sandbox; default-src 'none'");
    fields.set("Cache-Control", "private, max-age=3600");
    if (!shown_inline(type)) fields.set("Content-Disposition", "attachment");
}

}  // namespace

bool valid_object_path(std::string_view path) {
    if (path.empty() || path.size() > 512) return false;
    int segments = 0;
    while (true) {
        auto slash = path.find('/');
        auto segment = path.substr(0, slash);
        // A leading, trailing or doubled slash shows up here as an empty segment: "a//b" yields
        // "a" and then "".
        if (segment.empty() || segment.size() > 128 || segment == "." || segment == "..") return false;
        for (char c : segment) {
            if (!segment_char(c)) return false;
        }
        // The eighth segment still passes; a ninth is refused before the end of the path is looked
        // at.
        if (++segments > 8) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

bool valid_content_type(std::string_view type) {
    if (type.empty() || type.size() > 100) return false;
    auto slash = type.find('/');
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == type.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        char c = type[i];
        // Only the first slash is let through by its index, so "a/b/c" fails at the second.
        // Uppercase letters, ';' and spaces fail too, which rules out parameters. A type that
        // passes has no line break and so fits the single line find_object reads back.
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || i == slash;
        if (!ok) return false;
    }
    return true;
}

// Trailing slashes are cut so that joining with "/" gives exactly one, and so that path_of can
// compare the base literally.
StorageSigner::StorageSigner(std::string key, std::string public_base) : key_(std::move(key)), base_(std::move(public_base)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

std::string StorageSigner::upload_address(std::string_view path, std::string_view type, std::string_view user_id,
                                          std::int64_t now_s) const {
    // The same text goes into the query and into the signed message, since the check later runs on
    // the text as received. With now_s = 1000 and 600 seconds, both carry "1600". The path goes in
    // as it is, so it must already be valid.
    std::string expires = std::to_string(now_s + kUploadAddressSeconds);
    return base_ + "/" + std::string(path) + "?expires=" + expires + "&type=" + percent_encode(type) +
           "&user=" + percent_encode(user_id) + "&sig=" + accounts::sign(key_, upload_message(path, type, user_id, expires));
}

std::string StorageSigner::download_address(std::string_view path, std::int64_t now_s) const {
    std::string expires = std::to_string(now_s + kDownloadAddressSeconds);
    return base_ + "/" + std::string(path) + "?expires=" + expires + "&sig=" + accounts::sign(key_, download_message(path, expires));
}

std::string StorageSigner::public_address(std::string_view path) const { return base_ + "/" + std::string(path); }

std::string StorageSigner::path_of(std::string_view address) const {
    // The length is tested first so that the character after the base can be read. That character
    // must be '/', or a longer host name that merely begins with the base would match.
    if (address.size() <= base_.size() + 1 || address.substr(0, base_.size()) != base_ || address[base_.size()] != '/') return {};
    auto path = address.substr(base_.size() + 1);
    // Query and fragment are dropped, so signed and public addresses of one object give the same
    // path. The signature is not checked here.
    path = path.substr(0, path.find_first_of("?#"));
    return valid_object_path(path) ? std::string(path) : std::string();
}

// Every signed part is passed in as the request gave it; changing the path, type, user or expiry
// changes the message, and the signature no longer matches. The expiry is parsed first because it
// is the cheaper test.
bool StorageSigner::upload_allowed(std::string_view path, std::string_view type, std::string_view user_id,
                                   std::string_view expires, std::string_view signature, std::int64_t now_s) const {
    return unexpired(expires, now_s) && accounts::signature_matches(key_, upload_message(path, type, user_id, expires), signature);
}

// The message holds neither user nor type, so whoever has the address can read the object until it
// expires.
bool StorageSigner::download_allowed(std::string_view path, std::string_view expires, std::string_view signature,
                                     std::int64_t now_s) const {
    return unexpired(expires, now_s) && accounts::signature_matches(key_, download_message(path, expires), signature);
}

// The slash after the segment is required: "public/x" is public, while "public" alone and
// "publicity/x" are not.
bool is_public_path(std::string_view path) {
    return path.size() > kPublicSegment.size() && path.substr(0, kPublicSegment.size()) == kPublicSegment &&
           path[kPublicSegment.size()] == '/';
}

std::filesystem::path objects_folder(const Settings& settings) { return settings.data_dir / "objects"; }

Status write_object(const std::filesystem::path& objects, std::string_view path, std::string_view type, std::string_view bytes) {
    if (!valid_object_path(path)) return Error{"invalid path"};
    if (auto made = storage::make_private_folder(objects); !made) return Error{made.error()};
    const auto name = accounts::digest(path);
    // Claiming the type file exclusively makes every object written once, even when two
    // writes of one path race.
    auto claimed = storage::write_file_durably(objects / (name + ".type"), type, storage::Existing::refuse);
    if (!claimed) return Error{claimed.error() == "exists" ? "exists" : "the object could not be stored"};
    if (auto stored = storage::write_file_durably(objects / name, bytes); !stored) {
        // The claim is given back, or later writes of this path would be told "exists" with no
        // bytes behind it. Until both files are there, find_object reports the object as missing.
        std::error_code ec;
        std::filesystem::remove(objects / (name + ".type"), ec);
        log::error("storage.write_failed", {{"error", stored.error()}});
        return Error{"the object could not be stored"};
    }
    return ok_status();
}

Status remove_object(const std::filesystem::path& objects, std::string_view path) {
    if (!valid_object_path(path)) return Error{"invalid path"};
    const auto name = accounts::digest(path);
    // The bytes go first: an object without its type file reads as missing, never the reverse.
    std::error_code ec;
    // A missing file is not an error for remove(), so a removal that failed halfway can simply be
    // repeated. While the type file stands, new writes of the path are refused, so the path
    // becomes free only after the bytes are gone.
    std::filesystem::remove(objects / name, ec);
    if (ec) return Error{"cannot remove the object: " + ec.message()};
    std::filesystem::remove(objects / (name + ".type"), ec);
    if (ec) return Error{"cannot remove the object's type: " + ec.message()};
    return ok_status();
}

Status adopt_object(const std::filesystem::path& objects, std::string_view path, std::string_view type,
                    const std::filesystem::path& file) {
    // Failures before the rename go through this, so a refused upload does not stay in the folder.
    // Its own error is ignored so that the caller gets the one that mattered.
    auto drop = [&file] {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    };
    if (!valid_object_path(path)) {
        drop();
        return Error{"invalid path"};
    }
    // The bytes reach the disk before the object gets its name, as write_object's do.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The mode becomes owner read and write before the flush, so fsync covers the mode as well as
    // the bytes. Each step runs only if the one before it succeeded.
    bool flushed = fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!flushed) {
        drop();
        log::error("storage.write_failed", {{"error", "cannot flush an upload"}});
        return Error{"the object could not be stored"};
    }
    const auto name = accounts::digest(path);
    // The claim follows the flush, so a failed flush has no type file to undo. It comes before the
    // rename because rename() replaces an existing file without complaint; the exclusive claim is
    // what protects an object already stored.
    auto claimed = storage::write_file_durably(objects / (name + ".type"), type, storage::Existing::refuse);
    if (!claimed) {
        drop();
        return Error{claimed.error() == "exists" ? "exists" : "the object could not be stored"};
    }
    std::error_code ec;
    // Source and target lie in the same folder, so the bytes take their final name in one step
    // without being copied.
    std::filesystem::rename(file, objects / name, ec);
    if (ec) {
        drop();
        std::filesystem::remove(objects / (name + ".type"), ec);
        log::error("storage.write_failed", {{"error", "cannot name an upload"}});
        return Error{"the object could not be stored"};
    }
    // The new name survives a power loss only once the folder itself is flushed.
    return storage::sync_folder(objects);
}

Result<ObjectFile> find_object(const std::filesystem::path& objects, std::string_view path) {
    if (!valid_object_path(path)) return Error{"invalid path"};
    const auto name = accounts::digest(path);
    std::ifstream type_file(objects / (name + ".type"));
    std::error_code ec;
    // Both files must be there: one alone means a write or a removal is still under way or was cut
    // short.
    if (!type_file || !std::filesystem::is_regular_file(objects / name, ec)) return Error{"not found"};
    ObjectFile found{objects / name, {}};
    std::getline(type_file, found.type);
    return found;
}

Result<StoredObject> read_object(const std::filesystem::path& objects, std::string_view path) {
    auto found = find_object(objects, path);
    if (!found) return Error{found.error()};
    // An object removed between the lookup and this open is reported as not found, like one that
    // never existed.
    std::ifstream data(found->file, std::ios::binary);
    if (!data) return Error{"not found"};
    StoredObject object;
    object.type = std::move(found->type);
    std::ostringstream bytes;
    bytes << data.rdbuf();
    object.bytes = bytes.str();
    return object;
}

Result<StorageSigner> storage_signer(const Settings& settings) {
    auto secrets = load_or_create_secrets(settings.data_dir);
    if (!secrets) return Error{secrets.error()};
    return StorageSigner(secrets->storage_signing_key, settings.public_storage_url);
}

// Failing to get a signer does not throw: signer_ stays empty, and from then on /healthz is
// answered while object requests get 404.
StorageRoutes::StorageRoutes(const Settings& settings)
    : objects_(objects_folder(settings)), max_object_bytes_(settings.max_object_bytes) {
    auto signer = storage_signer(settings);
    if (!signer) {
        log::error("storage.signer_failed", {{"error", signer.error()}});
        return;
    }
    signer_ = std::move(*signer);
    if (auto made = storage::make_private_folder(objects_); !made) log::error("storage.folder_failed", {{"error", made.error()}});
    // Uploads cut short by a stop of the server were never named; nothing refers to them.
    std::error_code ec;
    // A folder that cannot be opened gives an empty loop instead of an exception. This must run
    // before uploads are accepted, since it deletes every file with the upload prefix, including
    // one still being written.
    for (const auto& entry : std::filesystem::directory_iterator(objects_, ec)) {
        if (entry.path().filename().string().rfind(kUploadPrefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
}

http::Response StorageRoutes::handle(http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    // Tested before the object rules because "healthz" would also be a valid object path, and
    // because it must answer even without a signer.
    if (target == "/healthz") {
        return http::make_response(request, http::bhttp::status::ok, "application/json", R"({"status":"ok"})");
    }
    auto [path, query] = split_target(target);
    if (!signer_ || !valid_object_path(path)) {
        return with_cors(http::make_error(request, http::bhttp::status::not_found, "not found"));
    }
    switch (request.method()) {
        case http::bhttp::verb::options: {
            // The browser's preflight for a PUT with a Content-Type; the signature is the
            // authority, so no credentials are involved.
            auto response = with_cors(http::make_response(request, http::bhttp::status::no_content, "text/plain", ""));
            response.set("Access-Control-Allow-Methods", "PUT, GET");
            response.set("Access-Control-Allow-Headers", "Content-Type");
            response.set("Access-Control-Max-Age", "600");
            return response;
        }
        case http::bhttp::verb::put: {
            // Uploads arrive through handle_file; a body that reached memory was never planned.
            if (auto refused = refuse_put(request.base(), path, query)) return with_cors(std::move(*refused));
            return with_cors(http::make_error(request, http::bhttp::status::internal_server_error, "the object could not be stored"));
        }
        case http::bhttp::verb::get:
        case http::bhttp::verb::head: return with_cors(get_object(request, path, query));
        default: return with_cors(http::make_error(request, http::bhttp::status::method_not_allowed, "method not allowed"));
    }
}

// Uses signer_ without testing it, so callers check it first, as handle and plan_body do. The
// signature is judged before the type, so the 415 answer goes only to holders of a valid address.
std::optional<http::Response> StorageRoutes::refuse_put(const http::RequestHeader& header, const std::string& path,
                                                        std::string_view query) const {
    const auto bare = bare_like(header);
    const std::string type = query_value(query, "type");
    if (!signer_->upload_allowed(path, type, query_value(query, "user"), query_value(query, "expires"),
                                 query_value(query, "sig"), now_seconds())) {
        return http::make_error(bare, http::bhttp::status::forbidden, "the upload address is not valid");
    }
    std::string_view sent_type{header[http::bhttp::field::content_type].data(), header[http::bhttp::field::content_type].size()};
    // Parameters do not count: "image/png ; charset=x" is cut to "image/png " and then loses its
    // trailing space. A missing header gives an empty type, which differs from the signed one.
    sent_type = sent_type.substr(0, sent_type.find(';'));
    while (!sent_type.empty() && sent_type.back() == ' ') sent_type.remove_suffix(1);
    if (sent_type != type) {
        return http::make_error(bare, http::bhttp::status::unsupported_media_type, "the content type differs from the signed one");
    }
    // Refused even when the signature holds, because public objects are written by the server
    // itself and not by uploads.
    if (is_public_path(path)) return http::make_error(bare, http::bhttp::status::forbidden, "the upload address is not valid");
    return std::nullopt;
}

// Three outcomes: monostate for methods other than PUT, a finished response that refuses the
// upload, or the file and size limit for the body to come.
http::BodyPlan StorageRoutes::plan_body(const http::RequestHeader& header) {
    if (header.method() != http::bhttp::verb::put) return std::monostate{};
    auto [path, query] = split_target({header.target().data(), header.target().size()});
    if (!signer_ || !valid_object_path(path)) {
        return with_cors(http::make_error(bare_like(header), http::bhttp::status::not_found, "not found"));
    }
    if (auto refused = refuse_put(header, path, query)) return with_cors(std::move(*refused));
    // A declared length over the limit is refused before a byte is written; an undeclared one
    // (chunked) is cut off by the reader at the limit.
    auto length = header[http::bhttp::field::content_length];
    if (!length.empty()) {
        std::uint64_t declared = 0;
        auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), declared);
        // Signs and spaces fail to parse, a number too big for 64 bits sets the error, and
        // trailing characters leave `end` short; all get the same 413. A length equal to the limit
        // is accepted.
        if (error != std::errc() || end != length.data() + length.size() || declared > max_object_bytes_) {
            return with_cors(http::make_error(bare_like(header), http::bhttp::status::payload_too_large, "the object is too large"));
        }
    }
    // The temporary file sits in the objects folder so that adopt_object can rename it within one
    // file system, and the random part keeps simultaneous uploads apart.
    return http::BodyToFile{objects_ / (std::string(kUploadPrefix) + random_hex(16)), max_object_bytes_};
}

void StorageRoutes::handle_file(http::FileRequest request, const std::filesystem::path& file, const http::Peer& /*peer*/,
                                http::Reply reply) {
    // The body's own handle is closed before adopt_object opens the file again by name and flushes
    // it.
    request.body().close();
    auto [path, query] = split_target({request.target().data(), request.target().size()});
    const auto bare = bare_like(request.base());
    // Checked again: the address may have expired while a large body arrived, which is fine, but
    // the checks must hold for what is stored whichever way the body came.
    auto stored = adopt_object(objects_, path, query_value(query, "type"), file);
    if (!stored) {
        // plan_body does not look for an existing object, so two uploads to one path can both get
        // this far. The claim in adopt_object lets one through and the other gets 409.
        if (stored.error() == "exists") {
            reply(with_cors(http::make_error(bare, http::bhttp::status::conflict, "the object exists")));
        } else {
            reply(with_cors(http::make_error(bare, http::bhttp::status::internal_server_error, "the object could not be stored")));
        }
        return;
    }
    reply(with_cors(http::make_response(bare, http::bhttp::status::ok, "application/json", R"({"stored":true})")));
}

std::optional<http::Response> StorageRoutes::refuse_get(const http::Request& request, const std::string& path,
                                                        std::string_view query) const {
    // A public path skips the signature check altogether, so its query is not read. For other
    // paths signer_ must be set, which both callers ensure.
    if (!is_public_path(path) &&
        !signer_->download_allowed(path, query_value(query, "expires"), query_value(query, "sig"), now_seconds())) {
        return http::make_error(request, http::bhttp::status::forbidden, "the download address is not valid");
    }
    return std::nullopt;
}

std::optional<http::FileResponse> StorageRoutes::file_response(const http::Request& request) {
    if (request.method() != http::bhttp::verb::get || !signer_) return std::nullopt;
    auto [path, query] = split_target({request.target().data(), request.target().size()});
    // Returning nothing is not an answer in itself: handle repeats the checks and picks 403 or
    // 404.
    if (!valid_object_path(path) || refuse_get(request, path, query)) return std::nullopt;
    auto found = find_object(objects_, path);
    if (!found) return std::nullopt;
    http::FileResponse response{http::bhttp::status::ok, request.version()};
    http::beast::error_code ec;
    // Once open, the file stays readable to the end even if the object is removed while it is
    // being sent.
    response.body().open(found->file.c_str(), http::beast::file_mode::scan, ec);
    if (ec) return std::nullopt;  // removed meanwhile: answered as missing by handle()
    response.set(http::bhttp::field::content_type, found->type);
    set_download_headers(response.base(), found->type);
    response.keep_alive(request.keep_alive());
    // Takes the content length from the opened file, so it has to come after open().
    response.prepare_payload();
    return with_cors(std::move(response));
}

// HEAD, and GET when the object could not be opened as a file.
http::Response StorageRoutes::get_object(http::Request& request, const std::string& path, std::string_view query) {
    if (auto refused = refuse_get(request, path, query)) return std::move(*refused);
    auto found = find_object(objects_, path);
    std::error_code ec;
    // `ec` catches an object removed after the lookup; the 0 for a missing one is never sent.
    const auto size = found ? std::filesystem::file_size(found->file, ec) : 0;
    if (!found || ec) return http::make_error(request, http::bhttp::status::not_found, "not found");
    // A GET that arrives here is answered as missing; the object is not read into memory as a
    // fallback.
    if (request.method() == http::bhttp::verb::get) return http::make_error(request, http::bhttp::status::not_found, "not found");
    auto response = http::make_response(request, http::bhttp::status::ok, found->type, "");
    set_download_headers(response.base(), found->type);
    // The response was built with an empty body, so the length is set afterwards to tell a HEAD
    // the size a GET would send.
    response.content_length(size);
    return response;
}

}  // namespace qv::app
