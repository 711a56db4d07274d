/*
 * Tests small runtime helpers: file extensions, number and text conversion, error texts, and the
 * reading of files. BlockRead takes at most a given number of bytes and reports failures as
 * EInOutError, while ReadWholeFile reports them as EFOpenError with the full path. A FileSnapshot
 * stands in front of both while it lives, so the order of its scope, the removal of files and the
 * reads is what those tests are about.
 */
#include "toolkit/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <filesystem>

#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

TEST(ExtractFileExt, TakesTheTextFromTheLastDotUnlessAFolderFollows) {
    struct Row {
        const char* name;
        const char* path;
        const char* ext;
    };
    // Slash, backslash and colon all end the search, so a dot before the last of them belongs to a
    // folder or drive. The result keeps its dot and its case, and a name that is only an extension
    // is returned whole.
    const Row rows[] = {
        {"plain", "/home/u/logo.bmp", ".bmp"},
        {"capitals kept", "/home/u/LOGO.BMP", ".BMP"},
        {"last dot wins", "/home/u/a.tar.txt", ".txt"},
        {"no dot", "/home/u/README", ""},
        {"dot only in a folder", "/home/u/v1.2/README", ""},
        {"backslash ends it", "C:\\a.b\\c", ""},
        {"colon ends it", "a.b:c", ""},
        {"trailing dot", "/x/name.", "."},
        {"hidden file", "/x/.bmp", ".bmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtractFileExt(row.path), row.ext);
    }
}

TEST(IntToHex, UpperCaseWithAtLeastTheDigitsAsked) {
    EXPECT_EQ(IntToHex(0, 2), "00");
    EXPECT_EQ(IntToHex(10, 2), "0A");
    EXPECT_EQ(IntToHex(255, 2), "FF");
    // The digit count is a minimum: a larger value is never cut to fit.
    EXPECT_EQ(IntToHex(256, 2), "100");
    EXPECT_EQ(IntToHex(0xABCDE, 2), "ABCDE");
}

TEST(StrToInt, ReadsDecimalTextAndRefusesEverythingElseByName) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("7"), 7);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Written as a difference because 2147483648 does not fit an int, and the minus sign would
    // apply to a wider type.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    // The last two go one past the largest int and past 64 bits, so overflow must be noticed
    // rather than wrapped. The message quotes the input as it came, even a bare carriage return.
    for (const char* bad : {"", " ", "H", "\r", "+", "1a", "2147483648", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW_MSG(StrToInt(bad), EConvertError, std::string("'") + bad + "' is not a valid integer value");
    }
}

TEST(IntToStr, DecimalWithoutSeparators) {
    EXPECT_EQ(IntToStr(504), "504");
    EXPECT_EQ(IntToStr(23184), "23184");
}

