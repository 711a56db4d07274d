#include "toolkit/safe_file.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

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
    ReplaceFile(dir.File("link.hex"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.hex")));
    EXPECT_EQ(dir.Read("real.hex"), "new");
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
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(ReplaceFile, AFailedWriteKeepsTheEarlierFileByteForByte) {
    test::TempDir dir;
    dir.Write("temp.hex", "earlier listing");
    {
        FileSizeLimit limit(64);
        EXPECT_THROW_MSG(ReplaceFile(dir.File("temp.hex"), std::string(100000, 'x')), EOutOfResources,
                         "Failed to Save Stream");
    }
    EXPECT_EQ(dir.Read("temp.hex"), "earlier listing");
    EXPECT_EQ(dir.Listing(), "temp.hex");
}

}  // namespace
}  // namespace tavrik
