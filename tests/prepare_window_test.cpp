/*
 * Works a preparation window as a user would, with keys, clicks, drags and the wheel, then checks
 * that its choices, dots, drawn result and command line agree. The fixture opens the window on a
 * made-up picture, answers for the reader, the error box and the file dialog, and records what the
 * window asks of them. ExpectShows works out the expected result anew, so a test has only to name
 * the picture the window should hold. Several tables open a new window for each row, while the
 * records go on growing. The plain tests at the end check helpers for names, sizes and places.
 */
#include "prepare_window/prepare_window.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "command/prepare_choices.h"
#include "picture/prepared_bitmap.h"
#include "prepare_window/dot_view.h"
#include "prepare_window/source_view.h"
#include "preview/dot_raster.h"
#include "support/temp_dir.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// 200 x 100, wider than the display, so that each framing gives other dots: a
// gradient from black on the left to white on the right, which every tone and
// halftone choice moves, and in its light right half thin dark lines, which
// only thin lines keep. `shade` darkens all of it, to tell frames apart.
WorkingPicture TestPicture(int frames = 1, int shade = 0) {
    WorkingPicture working;
    working.Frames = frames;
    GreyPicture& picture = working.Picture;
    picture = {200, 100, std::vector<std::uint8_t>(std::size_t{200} * 100)};
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            // The lines stand at x = 105, 112 and so on to 196, one pixel wide and in the upper
            // half only, so the lower half keeps the bare gradient at the same x.
            const bool line = x >= 100 && y < 50 && x % 7 == 0;
            // The product comes before the division, as x / 199 alone would be 0 for each x but
            // the last. With a shade of 60, x = 100 gives 128 - 60 = 68, and x = 40 gives 51 - 60,
            // which is held at 0 so that the cast to a byte does not wrap round to a light grey.
            const int grey = line ? 0 : std::max(0, x * 255 / 199 - shade);
            picture.Pixels[static_cast<std::size_t>(y) * 200 + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(grey);
        }
    return working;
}

std::string Text(const QString& s) { return s.toStdString(); }

constexpr const char* kPicture = "/pictures/photo.png";

// A preparation window on the offscreen screen, its boxes and file dialog
// recorded; frame 3 of its picture cannot be read, and on black it is darker.
class Prepare : public ::testing::Test {
protected:
    Prepare() { Open(TestPicture()); }