TEST(OsErrorText, IsTheSystemTextWithoutTrailingPeriods) {
    EXPECT_EQ(OsErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(OsErrorText(EACCES), "Permission denied");
}

TEST(EInOutError, MapsErrnoOntoTheRunTimeMessages) {
    struct Row {
        int errnoValue;
        int code;
        const char* message;
    };
    // Codes without a message of their own keep the errno value. EIO is 5 on Linux, the same code
    // that EACCES is mapped to, so the code alone does not tell the two apart; the message does.
    const Row rows[] = {
        {ENOENT, 2, "File not found"},      {ENOTDIR, 3, "Invalid filename"},  {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"}, {EACCES, 5, "File access denied"}, {EIO, EIO, "I/O error 5"},
        {EISDIR, EISDIR, "I/O error 21"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const EInOutError error = EInOutError::FromErrno(row.errnoValue);
        EXPECT_EQ(error.ErrorCode(), row.code);
        EXPECT_EQ(error.Message(), row.message);
    }
}

TEST(BlockRead, ReadsUpToTheLimitAndAShortFileIsNoError) {
    test::TempDir dir;
    dir.Write("long", std::string(1500, 'x'));
    dir.Write("short", "abc");
    EXPECT_EQ(BlockRead(dir.File("long"), 1000).size(), 1000u);
    EXPECT_EQ(BlockRead(dir.File("short"), 1000), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_THROW_MSG(BlockRead(dir.File("missing"), 1000), EInOutError, "File not found");
    // A folder can be opened for reading but the read itself fails, which gives EISDIR, 21.
    EXPECT_THROW_MSG(BlockRead(dir.Path(), 1000), EInOutError, "I/O error 21");
}

TEST(ReadWholeFile, NamesTheFullPathAndTheReasonWhenItCannotOpen) {
    test::TempDir dir;
    // The working folder is changed so that a relative name goes in and the full path has to come
    // out in the message.
    test::ScopedChdir here(dir.Path());
    EXPECT_THROW_MSG(ReadWholeFile("gone.txt"), EFOpenError,
                     "Cannot open file \"" + dir.File("gone.txt") + "\". No such file or directory");
    EXPECT_THROW_MSG(ReadWholeFile(dir.Path()), EFOpenError, "Cannot open file \"" + dir.Path() + "\". Is a directory");
    dir.Write("big", std::string(200000, 'q'));
    EXPECT_EQ(ReadWholeFile("big"), std::string(200000, 'q'));
    // A limit reads one byte more, to tell the caller the file is larger.
    EXPECT_EQ(ReadWholeFile("big", 1000), std::string(1001, 'q'));
    // With the limit equal to the size there is no further byte to read, so a result longer than
    // the limit means a larger file.
    EXPECT_EQ(ReadWholeFile("big", 200000), std::string(200000, 'q'));
    // Files under /proc report a size of 0, so a reader that trusted the size would return
    // nothing. Limit 10 gives 11 bytes.
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 10).size(), 11u) << "a file that claims no size";
}

// A device would be read until memory runs out, a FIFO would block the open.
// Every step that reads the file while the snapshot lives sees the bytes it
// read, or was given, whatever becomes of the file, by any name of the same path.
TEST(FileSnapshot, ServesTheBytesReadOnceOrGivenUntilItEnds) {
    test::TempDir dir;
    test::ScopedChdir here(dir.Path());
    dir.Write("p.bmp", "first bytes");
    {
        // The bytes are read here, up to the limit of 100. The file is removed right after, so any
        // later read that succeeds can only have come from the snapshot.
        const FileSnapshot snapshot("p.bmp", 100);
        std::filesystem::remove(dir.File("p.bmp"));
        EXPECT_EQ(ReadWholeFile(dir.File("p.bmp"), 100), "first bytes");
        EXPECT_EQ(ReadWholeFile("p.bmp", 4), "first") << "the limit's one byte more, as from the file";
        EXPECT_EQ(BlockRead("p.bmp", 5), std::vector<std::uint8_t>({'f', 'i', 'r', 's', 't'}));
        EXPECT_THROW(ReadWholeFile("p.bmp", 1000), EFOpenError) << "more than it holds comes from the file";
        EXPECT_THROW(ReadWholeFile("other.bmp"), EFOpenError);
    }
    // The snapshot has ended with its block, so the same name is read from the disk again.
    dir.Write("p.bmp", "second");
    EXPECT_EQ(ReadWholeFile("p.bmp"), "second");
    EXPECT_THROW(FileSnapshot("missing.bmp", 100), EFOpenError);
    {
        // With the bytes handed in, no file needs to exist under the name, and none is made.
        const FileSnapshot made("made.bmp", 100, "made in memory");
        EXPECT_EQ(ReadWholeFile(dir.File("made.bmp"), 100), "made in memory");
        EXPECT_EQ(BlockRead("made.bmp", 4), std::vector<std::uint8_t>({'m', 'a', 'd', 'e'}));
        EXPECT_EQ(ReadWholeFile("p.bmp"), "second") << "another file is read from the disk";
    }
    EXPECT_THROW(ReadWholeFile("made.bmp"), EFOpenError) << "nothing was written";
}

TEST(ReadWholeFile, RefusesDevicesAndFifosAtOnce) {
    test::TempDir dir;
    // The links and names look like ordinary text files; the refusal has to rest on what the path
    // leads to, not on its name.
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.txt"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
    for (const char* name : {"zero.txt", "fifo.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW_MSG(ReadWholeFile(dir.File(name)), EFOpenError,
                         "Cannot open file \"" + dir.File(name) + "\". Not a regular file");
    }
    // The block read of the bit text is bounded, and a FIFO without a writer is empty.
    EXPECT_EQ(BlockRead(dir.File("zero.txt"), 1000).size(), 1000u);
    EXPECT_TRUE(BlockRead(dir.File("fifo.txt"), 1000).empty());
}

}  // namespace
}  // namespace tavrik
