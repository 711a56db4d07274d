#include "toolkit/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"
#include "toolkit/runtime.h"
#include "toolkit/warnings.h"

namespace tavrik {

namespace {

namespace fs = std::filesystem;

const char kSaveFailed[] = "Failed to Save Stream";
constexpr int kMaxLinks = 40;  // as the kernel follows at most

// Where the new content has to land, and what of the file it replaces is kept.
struct Target {
    fs::path path;  // the last name a chain of symbolic links leads to
    std::optional<struct stat> existing;
};

// Follows symbolic links to the name they end at, so that a link stays and the
// file it names, existing or not, is what gets written.
fs::path FollowLinks(const std::string& fullPath) {
    fs::path at(fullPath);
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        if (hops == kMaxLinks) throw EFCreateError(fullPath, OsErrorText(ELOOP));
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), buffer, sizeof buffer);
        if (length < 0) throw EFCreateError(fullPath, OsErrorText(errno));
        const fs::path next(std::string(buffer, static_cast<std::size_t>(length)));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

Target CheckTarget(const std::string& fullPath) {
    Target target{FollowLinks(fullPath), std::nullopt};
    struct stat info {};
    if (::stat(target.path.c_str(), &info) != 0) {
        if (errno != ENOENT) throw EFCreateError(fullPath, OsErrorText(errno));
        return target;
    }
    if (S_ISDIR(info.st_mode)) throw EFCreateError(fullPath, OsErrorText(EISDIR));
    // Renaming over a device or a pipe would replace the node itself.
    if (!S_ISREG(info.st_mode)) throw EFCreateError(fullPath, "Not a regular file");
    // A file without write permission is read-only to its user, root included.
    if ((info.st_mode & 0222) == 0) throw EFCreateError(fullPath, OsErrorText(EACCES));
    const int probe = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) throw EFCreateError(fullPath, OsErrorText(errno));
    ::close(probe);
    target.existing = info;
    return target;
}

// A name for a file of ours that nothing else uses: short, so that it fits
// beside a target whose name is as long as the file system allows.
std::string TemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getentropy(random, sizeof random) != 0) {
        const auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::clock());
        for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = ".tavrik-";
    for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

// The file that takes the new bytes. Where the file system can, it has no name
// until it is complete, so that a kill on the way leaves nothing behind.
struct NewFile {
    int fd = -1;
    std::string name;  // empty while it has no name
};

bool CanLinkUnnamedFiles() {
    // An unnamed file gets its name through /proc: only root may link it directly.
    return ::access("/proc/self/fd", X_OK) == 0;
}

NewFile CreateNewFile(int folder, mode_t mode, const std::string& fullPath) {
    if (CanLinkUnnamedFiles()) {
        const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) return {fd, {}};
        // Only a file system without unnamed files falls back on a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw EFCreateError(fullPath, OsErrorText(errno));
    }
    for (;;) {
        std::string name = TemporaryName();
        const int fd = ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) return {fd, std::move(name)};
        if (errno != EEXIST) throw EFCreateError(fullPath, OsErrorText(errno));
    }
}

// Gives an unnamed file the name `name` in `folder`; false with errno on failure.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the unnamed file a temporary name, for a rename over the target.
std::string NameUnnamed(int fd, int folder, const std::string& fullPath) {
    for (;;) {
        std::string name = TemporaryName();
        if (LinkUnnamed(fd, folder, name)) return name;
        if (errno != EEXIST) throw EFCreateError(fullPath, OsErrorText(errno));
    }
}

// The replaced file's owner, group and mode, as far as this process may set them.
bool TakeOver(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // After fchown, which clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Puts the complete file in the target's place: the only step that changes what
// the target holds, so every failure before it leaves the earlier file.
void PutInPlace(NewFile& file, int folder, const fs::path& target, bool existed, const std::string& fullPath) {
    const std::string name = target.filename().string();
    if (file.name.empty()) {
        if (!existed) {
            if (LinkUnnamed(file.fd, folder, name)) return;
            if (errno != EEXIST) throw EFCreateError(fullPath, OsErrorText(errno));
        }
        file.name = NameUnnamed(file.fd, folder, fullPath);
    }
    if (::renameat(folder, file.name.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, file.name.c_str(), 0);
        file.name.clear();
        throw EFCreateError(fullPath, OsErrorText(error));
    }
    file.name.clear();  // the target's name now
}

// After the rename the new file is in place: a folder that cannot be synced
// makes the save no less done, but its name might not survive a power loss.
void SyncFolder(int folder, const std::string& folderPath, const std::string& fullPath) {
    FileDescriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int error = fd.get() < 0 ? errno : 0;
    if (error == 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) error = errno;  // EINVAL: cannot sync folders
    if (error != 0)
        Warn("\"" + fullPath + "\" is saved, but its folder \"" + folderPath + "\" could not be synced (" +
             OsErrorText(error) + "): a power loss now may undo the save.");
}

}  // namespace

std::string WrittenPath(const std::string& path) {
    const fs::path at = FollowLinks(ExpandFileName(path));
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(at.parent_path(), error);
    return ((error ? at.parent_path() : folder) / at.filename()).string();
}

