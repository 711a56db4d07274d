#include "toolkit/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {

const char kSaveFailed[] = "Failed to Save Stream";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

mode_t DefaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where the new content has to land and with which permissions. A symlink is
// followed, so the link stays and the file it names is replaced.
struct Target {
    std::string path;
    mode_t mode;
};

Target CheckTarget(const std::string& fullPath) {
    struct stat info {};
    if (::stat(fullPath.c_str(), &info) != 0) {
        if (errno != ENOENT) throw EFCreateError(fullPath, OsErrorText(errno));
        return {fullPath, DefaultFileMode()};
    }
    if (S_ISDIR(info.st_mode)) throw EFCreateError(fullPath, OsErrorText(EISDIR));
    // Renaming over a device or a pipe would replace the node itself.
    if (!S_ISREG(info.st_mode)) throw EFCreateError(fullPath, "Not a regular file");
    // A file without write permission is read-only to its user, root included.
    if ((info.st_mode & 0222) == 0) throw EFCreateError(fullPath, OsErrorText(EACCES));
    const int probe = ::open(fullPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) throw EFCreateError(fullPath, OsErrorText(errno));
    ::close(probe);

    char resolved[PATH_MAX];
    if (::realpath(fullPath.c_str(), resolved) == nullptr) throw EFCreateError(fullPath, OsErrorText(errno));
    return {resolved, info.st_mode & 07777};
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EOutOfResources(kSaveFailed);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    ::close(fd);
    if (!synced) throw EOutOfResources(kSaveFailed);
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string fullPath = ExpandFileName(path);
    const Target target = CheckTarget(fullPath);
    const std::filesystem::path targetPath(target.path);
    const std::string folder = targetPath.parent_path().string();

    std::string temp = (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw EFCreateError(fullPath, OsErrorText(errno));

    bool written = ::fchmod(fd, target.mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(temp.c_str());
        throw EOutOfResources(kSaveFailed);
    }
    if (::rename(temp.c_str(), target.path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw EFCreateError(fullPath, OsErrorText(error));
    }
    SyncFolder(folder);
}

}  // namespace tavrik