    // Opens a window in place of the last one and waits until it is exposed and active, since keys
    // need a widget with the focus. The new window is built before the assignment destroys the old
    // one. The records and chosen_ are not reset here, so what they hold spans the windows of a
    // test.
    void Open(WorkingPicture working, const std::string& picture = kPicture) {
        // Copied before the move below, as picture_ is what ExpectShows is given for a picture
        // that has not been read again.
        picture_ = working;
        window_ = std::make_unique<PrepareWindow>(
            app_, picture, std::move(working),
            [this](int frame, BackgroundTone background) { return Read(frame, background); });
        window_->ReportError = [this](const ErrorBox& box) { boxes_.push_back(box); };
        window_->ChooseBitmapFile = [this](const std::string& offered) {
            offered_.push_back(offered);
            return chosen_;
        };
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // The window's reader. It looks up the label through window_, so it works only after Open has
    // assigned the new window, not from the window's constructor. The records are written before
    // frame 3 throws, so a failed read is counted too.
    WorkingPicture Read(int frame, BackgroundTone background) {
        asked_.push_back(frame);
        // What the window shows while it waits.
        auto* line = window_->findChild<QLabel*>("Reading");
        reading_.push_back(line != nullptr && line->isVisible() ? Text(line->text()) : "(no line)");
        const QCursor* cursor = QApplication::overrideCursor();
        cursors_.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
        if (frame == 3) throw Exception("Cannot read the picture \"/pictures/photo.png\": frame 3 is damaged");
        // Frame and background together give a shade no other pair has: frame 1 is 60 on white and
        // 90 on black, frame 2 is 120 and 150. The picture a window opens with has shade 0 in
        // these tests, so even frame 1 on white shows whether it was read again.
        return TestPicture(3, 60 * frame + (background == BackgroundTone::Black ? 30 : 0));
    }

    template <typename T>
    T* Find(const char* name) {
        T* widget = window_->findChild<T*>(name);
        // EXPECT and not ASSERT, as gtest's ASSERT macros return without a value and this function
        // has to return one. The caller still gets the null pointer.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    DotView* Result() { return Find<DotView>("Result"); }
    std::string CommandLine() { return Text(Find<QLineEdit>("CommandLine")->text()); }
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    void Press(const char* name, Qt::Key key) { QTest::keyClick(Find<QWidget>(name), key); }
    // Keys as the user presses them: to the widget with the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, held);
    }

    // The dots, the result as drawn and the command line, as `choices` give
    // them, the method picked shown by its options.
    void ExpectShows(const WorkingPicture& picture, const PrepareChoices& choices) {
        EXPECT_EQ(window_->Dots(), PreparedDots(picture, choices));
        DotView drawn;
        drawn.Show(PreparedDots(picture, choices));
        EXPECT_EQ(Result()->Image(), drawn.Image());
        // Both file names are fixed, so this holds only for a window opened on kPicture.
        // WithMethodShown makes the method explicit: default choices yield no options, yet the
        // line ends in "--dither atkinson" for the test gradient.
        EXPECT_EQ(CommandLine(),
                  PrepareCommandLine(kPicture, "/pictures/photo.bmp", WithMethodShown(picture, choices)));
    }

    // Declared ahead of window_, so it is built before the window that is given it and destroyed
    // after it.
    TApplication app_{"/usr/bin/tavrik"};
    WorkingPicture picture_;
    std::unique_ptr<PrepareWindow> window_;
    std::vector<ErrorBox> boxes_;
    std::vector<int> asked_;
    std::vector<std::string> reading_;
    std::vector<Qt::CursorShape> cursors_;
    std::vector<std::string> offered_;
    std::optional<std::string> chosen_;
};

TEST_F(Prepare, StartsAtPreparesDefaultsTitledWithThePicturesName) {
    EXPECT_EQ(Text(window_->windowTitle()), "Prepare photo.png");
    EXPECT_TRUE(PrepareOptions(window_->Choices()).empty());
    ExpectShows(picture_, {});
    // A gradient is no drawing: it is dithered, and the command line says how.
    EXPECT_EQ(CommandLine(), "tavrik-cli prepare /pictures/photo.png -o /pictures/photo.bmp --dither atkinson");
    EXPECT_EQ(Text(Find<QComboBox>("Dither")->currentText()), "Automatic: Atkinson");
    EXPECT_FALSE(Find<QCheckBox>("KeepTones")->isChecked());
    EXPECT_EQ(Text(Find<QComboBox>("Background")->currentText()), "White");
    EXPECT_TRUE(Find<QLineEdit>("CommandLine")->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), Result());
    EXPECT_TRUE(Find<QRadioButton>("Fit")->isChecked());
    EXPECT_EQ(Text(Find<QLabel>("ThresholdValue")->text()), "50 %");
    EXPECT_FALSE(Find<QSpinBox>("Frame")->isVisible()) << "a picture of one frame";
    EXPECT_TRUE(Find<QPushButton>("Use")->isDefault());
    EXPECT_EQ(window_->BitmapFile(), PreparedBitmapFile(PreparedDots(picture_, {})));
}

