/*
 * Checks how a picture is fetched from a separate reader program: the arguments it is run with,
 * the decoding of what it writes, and the message for each way it can fail. Most tests run shell
 * scripts made by the fixture, which record their arguments and then write a prepared answer, fail
 * or never finish. EncodeWorkingPicture makes the answers, so those tests compare a picture with
 * itself after a round trip. The last test runs the real program.
 */
#include "prepare_window/picture_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QTimer>

#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/bmp.h"

namespace tavrik {
namespace {

// Pixels count up in steps of 7, wrapping at 256, so neighbours differ and a shifted or shortened
// answer shows. Darkest stays empty unless asked for, which covers answers with one plane and with
// two.
WorkingPicture SomePicture(int width, int height, bool darkest) {
    WorkingPicture picture;
    picture.Frames = 4;
    picture.Picture = {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
    for (std::size_t i = 0; i < picture.Picture.Pixels.size(); ++i)
        picture.Picture.Pixels[i] = static_cast<std::uint8_t>(i * 7);
    if (darkest) picture.Darkest = {width, height, std::vector<std::uint8_t>(picture.Picture.Pixels.size(), 9)};
    return picture;
}

void ExpectSame(const WorkingPicture& got, const WorkingPicture& wanted) {
    EXPECT_EQ(got.Frames, wanted.Frames);
    EXPECT_EQ(got.Picture.Width, wanted.Picture.Width);
    EXPECT_EQ(got.Picture.Height, wanted.Picture.Height);
    EXPECT_EQ(got.Picture.Pixels, wanted.Picture.Pixels);
    EXPECT_EQ(got.Darkest.Pixels, wanted.Darkest.Pixels);
}

// Readers that stand in for tavrik-prepare: scripts that say what they were
// given and answer as each case needs.
class Reading : public ::testing::Test {
protected:
    // A reader running `body` after it wrote its arguments, one a line, to "arguments".
    std::string Reader(const std::string& body) {
        // The number gives each script a file of its own, so one test can run several readers.
        const std::string name = "reader" + std::to_string(++readers_);
        // The script prints each argument on its own line, so spaces within one do not split it.
        // The file is overwritten by each run and holds the latest reader's arguments only.
        dir_.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.File("arguments") + "'\n" + body + "\n");
        ::chmod(dir_.File(name).c_str(), 0755);
        return dir_.File(name);
    }
    // A command that writes `bytes`, kept in a file of its own.
    std::string Answer(const std::string& bytes) {
        const std::string name = "answer" + std::to_string(++answers_);
        dir_.Write(name, bytes);
        // Gives a piece of shell, not a path, so that a case can add commands after it, such as an
        // exit with an error.
        return "cat '" + dir_.File(name) + "'";
    }

    test::TempDir dir_;
    int readers_ = 0;
    int answers_ = 0;
};

// Frame 1 goes without an option, and a name starting with a dash gets ./ before it so that the
// reader cannot take it for an option.
TEST_F(Reading, GivesThePictureTheReaderWroteForTheFrameAsked) {
    const struct {
        const char* name;
        std::string picture;
        int frame;
        std::string arguments;
        WorkingPicture answer;
    } rows[] = {
        {"the first frame, asked for by no option", "/p/photo.png", 1, "read\n/p/photo.png\n",
         SomePicture(30, 20, false)},
        {"another frame", "/p/anim.gif", 3, "read\n/p/anim.gif\n--frame\n3\n", SomePicture(3, 2, true)},
        {"a name that looks like an option", "-x.png", 1, "read\n./-x.png\n", SomePicture(1, 1, false)},
        {"the largest picture, shrunk pixels and darkest", "/p/big.jpg", 1, "read\n/p/big.jpg\n",
         SomePicture(1024, 1024, true)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // What the reader says besides its answer is no failure.
        const std::string reader = Reader(Answer(EncodeWorkingPicture(row.answer)) + "\necho note >&2");
        ExpectSame(ReadWorkingPicture(reader, row.picture, row.frame), row.answer);
        EXPECT_EQ(dir_.Read("arguments"), row.arguments);
    }
}

TEST_F(Reading, AFailureIsToldInTheReadersOwnWordsOrByWhatBecameOfIt) {
    // The largest answer, 1024 x 1024 with both planes, and one byte more: it has to be refused,
    // where the same answer without that byte is read in the test above.
    const std::string damaged = EncodeWorkingPicture(SomePicture(1024, 1024, true)) + "x";
    const struct {
        const char* name;
        std::string body;
        std::string message;
    } rows[] = {
        {"its error, the first line",
         "echo 'Cannot read the picture \"/p/a.png\": libpng read error.' >&2\n"
         "echo 'and more' >&2; exit 1",
         "Cannot read the picture \"/p/a.png\": libpng read error."},
        {"its error after a part of an answer", Answer("TVGP") + "; echo 'gone' >&2; exit 1", "gone"},
        {"no words", "exit 3", "The picture reader failed with exit status 3"},
        {"killed", "kill -9 $$", "The picture reader stopped without an answer"},
        {"a damaged answer", Answer("TVGP" + std::string(16, '\x01')), "The picture reader gave a damaged picture"},
        {"no answer", "true", "The picture reader gave no picture"},
        {"one byte more than the largest picture", Answer(damaged), "The picture reader gave a damaged picture"},
        {"an answer without end, stopped", "exec yes TVGP", "The picture reader gave a damaged picture"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW_MSG(ReadWorkingPicture(Reader(row.body), "/p/a.png", 1), Exception, row.message);
    }
    // The reason in Qt's words, which name the call that failed.
    try {
        ReadWorkingPicture(dir_.File("missing"), "/p/a.png", 1);
        ADD_FAILURE() << "a missing reader was run";
    } catch (const Exception& error) {
        // Only the beginning and the end are compared, because the words between them are Qt's.
        EXPECT_TRUE(error.Message().starts_with("The picture reader \"" + dir_.File("missing") + "\" cannot be run: "))
            << error.Message();
        EXPECT_TRUE(error.Message().ends_with("No such file or directory")) << error.Message();
    }
}

TEST_F(Reading, TheEventLoopRunsWhileTheReaderWorks) {
    const WorkingPicture answer = SomePicture(8, 8, false);
    const std::string reader = Reader("sleep 0.3\n" + Answer(EncodeWorkingPicture(answer)));
    bool ran = false;
    // A timer of 0 fires only once an event loop runs, and none runs in this test outside
    // ReadWorkingPicture. The reader's sleep holds the answer back meanwhile, so ran shows that
    // the wait handles events.
    QTimer::singleShot(0, [&] { ran = true; });
    ExpectSame(ReadWorkingPicture(reader, "/p/a.png", 1), answer);
    EXPECT_TRUE(ran);
}

// The reader itself: what the window asks of tavrik-prepare, and what it gets.
TEST_F(Reading, TavrikPrepareGivesTheWorkingPictureOrSaysWhyNot) {
    std::vector<bool> bits(std::size_t{84} * 48);
    // The left 20 columns and row 30 are dark, a pattern that changes if the picture is flipped or
    // its rows are shifted.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (i % 84) < 20 || (i / 84) == 30;
    dir_.Write("drawn.bmp", EncodeOneBitBmp(84, 48, bits, 0xFFFFFF, 0x000000));
    WorkingPicture drawn;
    // Frames and Darkest keep their defaults, so the comparison also expects those of the real
    // reader's answer.
    drawn.Picture = {84, 48, std::vector<std::uint8_t>(bits.size())};
    for (std::size_t i = 0; i < bits.size(); ++i) drawn.Picture.Pixels[i] = bits[i] ? 0 : 255;
    ExpectSame(ReadWorkingPicture(TAVRIK_PREPARE, dir_.File("drawn.bmp"), 1), drawn);

    EXPECT_THROW_MSG(
        ReadWorkingPicture(TAVRIK_PREPARE, dir_.File("drawn.bmp"), 2), Exception,
        "Cannot read the picture \"" + dir_.File("drawn.bmp") + "\": it holds 1 frame, and there is no frame 2.");
    // These 8 bytes are the PNG signature alone: enough to be recognised as PNG, with no header or
    // pixels after it. Only the start of the message is compared, since the reason that follows is
    // not fixed here.
    dir_.Write("cut.png", "\x89PNG\r\n\x1a\n");
    try {
        ReadWorkingPicture(TAVRIK_PREPARE, dir_.File("cut.png"), 1);
        ADD_FAILURE() << "a cut-off picture was read";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().starts_with("Cannot read the picture \"" + dir_.File("cut.png") + "\": "))
            << error.Message();
    }
}

}  // namespace
}  // namespace tavrik
