#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/file_descriptor.h"

namespace tavrik {

// Replaces the file at `path` with exactly `bytes`, so that a failure at any point
// leaves an earlier file byte for byte as it was: the bytes go to a new file in
// the same folder, unnamed where the file system allows, which is synced and
// then renamed over the target. A symbolic link stays and the file it names is
// written, created if it is missing. The replaced file's mode is kept, and its
// owner and group as far as the process may set them.
//
// Raises EFCreateError ("Cannot create file ...") when the target may not be
// created or replaced, and EOutOfResources ("Failed to Save Stream") when writing
// the new content fails; either way the target holds its earlier bytes. Once the
// new file is in place nothing raises: a folder that cannot be synced is a
// warning (see Warn).
void ReplaceFile(const std::string& path, std::string_view bytes);

// The new bytes of a file, written and synced beside it, that take its place
// only on Publish: several files can be made ready first and then put in
// place one after another, so that a failure while any is made ready changes
// none. Dropped unpublished, it leaves nothing behind. The constructors raise
// what ReplaceFile raises before the rename, Publish what it raises after.
class StagedFile {
public:
    StagedFile(const std::string& path, std::string_view bytes);
    StagedFile(const std::string& path, const std::function<std::string_view()>& next);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void Publish();

private:
    friend class StagedFiles;
    // Publish, with the file it replaces kept under a name of its own until
    // DropEarlier or Undo.
    void PublishKeepingEarlier();
    // Gives the target its earlier file back, or removes it where there was
    // none; the errno where it cannot, else 0.
    int Undo();
    // Removes the kept earlier file; the errno where it cannot (earlier_ then
    // holds its whole path), else 0.
    int DropEarlier();
    void SyncFolder();
    void Discard();

    std::string fullPath_;
    std::string target_;  // the name a chain of symbolic links ends at
    bool existed_ = false;
    FileDescriptor folder_{-1};
    FileDescriptor file_{-1};
    std::string name_;     // the new file's own name; empty while it has none
    std::string earlier_;  // where the replaced file is kept while others take their places
    bool placed_ = false;
};

// Several files replaced as one: each made ready as a StagedFile, then all put
// in place one after another, each earlier file kept under a second name
// until every one has taken its place. A failure on the way gives every
// target placed so far its earlier file back (the very file, not a copy) and
// removes those that were new, so that either all hold their new bytes or all
// their earlier ones. Only a kill while they take their places (a few system
// calls) can leave some new and the rest earlier, the earlier files of the new
// ones left beside them as ".tavrik-" files.
class StagedFiles {
public:
    // Raises what StagedFile's constructor raises; nothing changes.
    void Add(const std::string& path, std::string_view bytes);
    // Raises what StagedFile::Publish raises, once the earlier files are back.
    void Publish();

private:
    std::vector<std::unique_ptr<StagedFile>> files_;
};

// The file a replacement of `path` writes: symbolic links followed to the name
// they end at, in its folder's canonical path. Two paths that give the same
// one are the same file, whether it exists or not.
std::string WrittenPath(const std::string& path);

// The same, the bytes handed over piece by piece: each call of `next` gives the
// next piece, and an empty one ends them. A large text need not be held twice.
void ReplaceFile(const std::string& path, const std::function<std::string_view()>& next);

}  // namespace tavrik