StagedFile::StagedFile(const std::string& path, const std::function<std::string_view()>& next)
    : fullPath_(ExpandFileName(path)) {
    const Target target = CheckTarget(fullPath_);
    target_ = target.path.string();
    existed_ = target.existing.has_value();
    // O_PATH: a folder that may be written but not listed still takes the file.
    folder_.Reset(::open(target.path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0) throw EFCreateError(fullPath_, OsErrorText(errno));

    const mode_t mode = existed_ ? (target.existing->st_mode & 0777) : 0666;  // the umask applies
    NewFile file = CreateNewFile(folder_.get(), mode, fullPath_);
    file_.Reset(file.fd);
    name_ = std::move(file.name);
    bool written = !existed_ || TakeOver(file_.get(), *target.existing);
    try {
        for (std::string_view piece = written ? next() : std::string_view(); written && !piece.empty(); piece = next())
            written = WriteAll(file_.get(), piece);
    } catch (...) {
        Discard();  // the pieces' own error, with nothing left behind
        throw;
    }
    written = written && ::fsync(file_.get()) == 0;
    // A named file is closed before the rename, so that a late write error is still seen.
    if (!written || (!name_.empty() && file_.Close() != 0)) {
        Discard();
        throw EOutOfResources(kSaveFailed);
    }
}

StagedFile::StagedFile(const std::string& path, std::string_view bytes)
    : StagedFile(path, [bytes, given = false]() mutable -> std::string_view {
          if (given) return {};
          given = true;
          return bytes;
      }) {}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
    if (!name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
    name_.clear();
    file_.Reset(-1);  // an unnamed file goes with its descriptor
}

void StagedFile::Publish() {
    NewFile file{file_.get(), name_};
    name_.clear();  // from here on PutInPlace answers for the name
    PutInPlace(file, folder_.get(), target_, existed_, fullPath_);
    file_.Reset(-1);
    SyncFolder();
}

void StagedFile::SyncFolder() {
    tavrik::SyncFolder(folder_.get(), fs::path(target_).parent_path().string(), fullPath_);
}

void StagedFile::PublishKeepingEarlier() {
    NewFile file{file_.get(), name_};
    name_.clear();
    const std::string target = fs::path(target_).filename().string();
    bool present = existed_;
    while (present) {
        std::string name = TemporaryName();
        // A second link: the target keeps its earlier file until the rename.
        if (::linkat(folder_.get(), target.c_str(), folder_.get(), name.c_str(), 0) == 0) {
            earlier_ = std::move(name);
            break;
        }
        int error = errno;
        if (error == EEXIST) continue;
        // Where the file system has no links (FAT), or the kernel's protection of
        // links refuses one, the earlier file is moved aside instead; a folder
        // put in its place since is no file to move.
        struct stat info {};
        const bool regular =
            ::fstatat(folder_.get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        if (!regular && S_ISDIR(info.st_mode)) error = EISDIR;
        const bool unlinkable = error == EPERM || error == EMLINK || error == EOPNOTSUPP;
        if (regular && unlinkable && ::renameat(folder_.get(), target.c_str(), folder_.get(), name.c_str()) == 0) {
            earlier_ = std::move(name);
            present = false;
            break;
        }
        if (!file.name.empty()) ::unlinkat(folder_.get(), file.name.c_str(), 0);
        throw EFCreateError(fullPath_, OsErrorText(error));
    }
    try {
        PutInPlace(file, folder_.get(), target_, present, fullPath_);
    } catch (...) {
        if (!earlier_.empty()) {
            if (present)
                ::unlinkat(folder_.get(), earlier_.c_str(), 0);
            else
                ::renameat(folder_.get(), earlier_.c_str(), folder_.get(), target.c_str());
        }
        earlier_.clear();
        throw;
    }
    file_.Reset(-1);
    placed_ = true;
}

int StagedFile::Undo() {
    if (!placed_) return 0;
    placed_ = false;
    const std::string target = fs::path(target_).filename().string();
    const bool undone = earlier_.empty()
                            ? ::unlinkat(folder_.get(), target.c_str(), 0) == 0
                            : ::renameat(folder_.get(), earlier_.c_str(), folder_.get(), target.c_str()) == 0;
    if (!undone) return errno;
    earlier_.clear();
    return 0;
}

int StagedFile::DropEarlier() {
    const std::string left = std::exchange(earlier_, {});
    if (left.empty() || ::unlinkat(folder_.get(), left.c_str(), 0) == 0) return 0;
    const int error = errno;
    earlier_ = (fs::path(target_).parent_path() / left).string();
    return error;
}

void StagedFiles::Add(const std::string& path, std::string_view bytes) {
    files_.push_back(std::make_unique<StagedFile>(path, bytes));
}

void StagedFiles::Publish() {
    std::size_t placed = 0;
    try {
        for (; placed < files_.size(); ++placed) files_[placed]->PublishKeepingEarlier();
    } catch (...) {
        for (std::size_t i = placed; i-- > 0;)
            if (const int error = files_[i]->Undo(); error != 0)
                Warn("\"" + files_[i]->fullPath_ + "\" could not be given its earlier bytes back (" +
                     OsErrorText(error) + "): it holds its new ones.");
        throw;
    }
    for (const auto& file : files_) {
        if (const int error = file->DropEarlier(); error != 0)
            Warn("\"" + file->fullPath_ + "\" is saved, but its earlier file is left beside it as \"" +
                 std::exchange(file->earlier_, {}) + "\" (" + OsErrorText(error) + ").");
        file->SyncFolder();
    }
}

void ReplaceFile(const std::string& path, std::string_view bytes) { StagedFile(path, bytes).Publish(); }

void ReplaceFile(const std::string& path, const std::function<std::string_view()>& next) {
    StagedFile(path, next).Publish();
}

}  // namespace tavrik