TEST_F(Prepare, EachControlChangesTheChoicesTheDotsAndTheCommandLine) {
    // One row for each step: `before` brings the window to a starting state, `use` works the
    // control, and `options` is the whole list expected afterwards, with what `before` has set
    // included.
    const struct {
        const char* control;
        // The steps find their widgets when they are called, not when the table is built, since
        // each row runs on a window opened after that.
        std::function<void()> use;
        std::vector<std::string> options;
        const char* value = nullptr;  // the label beside a slider
        const char* shown = nullptr;  // and what it says
        // An empty std::function would throw when called, so rows without a setup get one that
        // does nothing.
        std::function<void()> before = [] {};
    } rows[] = {
        {"Fill", [&] { Click("Fill"); }, {"--fill"}},
        {"Stretch", [&] { Click("Stretch"); }, {"--stretch"}},
        {"Zoom", [&] { Press("Zoom", Qt::Key_Up); }, {"--zoom", "110"}},
        {"RotateRight", [&] { Click("RotateRight"); }, {"--rotate", "90"}},
        {"RotateLeft", [&] { Click("RotateLeft"); }, {"--rotate", "270"}},
        {"Mirror", [&] { Click("Mirror"); }, {"--mirror"}},
        {"Brightness", [&] { Press("Brightness", Qt::Key_PageUp); }, {"--brightness", "10"}, "BrightnessValue", "10"},
        // Contrast turns about mid grey, where the threshold lies until it is moved.
        {"Contrast",
         [&] { Press("Contrast", Qt::Key_PageDown); },
         {"--contrast", "-10", "--threshold", "40", "--dither", "atkinson"},
         "ContrastValue",
         "-10",
         [&] { Press("Threshold", Qt::Key_PageDown); }},
        {"ThinLines", [&] { Click("ThinLines"); }, {"--thin-lines"}},
        {"KeepTones", [&] { Click("KeepTones"); }, {"--keep-tones"}},
        // The threshold moves for the method picked, which it keeps.
        {"Threshold",
         [&] { Press("Threshold", Qt::Key_PageDown); },
         {"--threshold", "40", "--dither", "atkinson"},
         "ThresholdValue",
         "40 %"},
        {"Dither to none", [&] { Press("Dither", Qt::Key_Down); }, {"--threshold", "50"}},
        // Automatic again: the threshold back at its default, as no option gives it.
        {"Dither back to automatic",
         [&] { Press("Dither", Qt::Key_Home); },
         {},
         nullptr,
         nullptr,
         [&] { Press("Dither", Qt::Key_Down), Press("Threshold", Qt::Key_PageUp); }},
        {"Invert", [&] { Click("Invert"); }, {"--invert"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        Open(TestPicture());
        row.before();
        // Taken after `before`, so the difference below comes from the control alone: in the
        // contrast row the threshold is already at 40, and only the step from contrast 0 to -10
        // counts.
        const DotBits before = window_->Dots();
        row.use();
        EXPECT_EQ(PrepareOptions(window_->Choices()), row.options);
        EXPECT_NE(window_->Dots(), before);
        ExpectShows(picture_, window_->Choices());
        // asked_ is not cleared between rows, so this covers the rows run so far as well. Only the
        // frame and the background, which are not in the table, go back to the reader.
        EXPECT_TRUE(asked_.empty()) << "nothing read again";
        if (row.value != nullptr) {
            EXPECT_EQ(Text(Find<QLabel>(row.value)->text()), row.shown);
        }
    }
}

TEST_F(Prepare, TheDotsMoveByKeysAndDragsAndZoomByKeysAndTheWheel) {
    // Each row opens a window of its own.
    const auto wheel = [&](int eighths) {
        // Qt gives the wheel's angle in eighths of a degree, so a usual notch of 15 degrees is
        // 120.
        QWheelEvent turned(QPointF(50, 50), Result()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, eighths),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Result(), &turned);
    };
    // Wheel turns shorter than a notch have to add up: 120 steps the zoom from 100 to 110, and the
    // two turns of 60 make one step more, to 120.
    const struct {
        const char* name;
        std::function<void()> use;
        std::vector<std::string> options;
    } rows[] = {
        {"right and down",
         [&] { Press(Qt::Key_Right), Press(Qt::Key_Down), Press(Qt::Key_Down); },
         {"--offset-x", "1", "--offset-y", "2"}},
        {"left and up", [&] { Press(Qt::Key_Left), Press(Qt::Key_Up); }, {"--offset-x", "-1", "--offset-y", "-1"}},
        {"+ and =", [&] { Press(Qt::Key_Plus), Press(Qt::Key_Equal); }, {"--zoom", "120"}},
        {"-", [&] { Press(Qt::Key_Minus); }, {"--zoom", "90"}},
        {"- to the least",
         [&] {
             // From 100 in steps of 10, nine presses reach 10; the last three have to leave it
             // there.
             for (int i = 0; i < 12; ++i) Press(Qt::Key_Minus);
         },
         {"--zoom", "10"}},
        {"a notch of the wheel, and two halves", [&] { wheel(120), wheel(60), wheel(60); }, {"--zoom", "120"}},
        {"a notch back", [&] { wheel(-120); }, {"--zoom", "90"}},
        {"a drag of 3 dots right and 2 up",
         [&] {
             // A dot is as many pixels as the window's size gives it.
             const int pitch = Result()->Pitch();
             QTest::mousePress(Result(), Qt::LeftButton, {}, QPoint(100, 100));
             // The first move goes one pixel beyond a whole dot, to check that the rest is not
             // lost. With a pitch of 8 it ends 9 pixels to the right; if one dot were counted and
             // the odd pixel dropped, the 15 pixels left to 24 would give one dot more, and the
             // offset would be 2, not 3.
             QTest::mouseMove(Result(), QPoint(100 + pitch + 1, 100 - pitch - 1));
             QTest::mouseMove(Result(), QPoint(100 + 3 * pitch, 100 - 2 * pitch));
             QTest::mouseRelease(Result(), Qt::LeftButton, {}, QPoint(100 + 3 * pitch, 100 - 2 * pitch));
         },
         {"--offset-x", "3", "--offset-y", "-2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(TestPicture());
        ASSERT_EQ(QApplication::focusWidget(), Result());
        row.use();
        EXPECT_EQ(PrepareOptions(window_->Choices()), row.options);
        ExpectShows(picture_, window_->Choices());
    }
    Press(Qt::Key_Plus);
    EXPECT_EQ(Find<QSpinBox>("Zoom")->value(), 110) << "the zoom shown follows";
}

TEST_F(Prepare, EnterUsesWhateverHasTheFocusAndEscapeCloses) {
    // Qt dialogs let a focused auto-default push button take Enter from the default one. The rows
    // on buttons check that this does not happen: Enter has to accept the dialog without turning,
    // mirroring or saving anything.
    const struct {
        const char* name;
        const char* focus;
        Qt::Key key;
        int result;
    } rows[] = {
        {"Enter on the dots", "Result", Qt::Key_Return, QDialog::Accepted},
        {"Enter on a rotate button", "RotateLeft", Qt::Key_Return, QDialog::Accepted},
        {"Enter on the dither", "Dither", Qt::Key_Enter, QDialog::Accepted},
        {"Enter on the zoom", "Zoom", Qt::Key_Return, QDialog::Accepted},
        {"Enter on save", "SaveBitmap", Qt::Key_Return, QDialog::Accepted},
        {"Enter on a check box", "Mirror", Qt::Key_Return, QDialog::Accepted},
        {"Enter on the framing", "Stretch", Qt::Key_Enter, QDialog::Accepted},
        {"Escape", "Threshold", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(TestPicture());
        Find<QWidget>(row.focus)->setFocus();
        Press(row.key);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(window_->result(), row.result);
        EXPECT_TRUE(PrepareOptions(window_->Choices()).empty()) << "the key did nothing else";
        EXPECT_TRUE(offered_.empty());
    }
}

TEST_F(Prepare, EveryControlIsReachedByTabAndByItsMnemonic) {
    std::set<std::string> reached;
    // Forty steps for the 19 names looked for leave room for other stops on the way. Fill and
    // Stretch are not among the names, as Tab stops only at the checked button of a radio group,
    // here Fit.
    for (int i = 0; i < 40; ++i) {
        reached.insert(QApplication::focusWidget()->objectName().toStdString());
        Press(Qt::Key_Tab);
    }
    for (const char* name : {"Result", "Fit", "Zoom", "RotateLeft", "RotateRight", "Mirror", "ThinLines", "Brightness",
                             "Contrast", "Threshold", "Dither", "Invert", "KeepTones", "Background", "CommandLine",
                             "SaveBitmap", "Reset", "Use", "Cancel"})
        EXPECT_TRUE(reached.contains(name)) << name;
    const struct {
        Qt::Key key;
        const char* focus;
    } mnemonics[] = {
        {Qt::Key_P, "Result"}, {Qt::Key_F, "Fit"},         {Qt::Key_L, "Fill"},       {Qt::Key_S, "Stretch"},
        {Qt::Key_Z, "Zoom"},   {Qt::Key_B, "Brightness"},  {Qt::Key_O, "Contrast"},   {Qt::Key_H, "Threshold"},
        {Qt::Key_D, "Dither"}, {Qt::Key_N, "CommandLine"}, {Qt::Key_G, "Background"},
    };
    // The focus is checked straight after the key, while a click comes later. Fill and Stretch are
    // pressed here too, which is why the options further down start with Stretch, the later of the
    // two.
    for (const auto& mnemonic : mnemonics) {
        SCOPED_TRACE(mnemonic.focus);
        Press(mnemonic.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), mnemonic.focus);
    }
    Press(Qt::Key_M, Qt::AltModifier);
    Press(Qt::Key_T, Qt::AltModifier);
    Press(Qt::Key_E, Qt::AltModifier);
    // A button's mnemonic clicks it a moment later, as it is seen pressed.
    const std::vector<std::string> clicked{"--stretch", "--rotate", "90", "--mirror", "--thin-lines"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return PrepareOptions(window_->Choices()) == clicked; }, 5000))
        << "Alt+S chose Stretch, then Alt+M, Alt+T and Alt+E (a left turn, mirrored) did as clicked";
}

TEST_F(Prepare, NoTwoControlsShareAMnemonic) {
    Open(TestPicture(3));  // the frame's label shown too
    std::map<QKeySequence, std::string> taken;
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (mnemonic.isEmpty() || !widget->isVisible()) continue;
        const auto [place, fresh] = taken.emplace(mnemonic, Text(text));
        EXPECT_TRUE(fresh) << Text(text) << " and " << place->second << " share " << Text(mnemonic.toString());
    }
    // Without a least count the loop would pass on a window whose mnemonics had all been lost.
    EXPECT_GE(taken.size(), 18u) << "each control of ours has one";
}

