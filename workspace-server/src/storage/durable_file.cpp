/*
 * Writes files so that the target name appears only once the content is on the disk.
 * write_file_durably() fills a randomly named file beside the target, sets its mode, syncs and
 * closes it, then links or renames it into place and ends with sync_folder(). A failure before the
 * target name is taken removes the temporary file. Error texts are built from errno, so its value
 * has to survive until errno_text() reads it.
 */
#include "storage/durable_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qv::storage {
namespace fs = std::filesystem;

namespace {

std::string errno_text(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::string temporary_suffix() {
    // Eight random bytes become 16 hex digits; the text buffer has a 17th place for the
    // terminator.
    unsigned char raw[8];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return std::string(".tmp-") + hex;
}

Status write_all(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Error{errno_text("cannot write", path)};
        }
        // write() may take fewer bytes than asked: if 10 are given and 4 accepted, the loop goes
        // on with the last 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ok_status();
}

}  // namespace

Status sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{errno_text("cannot open folder", folder)};
    int rc = ::fsync(fd);
    // close() may overwrite errno, so the value from fsync is kept for the message.
    int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0) return Error{errno_text("cannot sync folder", folder)};
    return ok_status();
}

Status write_file_durably(const fs::path& target, std::string_view bytes, Existing existing) {
    if (sodium_init() < 0) return Error{"cannot initialise libsodium"};
    // A bare file name has no parent path, and the folder to sync is then the current one.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temp = target;
    temp += temporary_suffix();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return Error{errno_text("cannot create", temp)};
    // The mode asked for at open is narrowed by the umask only, never widened; fchmod makes it
    // exact when a caller runs with an unusual umask.
    Status written = write_all(fd, bytes, temp);
    if (written && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) written = Error{errno_text("cannot set the mode of", temp)};
    if (written && ::fsync(fd) != 0) written = Error{errno_text("cannot sync", temp)};
    if (::close(fd) != 0 && written) written = Error{errno_text("cannot close", temp)};
    if (!written) {
        ::unlink(temp.c_str());
        return written;
    }
    if (existing == Existing::refuse) {
        // link(2) fails when the name is taken, so of two racing writers exactly one wins.
        int rc = ::link(temp.c_str(), target.c_str());
        int saved = errno;
        ::unlink(temp.c_str());
        if (rc != 0) {
            if (saved == EEXIST) return Error{"exists"};
            errno = saved;
            return Error{errno_text("cannot link", target)};
        }
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        Status failed = Error{errno_text("cannot rename to", target)};
        ::unlink(temp.c_str());
        return failed;
    }
    // An error from here comes after the target has its new content; what is left unknown is
    // whether the name survives a power cut.
    return sync_folder(folder);
}

Status make_private_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{"cannot create " + folder.string() + ": " + ec.message()};
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Error{"cannot restrict " + folder.string() + ": " + ec.message()};
    return ok_status();
}

}  // namespace qv::storage
