#pragma once
// The object storage stand-in. It listens on a different host name than the web client on
// purpose: cookies ignore ports, and user files must never be served next to session cookies.
//
// Nothing is read or written without a signed address: the workspace server signs a PUT
// address for one object path and one content type, valid a few minutes, and GET addresses
// for reading. Object paths are checked against a narrow alphabet and are never used as file
// names: each object is stored under the digest of its path, so no path can reach outside the
// storage folder. An object is written once; a second PUT to the same path is refused, so an
// upload address cannot be replayed to replace what it stored.
//
// Objects are removed when the last file record naming them is purged (files/object_removal.h);
// from then on every address of them answers 404. A file only moved to recently deleted keeps
// its object (it can be restored), so an address signed before the deletion keeps reading it
// until the address expires, at most kDownloadAddressSeconds later: the same bytes its holder
// could already have saved. New addresses are signed only for readers of live files.
//
// Files of the folder are written durably and owner-only (storage/durable_file.h). Uploads are
// written to a temporary file as they arrive and objects are sent from their file, so an object
// of any size up to the configured limit (Settings::max_object_bytes) costs no more memory than
// a read buffer; the signature and type are checked on the header, before any byte is stored.
//
// Threading: StorageSigner is immutable after construction; StorageRoutes is safe to call from
// several I/O threads (each object is written to a fresh temporary file and renamed).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "http/file_bodies.h"
#include "http/http_types.h"
#include "util/result.h"

namespace qv::app {

inline constexpr std::int64_t kUploadAddressSeconds = 10 * 60;
inline constexpr std::int64_t kDownloadAddressSeconds = 60 * 60;
// Pictures the server itself reads whole (cover copies) are held to this.
inline constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;
inline constexpr std::string_view kThumbnailSuffix = "_preview";
// Objects under this first segment are public copies written by the server itself (covers):
// anyone may read them without a signature. Upload addresses are never signed for them.
inline constexpr std::string_view kPublicSegment = "public";

// 1 to 8 segments of [A-Za-z0-9._-], none "." or "..", at most 512 characters.
bool valid_object_path(std::string_view path);
// A lowercase `type/subtype` of [a-z0-9.+-] (no parameters), at most 100 characters.
bool valid_content_type(std::string_view type);

class StorageSigner {
public:
    StorageSigner(std::string key, std::string public_base);

    // Address to PUT `path` with exactly `type`, for `user_id`, valid kUploadAddressSeconds.
    [[nodiscard]] std::string upload_address(std::string_view path, std::string_view type, std::string_view user_id,
                                             std::int64_t now_s) const;
    // Address to GET `path`, valid kDownloadAddressSeconds.
    [[nodiscard]] std::string download_address(std::string_view path, std::int64_t now_s) const;
    // Address of a public object: readable by anyone, with no expiry.
    [[nodiscard]] std::string public_address(std::string_view path) const;
    // The object path of an address under this storage's base, or empty when it is not one.
    [[nodiscard]] std::string path_of(std::string_view address) const;

    [[nodiscard]] bool upload_allowed(std::string_view path, std::string_view type, std::string_view user_id,
                                      std::string_view expires, std::string_view signature, std::int64_t now_s) const;
    [[nodiscard]] bool download_allowed(std::string_view path, std::string_view expires, std::string_view signature,
                                        std::int64_t now_s) const;

private:
    std::string key_;
    std::string base_;
};

// Whether `path` names a public object (first segment kPublicSegment).
bool is_public_path(std::string_view path);

// The folder of stored objects of this data folder.
std::filesystem::path objects_folder(const Settings& settings);

struct StoredObject {
    std::string type;
    std::string bytes;
};
// Stores an object once (a second write of the same path is refused with "exists"), under the
// digest of its path; `path` must be a valid object path. Safe from several threads.
Status write_object(const std::filesystem::path& objects, std::string_view path, std::string_view type, std::string_view bytes);
// Removes the object and its type; removing a missing object succeeds. Safe from several threads.
Status remove_object(const std::filesystem::path& objects, std::string_view path);
// Stores the finished file `file` (in the objects folder) as the object at `path`, under the
// same once-only rule as write_object; `file` is moved or removed either way.
Status adopt_object(const std::filesystem::path& objects, std::string_view path, std::string_view type,
                    const std::filesystem::path& file);
// The stored object, or an error when there is none. Reads it whole: for pictures and other
// small objects only (see kMaxPictureBytes); large ones are sent from their file.
Result<StoredObject> read_object(const std::filesystem::path& objects, std::string_view path);
// The stored object's file and type, or an error when there is none.
struct ObjectFile {
    std::filesystem::path file;
    std::string type;
};
Result<ObjectFile> find_object(const std::filesystem::path& objects, std::string_view path);

// The signer of this data folder (its storage signing key) for the configured public address.
Result<StorageSigner> storage_signer(const Settings& settings);

class StorageRoutes final : public http::Handler, public http::FileBodyHandler {
public:
    StorageRoutes() = default;  // answers only /healthz
    explicit StorageRoutes(const Settings& settings);
    http::Response handle(http::Request& request) override;

    // Every PUT of a valid address streams to a temporary file; an invalid one is refused
    // before its body is read.
    http::BodyPlan plan_body(const http::RequestHeader& header) override;
    void handle_file(http::FileRequest request, const std::filesystem::path& file, const http::Peer& peer,
                     http::Reply reply) override;
    std::optional<http::FileResponse> file_response(const http::Request& request) override;

private:
    // Why a PUT of `path` with this header may not store anything, or nothing when it may.
    std::optional<http::Response> refuse_put(const http::RequestHeader& header, const std::string& path,
                                             std::string_view query) const;
    std::optional<http::Response> refuse_get(const http::Request& request, const std::string& path, std::string_view query) const;
    http::Response get_object(http::Request& request, const std::string& path, std::string_view query);

    std::optional<StorageSigner> signer_;
    std::filesystem::path objects_;
    std::uint64_t max_object_bytes_ = 0;
};

}  // namespace qv::app