TEST_F(Prepare, ChoosesTheFrameOfAPictureOfSeveralReadingItAgain) {
    Open(TestPicture(3));
    auto* frame = Find<QSpinBox>("Frame");
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->maximum(), 3);
    frame->setFocus();
    Press(Qt::Key_Up);
    EXPECT_EQ(asked_, std::vector<int>{2});
    EXPECT_EQ(PrepareOptions(window_->Choices()), (std::vector<std::string>{"--frame", "2"}));
    ExpectShows(TestPicture(3, 120), window_->Choices());
    EXPECT_NE(window_->Dots(), PreparedDots(picture_, {}));
    // Frame 3 cannot be read: the box says so, and frame 2 stays.
    Press(Qt::Key_Up);
    // Putting the box back from 3 to 2 must not read again: that would add another 2 to the list.
    EXPECT_EQ(asked_, (std::vector<int>{2, 3}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "tavrik");
    EXPECT_EQ(boxes_[0].Text, "Cannot read the picture \"/pictures/photo.png\": frame 3 is damaged.");
    EXPECT_EQ(frame->value(), 2);
    EXPECT_EQ(PrepareOptions(window_->Choices()), (std::vector<std::string>{"--frame", "2"}));
    ExpectShows(TestPicture(3, 120), window_->Choices());
}

