/*
 * Tests writing files so that a target holds either its earlier content or the whole new one.
 * ReplaceFile does this in a single call; StagedFile splits it into making the new file ready and
 * publishing it; StagedFiles publishes several and undoes those already placed when one fails. The
 * tests compare content, mode, owner and links, and list the folder afterwards to show that no
 * temporary file remains. WrittenPath gives the one path behind different names of a target.
 * FileSizeLimit at the end forces a write to fail.
 */
#include "toolkit/safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    test::TempDir dir;
    test::ScopedChdir here(dir.Path());
    ReplaceFile("temp.hex", "first");
    EXPECT_EQ(dir.Read("temp.hex"), "first");
    ::chmod(dir.File("temp.hex").c_str(), 0640);
    // The file now has mode 0640, which a newly created file would not get by itself; it must be
    // carried over from the one being replaced.
    ReplaceFile("temp.hex", "second, longer");
    EXPECT_EQ(dir.Read("temp.hex"), "second, longer");
    EXPECT_EQ(fs::status(dir.File("temp.hex")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.Listing(), "temp.hex") << "no temporary file is left behind";
}

TEST(ReplaceFile, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    test::TempDir dir;
    dir.Write("real.hex", "old");
    fs::create_symlink(dir.File("real.hex"), dir.File("link.hex"));
    // Renaming a new file onto the link's own name would turn the link into a plain file and leave
    // real.hex old, so the link has to be followed first.
    ReplaceFile(dir.File("link.hex"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.hex")));
    EXPECT_EQ(dir.Read("real.hex"), "new");
}

TEST(ReplaceFile, ALinkToAMissingFileStaysAndTheFileIsCreatedWhereItPoints) {
    test::TempDir dir;
    fs::create_directory(dir.File("out"));
    fs::create_symlink("out/first.hex", dir.File("temp.hex"));
    fs::create_symlink("second.hex", dir.File("out/first.hex"));  // a chain, each link relative to its folder
    // temp.hex leads to out/first.hex, and that link's "second.hex" is meant relative to out.
    // Resolved against the wrong folder, the file would appear beside temp.hex and the listing
    // below would show it.
    ReplaceFile(dir.File("temp.hex"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("temp.hex")));
    EXPECT_TRUE(fs::is_symlink(dir.File("out/first.hex")));
    EXPECT_EQ(dir.Read("out/second.hex"), "new");
    EXPECT_EQ(dir.Listing(), "out temp.hex");
}

TEST(ReplaceFile, TakesEveryNameTheFileSystemTakes) {
    test::TempDir dir;
    // 255 bytes is the usual limit for one name on Linux. A temporary name made by adding
    // something to the target's name would be too long here, although the target itself is
    // allowed.
    const std::string longest(255, 'n');
    ReplaceFile(dir.File(longest), "first");
    ReplaceFile(dir.File(longest), "second");
    EXPECT_EQ(dir.Read(longest), "second");
    EXPECT_EQ(dir.Listing(), longest);
    const std::string tooLong = dir.File(longest + "n");
    EXPECT_THROW_MSG(ReplaceFile(tooLong, "x"), EFCreateError,
                     "Cannot create file \"" + tooLong + "\". File name too long");
}

// Files made ready together change nothing until each is put in place, and
// one that cannot be made ready leaves the others' targets as they were.
TEST(StagedFile, ChangesNothingUntilPublishedAndLeavesNothingWhenDropped) {
    test::TempDir dir;
    dir.Write("out.hex", "old listing");
    dir.Write("out.d", "old rule");
    {
        // Making a file ready already writes its content under another name, so failures of space
        // or folder show up before any target changes.
        StagedFile listing(dir.File("out.hex"), "new listing");
        StagedFile rule(dir.File("out.d"), "new rule");
        EXPECT_EQ(dir.Read("out.hex"), "old listing");
        // Published in the other order than made, to show that the two do not depend on each
        // other.
        rule.Publish();
        EXPECT_EQ(dir.Read("out.d"), "new rule");
        EXPECT_EQ(dir.Read("out.hex"), "old listing");
        listing.Publish();
    }
    EXPECT_EQ(dir.Read("out.hex"), "new listing");
    {
        StagedFile listing(dir.File("out.hex"), "unpublished");
        // The missing folder is reported by the constructor, not by Publish. The listing staged
        // before it is then dropped unpublished, and its destructor has to remove the temporary
        // file.
        EXPECT_THROW(StagedFile(dir.File("no/folder/out.d"), "x"), EFCreateError);
    }
    EXPECT_EQ(dir.Read("out.hex"), "new listing");
    EXPECT_EQ(dir.Listing(), "out.d out.hex") << "no temporary file is left behind";
}

// Files replaced as one: when the third cannot take its place, the two placed
// before it get their very earlier files back and a new one goes again.
TEST(StagedFiles, PutsEveryEarlierFileBackWhenOneCannotTakeItsPlace) {
    test::TempDir dir;
    dir.Write("a-01.bmp", "old 1");
    dir.Write("a-03.bmp", "old 3");
    ::chmod(dir.File("a-01.bmp").c_str(), 0640);
    struct stat before {};
    ::stat(dir.File("a-01.bmp").c_str(), &before);
    {
        // One target has an earlier file with a special mode, one is new, and the third will fail.
        // They are placed in the order added, so two are in place by the time the error comes.
        StagedFiles files;
        files.Add(dir.File("a-01.bmp"), "new 1");
        files.Add(dir.File("a-02.bmp"), "new 2");
        files.Add(dir.File("a-03.bmp"), "new 3");
        // Its rename fails once the others have taken their places.
        fs::remove(dir.File("a-03.bmp"));
        // A file cannot be renamed onto a folder. Adding has already succeeded, so the failure
        // falls into Publish.
        fs::create_directory(dir.File("a-03.bmp"));
        EXPECT_THROW_MSG(files.Publish(), EFCreateError,
                         "Cannot create file \"" + dir.File("a-03.bmp") + "\". Is a directory");
    }
    EXPECT_EQ(dir.Read("a-01.bmp"), "old 1");
    struct stat after {};
    ::stat(dir.File("a-01.bmp").c_str(), &after);
    // An equal inode number shows that the earlier file was set aside and put back; writing its
    // old content into a new file would give another number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the earlier file itself, not a copy";
    // A count of 2 would mean that a second name for the kept file is still around.
    EXPECT_EQ(after.st_nlink, 1U);
    EXPECT_TRUE(fs::is_directory(dir.File("a-03.bmp")));
    EXPECT_EQ(dir.Listing(), "a-01.bmp a-03.bmp") << "the new a-02.bmp is gone, and no kept file is left";

    // With the folder gone, the same three names can all be published, which shows that the failed
    // attempt left nothing in the way.
    fs::remove(dir.File("a-03.bmp"));
    StagedFiles files;
    for (const char* name : {"a-01.bmp", "a-02.bmp", "a-03.bmp"}) files.Add(dir.File(name), std::string("x") + name);
    files.Publish();
    for (const char* name : {"a-01.bmp", "a-02.bmp", "a-03.bmp"}) EXPECT_EQ(dir.Read(name), std::string("x") + name);
    // The mode set at the start has survived both the undone and the successful replacement.
    EXPECT_EQ(fs::status(dir.File("a-01.bmp")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.Listing(), "a-01.bmp a-02.bmp a-03.bmp");
}

TEST(WrittenPath, IsTheSameForEveryNameOfOneTarget) {
    test::TempDir dir;
    fs::create_directory(dir.File("sub"));
    fs::create_symlink("sub/missing.hex", dir.File("link.hex"));
    test::ScopedChdir here(dir.Path());
    // The target does not exist, only its folder does, so the path must be worked out without
    // opening the file.
    const std::string target = WrittenPath("sub/missing.hex");
    // The temporary folder may itself be reached through a link, so the expected value is built
    // from its canonical path.
    EXPECT_EQ(target, fs::canonical(dir.Path()).string() + "/sub/missing.hex");
    for (const char* name : {"./sub/missing.hex", "sub/../sub/missing.hex", "link.hex", "sub//missing.hex"})
        EXPECT_EQ(WrittenPath(name), target) << name;
    EXPECT_NE(WrittenPath("sub/other.hex"), target);
}

TEST(ReplaceFile, KeepsTheOwnerAndGroupOfTheReplacedFile) {
    // Without root the chown below would fail, so the test is skipped rather than reported as
    // broken.
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    test::TempDir dir;
    dir.Write("temp.hex", "theirs");
    ASSERT_EQ(::chown(dir.File("temp.hex").c_str(), 65534, 65534), 0);
    ::chmod(dir.File("temp.hex").c_str(), 0604);
    ReplaceFile(dir.File("temp.hex"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("temp.hex").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
    // also holds.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(dir.Read("temp.hex"), "new");
}

// fchown clears the set-id bits, and a mode taken as 0777 loses them and the sticky bit.
TEST(ReplaceFile, KeepsTheSetIdAndStickyBits) {
    struct Row {
        const char* name;
        mode_t mode;
    };
    const Row rows[] = {
        {"set-user-id", 04755}, {"set-group-id", 02750}, {"sticky", 01644}, {"all three", 07700}, {"none", 0600},
    };
    // Root may replace another user's file; the owner changes back after the new file is made.
    std::vector<std::pair<uid_t, gid_t>> owners = {{::geteuid(), ::getegid()}};
    // As root, the rows run a second time with a file of another user, where the new file has to
    // be given away and the bits are at risk.
    if (::geteuid() == 0) owners.emplace_back(65534, 65534);
    test::TempDir dir;
    for (const auto& [uid, gid] : owners)
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " of user " + std::to_string(uid));
            // The file was unlinked at the end of the round before, so this makes a new one, owned
            // by the current user and without the last row's mode.
            dir.Write("temp.hex", "old");
            // The owner is set before the mode: a chown can clear the set-id bits, and the row
            // would then not start with the mode it names.
            ASSERT_EQ(::chown(dir.File("temp.hex").c_str(), uid, gid), 0);
            ASSERT_EQ(::chmod(dir.File("temp.hex").c_str(), row.mode), 0);
            ReplaceFile(dir.File("temp.hex"), "new");
            struct stat info {};
            ASSERT_EQ(::stat(dir.File("temp.hex").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, row.mode);
            EXPECT_EQ(info.st_uid, uid);
            EXPECT_EQ(dir.Read("temp.hex"), "new");
            ::unlink(dir.File("temp.hex").c_str());
        }
}

TEST(ReplaceFile, RefusesWhatItMayNotReplaceAndLeavesItAsItWas) {
    test::TempDir dir;
    fs::create_directory(dir.File("folder.hex"));
    dir.Write("readonly.hex", "keep me");
    ::chmod(dir.File("readonly.hex").c_str(), 0444);
    struct Row {
        const char* name;
        std::string path;
        std::string reason;
    };
    // Replacing by rename needs write permission on the folder only, so a read-only file has to be
    // refused by a check of its own. The device must be refused too, or a plain file could take
    // its place. The missing folder is not created, as the listing below shows.
    const Row rows[] = {
        {"a folder", dir.File("folder.hex"), "Is a directory"},
        {"a missing folder", dir.File("nowhere/temp.hex"), "No such file or directory"},
        {"a read-only file", dir.File("readonly.hex"), "Permission denied"},
        {"a device", "/dev/null", "Not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW_MSG(ReplaceFile(row.path, "new"), EFCreateError,
                         "Cannot create file \"" + row.path + "\". " + row.reason);
    }
    EXPECT_EQ(dir.Read("readonly.hex"), "keep me");
    EXPECT_EQ(dir.Listing(), "folder.hex readonly.hex");
}

// A file-size limit makes write() fail part-way, as a full disk does.
class FileSizeLimit {
public:
    // Limit and signal handling belong to the whole process, so an object of this class should
    // live only around the write that is to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // write() return an error that the code can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Runs also when a check leaves the block early, so later tests write without the limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    // The limits and the handler found at construction, kept for the destructor to put back.
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(ReplaceFile, AFailedWriteKeepsTheEarlierFileByteForByte) {
    test::TempDir dir;
    dir.Write("temp.hex", "earlier listing");
    {
        // 64 bytes let the write begin but not finish 100000. The block ends before the file is
        // read back, so the limit is already lifted there.
        FileSizeLimit limit(64);
        EXPECT_THROW_MSG(ReplaceFile(dir.File("temp.hex"), std::string(100000, 'x')), EOutOfResources,
                         "Failed to Save Stream");
    }
    EXPECT_EQ(dir.Read("temp.hex"), "earlier listing");
    EXPECT_EQ(dir.Listing(), "temp.hex");
}

}  // namespace
}  // namespace tavrik
