#include "app/storage_routes.h"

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
    if (expires.empty() || expires.size() > 12) return false;
    std::int64_t value = 0;
    for (char c : expires) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= now_s;
}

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
        if (type.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

http::Response with_cors(http::Response response) {
    response.set("Access-Control-Allow-Origin", "*");
    return response;
}

}  // namespace

bool valid_object_path(std::string_view path) {
    if (path.empty() || path.size() > 512) return false;
    int segments = 0;
    while (true) {
        auto slash = path.find('/');
        auto segment = path.substr(0, slash);
        if (segment.empty() || segment.size() > 128 || segment == "." || segment == "..") return false;
        for (char c : segment) {
            if (!segment_char(c)) return false;
        }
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
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || i == slash;
        if (!ok) return false;
    }
    return true;
}

StorageSigner::StorageSigner(std::string key, std::string public_base) : key_(std::move(key)), base_(std::move(public_base)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

std::string StorageSigner::upload_address(std::string_view path, std::string_view type, std::string_view user_id,
                                          std::int64_t now_s) const {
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
    if (address.size() <= base_.size() + 1 || address.substr(0, base_.size()) != base_ || address[base_.size()] != '/') return {};
    auto path = address.substr(base_.size() + 1);
    path = path.substr(0, path.find_first_of("?#"));
    return valid_object_path(path) ? std::string(path) : std::string();
}

bool StorageSigner::upload_allowed(std::string_view path, std::string_view type, std::string_view user_id,
                                   std::string_view expires, std::string_view signature, std::int64_t now_s) const {
    return unexpired(expires, now_s) && accounts::signature_matches(key_, upload_message(path, type, user_id, expires), signature);
}

bool StorageSigner::download_allowed(std::string_view path, std::string_view expires, std::string_view signature,
                                     std::int64_t now_s) const {
    return unexpired(expires, now_s) && accounts::signature_matches(key_, download_message(path, expires), signature);
}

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
    std::filesystem::remove(objects / name, ec);
    if (ec) return Error{"cannot remove the object: " + ec.message()};
    std::filesystem::remove(objects / (name + ".type"), ec);
    if (ec) return Error{"cannot remove the object's type: " + ec.message()};
    return ok_status();
}

Result<StoredObject> read_object(const std::filesystem::path& objects, std::string_view path) {
    if (!valid_object_path(path)) return Error{"invalid path"};
    const auto name = accounts::digest(path);
    std::ifstream data(objects / name, std::ios::binary);
    std::ifstream type_file(objects / (name + ".type"));
    if (!data || !type_file) return Error{"not found"};
    StoredObject object;
    std::getline(type_file, object.type);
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

StorageRoutes::StorageRoutes(const Settings& settings) : objects_(objects_folder(settings)) {
    auto signer = storage_signer(settings);
    if (!signer) {
        log::error("storage.signer_failed", {{"error", signer.error()}});
        return;
    }
    signer_ = std::move(*signer);
    if (auto made = storage::make_private_folder(objects_); !made) log::error("storage.folder_failed", {{"error", made.error()}});
}

http::Response StorageRoutes::handle(http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    if (target == "/healthz") {
        return http::make_response(request, http::bhttp::status::ok, "application/json", R"({"status":"ok"})");
    }
    auto question = target.find('?');
    std::string path = target.size() > 1 ? std::string(target.substr(1, question == std::string_view::npos ? question : question - 1)) : "";
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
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
        case http::bhttp::verb::put: return with_cors(put_object(request, path, query));
        case http::bhttp::verb::get:
        case http::bhttp::verb::head: return with_cors(get_object(request, path, query));
        default: return with_cors(http::make_error(request, http::bhttp::status::method_not_allowed, "method not allowed"));
    }
}

http::Response StorageRoutes::put_object(http::Request& request, const std::string& path, std::string_view query) {
    const std::string type = query_value(query, "type");
    if (!signer_->upload_allowed(path, type, query_value(query, "user"), query_value(query, "expires"),
                                 query_value(query, "sig"), now_seconds())) {
        return http::make_error(request, http::bhttp::status::forbidden, "the upload address is not valid");
    }
    std::string_view sent_type{request[http::bhttp::field::content_type].data(), request[http::bhttp::field::content_type].size()};
    sent_type = sent_type.substr(0, sent_type.find(';'));
    while (!sent_type.empty() && sent_type.back() == ' ') sent_type.remove_suffix(1);
    if (sent_type != type) {
        return http::make_error(request, http::bhttp::status::unsupported_media_type, "the content type differs from the signed one");
    }
    if (request.body().size() > kMaxObjectBytes) {
        return http::make_error(request, http::bhttp::status::payload_too_large, "the object is too large");
    }
    if (is_public_path(path)) return http::make_error(request, http::bhttp::status::forbidden, "the upload address is not valid");
    auto stored = write_object(objects_, path, type, request.body());
    if (!stored) {
        if (stored.error() == "exists") return http::make_error(request, http::bhttp::status::conflict, "the object exists");
        return http::make_error(request, http::bhttp::status::internal_server_error, "the object could not be stored");
    }
    return http::make_response(request, http::bhttp::status::ok, "application/json", R"({"stored":true})");
}

http::Response StorageRoutes::get_object(http::Request& request, const std::string& path, std::string_view query) {
    if (!is_public_path(path) &&
        !signer_->download_allowed(path, query_value(query, "expires"), query_value(query, "sig"), now_seconds())) {
        return http::make_error(request, http::bhttp::status::forbidden, "the download address is not valid");
    }
    auto object = read_object(objects_, path);
    if (!object) return http::make_error(request, http::bhttp::status::not_found, "not found");
    const std::string type = object->type;
    auto response = http::make_response(request, http::bhttp::status::ok, type, std::move(object->bytes));
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Content-Security-Policy", "sandbox; default-src 'none'");
    response.set("Cache-Control", "private, max-age=3600");
    if (!shown_inline(type)) response.set("Content-Disposition", "attachment");
    if (request.method() == http::bhttp::verb::head) response.body().clear();
    return response;
}

}  // namespace qv::app