TEST_F(Prepare, ABlackBackgroundReadsThePictureAgainOnIt) {
    Open(TestPicture(3));
    auto* background = Find<QComboBox>("Background");
    background->setFocus();
    Press(Qt::Key_Down);
    EXPECT_EQ(asked_, std::vector<int>{1});
    EXPECT_EQ(PrepareOptions(window_->Choices()), (std::vector<std::string>{"--background", "black"}));
    // Frame 1 on black is 60 + 30 = 90. Further down frame 2 on black is 120 + 30 = 150, where a
    // background forgotten between reads would give 120.
    ExpectShows(TestPicture(3, 90), window_->Choices());
    // The frame read next is on black too.
    Find<QSpinBox>("Frame")->setFocus();
    Press(Qt::Key_Up);
    EXPECT_EQ(asked_, (std::vector<int>{1, 2}));
    ExpectShows(TestPicture(3, 150), window_->Choices());
    EXPECT_EQ(PrepareOptions(window_->Choices()), (std::vector<std::string>{"--background", "black", "--frame", "2"}));
}

TEST_F(Prepare, SaveBitmapWritesTheBitmapOfTheDotsWhereTheUserChooses) {
    test::TempDir dir;
    // An offset and an inversion come first, so that the saved file has to hold the dots as they
    // are now and not those the window opened with.
    Press(Qt::Key_Right);
    Click("Invert");
    Click("SaveBitmap");  // cancelled
    EXPECT_EQ(offered_, std::vector<std::string>{"/pictures/photo.bmp"});
    EXPECT_EQ(dir.Listing(), "");
    chosen_ = dir.File("new.bmp");
    Click("SaveBitmap");
    EXPECT_EQ(dir.Read("new.bmp"), PreparedBitmapFile(PreparedDots(picture_, window_->Choices())));
    EXPECT_EQ(dir.Read("new.bmp"), window_->BitmapFile());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(window_->isVisible()) << "saving uses nothing";

    // Never over the picture itself, under any name.
    dir.Write("photo.png", "the picture");
    // The link ends in ".bmp" and has another name than the picture, so neither the extension nor
    // a comparison of names can catch it: the two have to be seen to be one file.
    std::filesystem::create_symlink(dir.File("photo.png"), dir.File("link.bmp"));
    Open(TestPicture(), dir.File("photo.png"));
    const struct {
        const char* name;
        std::string chosen;
        std::string message;
    } refused[] = {
        {"another extension", dir.File("new.png"),
         "Cannot save the bitmap as \"" + dir.File("new.png") +
             "\": its name must end in \".bmp\", written in lower case, for Open to take it."},
        {"a folder that is not there", dir.File("gone/new.bmp"), "Cannot create file \"" + dir.File("gone/new.bmp")},
        {"the picture", dir.File("link.bmp"),
         "The output \"" + dir.File("link.bmp") + "\" is the input \"" + dir.File("photo.png") +
             "\" and would be lost: nothing was written; choose another output name."},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        boxes_.clear();
        chosen_ = row.chosen;
        Click("SaveBitmap");
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_TRUE(boxes_[0].Text.starts_with(row.message)) << boxes_[0].Text;
    }
    EXPECT_EQ(dir.Listing(), "link.bmp new.bmp photo.png");
    EXPECT_EQ(dir.Read("photo.png"), "the picture");
}

TEST_F(Prepare, TheViewsTakeWhatRoomTheWindowHasTheDotsAWholeNumberOfPixels) {
    const QSize least = window_->minimumSizeHint();
    const QSize sizes[] = {least, window_->sizeHint(), window_->sizeHint() + QSize(300, 200)};
    std::vector<int> pitches;
    for (const QSize& size : sizes) {
        SCOPED_TRACE(Text(QString("%1 x %2").arg(size.width()).arg(size.height())));
        window_->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(window_->size(), size);
        // Every control whole within the window, none over another's place.
        for (QWidget* child : window_->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->isWindow()) continue;
            const QRect place(child->mapTo(window_.get(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(window_->rect().contains(place)) << Text(child->objectName());
        }
        DotView* dots = Result();
        const int pitch = dots->Pitch();
        pitches.push_back(pitch);
        // One display drawn at the pitch in use and at one pixel more: the first must fit and the
        // second must not, which makes the pitch the largest whole number there is room for.
        const PictureSize drawn = PanelsSize(1, 1, pitch), bigger = PanelsSize(1, 1, pitch + 1);
        EXPECT_EQ(dots->Shown().size(), QSize(static_cast<int>(drawn.Width), static_cast<int>(drawn.Height)));
        EXPECT_TRUE(dots->rect().contains(dots->ShownRect()));
        const QSize room = dots->size().shrunkBy(QMargins() + DotView::kFocusMargin);
        // Both directions share one pitch, so a lack of room in one of them is enough to rule the
        // larger pitch out.
        EXPECT_TRUE(bigger.Width > room.width() || bigger.Height > room.height()) << "the largest that fits";
        // The same dots, at another size.
        EXPECT_EQ(dots->Shown().scaled(dots->Image().size()).size(), dots->Image().size());
    }
    EXPECT_GE(pitches[0], DotView::kLeastPitch);
    EXPECT_EQ(pitches[1], DotView::kPitch) << "as designed where there is room";
    EXPECT_GT(pitches[2], pitches[1]) << "it grows with the window";
}

TEST_F(Prepare, TheFocusIsMarkedBesideTheDotsNeverOverThem) {
    DotView* dots = Result();
    ASSERT_TRUE(dots->hasFocus());
    // Moving the focus to Zoom changes no choice, so the two images differ only by the focus.
    // Equal within ShownRect and unequal as a whole, they can differ only around the dots.
    const QImage focused = dots->grab().toImage();
    Find<QWidget>("Zoom")->setFocus();
    ASSERT_FALSE(dots->hasFocus());
    const QImage unfocused = dots->grab().toImage();
    const QRect inside = dots->ShownRect();
    EXPECT_EQ(focused.copy(inside), unfocused.copy(inside)) << "the dots keep their colours";
    EXPECT_NE(focused, unfocused) << "the focus is marked around them";
}

TEST_F(Prepare, WhileAFrameIsReadTheCursorIsBusyAndALineSaysSo) {
    Open(TestPicture(3));
    // setValue runs the reader before it returns, so Read sees the window in the middle of the
    // wait. Both windows add to the same two records, one entry each.
    Find<QSpinBox>("Frame")->setValue(2);
    Open(TestPicture());
    Find<QComboBox>("Background")->setCurrentIndex(1);
    EXPECT_EQ(reading_,
              (std::vector<std::string>{"Reading frame 2 of photo.png\u2026", "Reading photo.png again\u2026"}));
    EXPECT_EQ(cursors_, (std::vector<Qt::CursorShape>{Qt::BusyCursor, Qt::BusyCursor}));
    EXPECT_FALSE(Find<QLabel>("Reading")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Prepare, EveryControlHasAnAccessibleNameAndRoleAndCancelItsMnemonic) {
    const struct {
        const char* name;
        QAccessible::Role role;
        const char* spoken;
    } rows[] = {
        {"Picture", QAccessible::Client, "Picture"},
        {"Result", QAccessible::Client, "Display"},
        {"Fit", QAccessible::RadioButton, "Fit"},
        {"Zoom", QAccessible::SpinBox, "Zoom"},
        {"RotateLeft", QAccessible::Button, "Rotate left"},
        {"Mirror", QAccessible::CheckBox, "Mirror"},
        {"Brightness", QAccessible::Slider, "Brightness"},
        {"Threshold", QAccessible::Slider, "Threshold"},
        {"KeepTones", QAccessible::CheckBox, "Keep tones"},
        {"CommandLine", QAccessible::EditableText, "Command line"},
        {"Use", QAccessible::Button, "Use"},
        {"Cancel", QAccessible::Button, "Cancel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(Find<QWidget>(row.name));
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), row.role);
        EXPECT_EQ(Text(spoken->text(QAccessible::Name)), row.spoken);
    }
    // Seen whole, however narrow the window.
    auto* line = Find<QLineEdit>("CommandLine");
    EXPECT_EQ(line->toolTip(), line->text());
    // A combo box's name is its value to Qt on Linux; a screen reader takes
    // its label from the relation.
    for (const char* name : {"Background", "Dither", "Zoom", "Threshold"}) {
        SCOPED_TRACE(name);
        bool labelled = false;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(Find<QWidget>(name))->relations(QAccessible::Label))
            labelled = labelled || qobject_cast<QLabel*>(label->object())->buddy() == Find<QWidget>(name);
        EXPECT_TRUE(labelled);
    }
    // A button's mnemonic clicks it as a short press does.
    Press(Qt::Key_C, Qt::AltModifier);
    // The wait is what shows that Cancel was clicked: Rejected is 0, which result() also gives for
    // a dialog not closed yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, 5000));
    EXPECT_EQ(window_->result(), QDialog::Rejected);
}

TEST_F(Prepare, ResetReturnsEveryControlToPreparesDefaultsReadingThePictureAgain) {
    Open(TestPicture(3));
    Press(Qt::Key_Right);
    Click("Fill");
    Click("Mirror");
    Click("Invert");
    Find<QSlider>("Brightness")->setValue(30);
    Find<QComboBox>("Dither")->setCurrentIndex(3);
    Find<QComboBox>("Background")->setCurrentIndex(1);
    Find<QSpinBox>("Frame")->setValue(2);
    ASSERT_EQ(asked_, (std::vector<int>{1, 2}));
    ASSERT_FALSE(PrepareOptions(window_->Choices()).empty());
    Click("Reset");
    EXPECT_EQ(window_->Choices(), PrepareChoices{});
    EXPECT_TRUE(PrepareOptions(window_->Choices()).empty());
    // Frame and background both go back, yet only one read is made. Taking them one after the
    // other would read a mixed state in between, such as frame 2 on white.
    EXPECT_EQ(asked_, (std::vector<int>{1, 2, 1})) << "frame 1 on white, read again";
    // Shade 60 is frame 1 read again on white; the picture the window opened with has shade 0, so
    // the old pixels would not pass.
    ExpectShows(TestPicture(3, 60), PrepareChoices{});
    EXPECT_EQ(Find<QSpinBox>("Frame")->value(), 1);
    EXPECT_EQ(Find<QComboBox>("Background")->currentIndex(), 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Prepare, ThePictureShowsTurnedAsTheDotsTakeItAndFramesWhatLandsOnTheDisplay) {
    auto* picture = Find<SourceView>("Picture");
    const auto within = [](const QRectF& outer, const QRectF& inner) {
        return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
    };
    // Fit shows the whole picture on the display, Fill covers the display with it.
    const QRectF fit = picture->Framed();
    // The picture is 2 : 1 and the display 84 : 48, or 1.75 : 1. Fit therefore frames about 200 x
    // 114.3 picture pixels, taller than the picture, and Fill 175 x 100, which leaves some of the
    // width out.
    EXPECT_TRUE(within(fit, picture->Shown()));
    EXPECT_NEAR(fit.width() / fit.height(), 84.0 / 48.0, 1e-6);
    Click("Fill");
    EXPECT_TRUE(within(picture->Shown(), picture->Framed()));
    EXPECT_FALSE(within(picture->Framed(), picture->Shown()));
    Click("Fit");
    // Twice the zoom frames half as much of it, about the same centre.
    Find<QSpinBox>("Zoom")->setValue(200);
    EXPECT_NEAR(picture->Framed().width(), fit.width() / 2, 1e-6);
    EXPECT_NEAR(picture->Framed().center().x(), fit.center().x(), 1e-6);
    // The picture moved right on the display: the frame lies further left on it.
    const QRectF zoomed = picture->Framed();
    Result()->setFocus();
    Press(Qt::Key_Right);
    EXPECT_LT(picture->Framed().left(), zoomed.left());
    // Turned a quarter, the 200 x 100 picture stands upright beside the dots.
    EXPECT_GT(picture->Shown().width(), picture->Shown().height());
    Click("RotateRight");
    EXPECT_LT(picture->Shown().width(), picture->Shown().height());
}

TEST(NameToShow, IsRelativeToTheCurrentFolderWhereTheFileLiesInIt) {
    const test::TempDir dir;
    const test::ScopedChdir here(dir.Path());
    // None of these files is created, so the answer has to come from the path and the current
    // folder. A relative name is returned as it was given.
    const struct {
        std::string given, shown;
    } rows[] = {
        {dir.File("photo.png"), "photo.png"},
        {dir.File("sub/photo.png"), "sub/photo.png"},
        {"/elsewhere/photo.png", "/elsewhere/photo.png"},
        {"typed/photo.png", "typed/photo.png"},
    };
    for (const auto& row : rows) EXPECT_EQ(NameToShow(row.given), row.shown) << row.given;
}

TEST(SizeOnScreen, KeepsTheWindowWithinTheFreeAreaAndNoSmallerThanItCanBe) {
    const QMargins frame(1, 24, 1, 1);
    // The frame takes 1 + 1 across and 24 + 1 down from the free area: 683 - 2 = 681 and 512 - 25
    // = 487. In the last row the least width, 700, wins over the 681 that are free, so that window
    // is wider than the free area.
    const struct {
        QSize wanted, least;
        QRect available;
        QSize sized;
    } rows[] = {
        {{800, 600}, {400, 300}, {0, 0, 1920, 1080}, {800, 600}},
        {{1230, 787}, {400, 300}, {0, 0, 683, 512}, {681, 487}},
        {{1230, 787}, {700, 300}, {0, 0, 683, 512}, {700, 487}},
    };
    for (const auto& row : rows) EXPECT_EQ(SizeOnScreen(row.wanted, row.least, row.available, frame), row.sized);
}

TEST(PlaceOnScreen, MovesAWindowOnlyAsFarAsItTakesToLieWithinTheFreeArea) {
    const QRect available(0, 20, 1024, 748);
    // The free area ends at x = 1024 and y = 768. The second window would end at 1200 and 900, so
    // it moves to 1024 - 500 = 524 and 768 - 400 = 368. The last is larger than the area and goes
    // to its top left corner, not to the negative 1024 - 2000.
    const struct {
        QRect frame;
        QPoint placed;
    } rows[] = {
        {{100, 100, 500, 400}, {100, 100}},
        {{700, 500, 500, 400}, {524, 368}},
        {{-50, 0, 500, 400}, {0, 20}},
        {{100, 100, 2000, 1000}, {0, 20}},
    };
    for (const auto& row : rows) EXPECT_EQ(PlaceOnScreen(row.frame, available), row.placed);
}

TEST(PreparedBitmapName, IsThePicturesWithTheExtensionBmp) {
    // Only the last extension is replaced, so ".tar" stays, and a dot in a folder's name is not
    // taken for one: "photo" in "/p.d" has none and gets ".bmp" added.
    EXPECT_EQ(PreparedBitmapName("/p/photo.png"), "/p/photo.bmp");
    EXPECT_EQ(PreparedBitmapName("/p/photo.tar.JPG"), "/p/photo.tar.bmp");
    EXPECT_EQ(PreparedBitmapName("/p.d/photo"), "/p.d/photo.bmp");
}

TEST(NamesPicture, TakesTheExtensionsPrepareReadsInAnyCase) {
    for (const char* name :
         {"a.png", "a.JPG", "a.jpeg", "a.gif", "a.webp", "a.tif", "a.TIFF", "a.heic", "a.avif", "a.BMP", "a.bmp"})
        EXPECT_TRUE(NamesPicture(name)) << name;
    for (const char* name : {"a.txt", "a.pdf", "a.svg", "a.hex", "png", "a.png/b", "a."})
        EXPECT_FALSE(NamesPicture(name)) << name;
}

}  // namespace
}  // namespace tavrik
