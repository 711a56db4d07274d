#include "prepare_window/prepare_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <utility>

#include "command/arguments.h"
#include "command/output_among_inputs.h"
#include "command/prepare_choices.h"
#include "command/tavrik_cli_interface.h"
#include "picture/prepared_bitmap.h"
#include "prepare_window/dot_view.h"
#include "prepare_window/source_view.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

constexpr int kZoomStep = 10;  // percent, a wheel's notch or a press of + or -
const char kBitmapExt[] = ".bmp";

QString FromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// A quarter turn as the dots show it: a mirrored picture turns the other way
// before it is mirrored.
int Turned(const PrepareChoices& choices, bool clockwise) {
    const int quarter = clockwise != choices.Mirror ? 90 : 270;
    return (choices.Rotation + quarter) % 360;
}

// The caption as a screen reader says it: without its mnemonic's "&".
QString Spoken(QString caption) {
    caption.remove(QRegularExpression("&(?!&)"));
    return caption;
}

// The label of a control, tied to it: its mnemonic moves the focus there, and
// a screen reader names the control by it.
QLabel* CreateBuddy(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    const QString spoken = Spoken(text);
    buddy->setAccessibleName(spoken.left(spoken.indexOf(u':')));
    return label;
}

// The process's cursor busy while it lives, for a wait the user cannot skip.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Sets a control without its signal, as the choices are shown, not changed.
template <typename Control, typename Set>
void Quietly(Control* control, Set set) {
    const QSignalBlocker quiet(control);
    set(control);
}

}  // namespace

PrepareWindow::PrepareWindow(const TApplication& application, std::string picture, WorkingPicture working,
                             FrameReader read, QWidget* parent)
    : QDialog(parent),
      application_(application),
      picture_(std::move(picture)),
      working_(std::move(working)),
      read_(std::move(read)) {
    setObjectName("Prepare");
    setWindowTitle("Prepare " + QFileInfo(FromBytes(picture_)).fileName());
    CreateControls();
    source_->Show(working_.Picture);
    ShowChoices();
    // As if reached by the keyboard, so that every style marks it.
    result_->setFocus(Qt::TabFocusReason);
}

PrepareWindow::~PrepareWindow() = default;

std::string PrepareWindow::BitmapFile() const { return PreparedBitmapFile(dots_); }

void PrepareWindow::CreateControls() {
    // Made in the order Tab visits them: the dots first, then the choices as they read.
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(CreateViews());
    whole->addLayout(CreateFraming());
    whole->addLayout(CreateTurns());
    whole->addLayout(CreateTones());
    whole->addLayout(CreateCommandLine());
    readingLine_ = new QLabel(this);
    readingLine_->setObjectName("Reading");
    readingLine_->setAccessibleName("Reading");
    readingLine_->hide();
    whole->addWidget(readingLine_);
    whole->addWidget(CreateButtons());

    // Enter is "Use" wherever the focus is. A desktop that presses the focused
    // button with Enter (GTK's) would have the buttons, the boxes and the
    // dither's list take it for themselves.
    for (QWidget* child : findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr)
            child->installEventFilter(this);
}

QLayout* PrepareWindow::CreateViews() {
    source_ = new SourceView(this);
    source_->setObjectName("Picture");
    source_->setAccessibleName("Picture");
    source_->setAccessibleDescription("The picture being prepared, as read");
    result_ = new DotView(this);
    result_->setObjectName("Result");
    result_->Moved = [this](int across, int down) {
        Change([&](PrepareChoices& c) {
            c.OffsetX = std::clamp(c.OffsetX + across, -kMaxOffsetDots, kMaxOffsetDots);
            c.OffsetY = std::clamp(c.OffsetY + down, -kMaxOffsetDots, kMaxOffsetDots);
        });
    };
    result_->Zoomed = [this](int steps) {
        Change([&](PrepareChoices& c) {
            c.ZoomPercent = std::clamp(c.ZoomPercent + steps * kZoomStep, kMinZoomPercent, kMaxZoomPercent);
        });
    };
    auto* views = new QGridLayout;
    // On two lines, so that a narrow screen has room for it: a label that
    // wraps itself would leave the window's least height too small for the views.
    QLabel* display =
        CreateBuddy("Dis&play: drag it or press the arrow keys to move,\n+ and - or the wheel to zoom", result_);
    result_->setAccessibleDescription(Spoken(display->text()).sliced(display->text().indexOf(u':') + 2).simplified());
    views->addWidget(display, 0, 1);
    views->addWidget(source_, 1, 0);
    views->addWidget(result_, 1, 1);
    // The views take what room the window has, each as its size policy asks.
    views->setRowStretch(1, 1);
    return views;
}

QLayout* PrepareWindow::CreateFraming() {
    framing_ = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    for (const auto& [frame, name, caption] :
         {std::tuple{Framing::Fit, "Fit", "&Fit"}, std::tuple{Framing::Fill, "Fill", "Fi&ll"},
          std::tuple{Framing::Stretch, "Stretch", "&Stretch"}}) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        button->setAccessibleName(name);
        framing_->addButton(button, static_cast<int>(frame));
        row->addWidget(button);
    }
    connect(framing_, &QButtonGroup::idClicked, this,
            [this](int id) { Change([&](PrepareChoices& c) { c.Frame = static_cast<Framing>(id); }); });
    zoom_ = new QSpinBox(this);
    zoom_->setObjectName("Zoom");
    zoom_->setRange(kMinZoomPercent, kMaxZoomPercent);
    zoom_->setSingleStep(kZoomStep);
    zoom_->setSuffix(" %");
    zoom_->setKeyboardTracking(false);
    connect(zoom_, &QSpinBox::valueChanged, this,
            [this](int value) { Change([&](PrepareChoices& c) { c.ZoomPercent = value; }); });
    row->addSpacing(16);
    row->addWidget(CreateBuddy("&Zoom", zoom_));
    row->addWidget(zoom_);
    background_ = new QComboBox(this);
    background_->setObjectName("Background");
    // In the order of BackgroundTone's values.
    background_->addItems({"White", "Black"});
    // The picture's transparent parts are laid on it as it is read.
    connect(background_, &QComboBox::currentIndexChanged, this, &PrepareWindow::TakeReading);
    row->addSpacing(16);
    row->addWidget(CreateBuddy("Back&ground", background_));
    row->addWidget(background_);
    row->addStretch();
    return row;
}

QLayout* PrepareWindow::CreateTurns() {
    auto* row = new QHBoxLayout;
    for (const auto& [clockwise, name, caption] :
         {std::tuple{false, "RotateLeft", "Rotate l&eft"}, std::tuple{true, "RotateRight", "Rotate &right"}}) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAccessibleName(Spoken(caption));
        button->setAutoDefault(false);  // Enter is "Use", whatever has the focus
        connect(button, &QPushButton::clicked, this, [this, clockwise = clockwise] {
            Change([&](PrepareChoices& c) { c.Rotation = Turned(c, clockwise); });
        });
        row->addWidget(button);
    }
    mirror_ = CreateCheck("&Mirror", "Mirror", [](PrepareChoices& c, bool on) { c.Mirror = on; });
    thinLines_ = CreateCheck("&Thin lines", "ThinLines", [](PrepareChoices& c, bool on) { c.ThinLines = on; });
    row->addWidget(mirror_);
    row->addWidget(thinLines_);
    row->addStretch();
    // Every letter of it is another control's mnemonic.
    auto* reset = new QPushButton("Reset", this);
    reset->setObjectName("Reset");
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &PrepareWindow::Reset);
    row->addWidget(reset);
    return row;
}

QLayout* PrepareWindow::CreateTones() {
    auto* tones = new QGridLayout;
    const auto slider = [&](int row, const char* caption, const char* name, int least, int most,
                            const std::function<void(PrepareChoices&, int)>& choose) {
        auto* created = new QSlider(Qt::Horizontal, this);
        created->setObjectName(name);
        created->setRange(least, most);
        created->setPageStep(10);
        connect(created, &QSlider::valueChanged, this,
                [this, choose](int value) { Change([&](PrepareChoices& c) { choose(c, value); }); });
        // Beside it its value, wide enough for the widest it takes.
        auto* value = new QLabel(this);
        value->setObjectName(QString(name) + "Value");
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance("-100 %"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tones->addWidget(CreateBuddy(caption, created), row, 0);
        tones->addWidget(created, row, 1);
        tones->addWidget(value, row, 2);
        return std::pair{created, value};
    };
    std::tie(brightness_, brightnessValue_) = slider(0, "&Brightness", "Brightness", -kMaxTone, kMaxTone,
                                                     [](PrepareChoices& c, int value) { c.Brightness = value; });
    std::tie(contrast_, contrastValue_) = slider(1, "C&ontrast", "Contrast", -kMaxTone, kMaxTone,
                                                 [](PrepareChoices& c, int value) { c.Contrast = value; });
    // A threshold chosen is a method chosen: the one picked so far, kept.
    std::tie(threshold_, thresholdValue_) =
        slider(2, "T&hreshold", "Threshold", 0, 100, [this](PrepareChoices& c, int value) {
            c = WithMethodShown(working_, c);
            c.Halftone.ThresholdPercent = value;
        });

    dither_ = new QComboBox(this);
    dither_->setObjectName("Dither");
    // The picked method first, then in the order of Dither's values.
    dither_->addItems({"Automatic", "None", "Floyd\u2013Steinberg", "Atkinson", "Ordered"});
    connect(dither_, &QComboBox::currentIndexChanged, this, [this](int index) {
        Change([&](PrepareChoices& c) {
            c.PickMethod = index == 0;
            if (c.PickMethod)
                c.Halftone.ThresholdPercent = HalftoneOptions{}.ThresholdPercent;
            else
                c.Halftone.Method = static_cast<Dither>(index - 1);
        });
    });
    invert_ = CreateCheck("&Invert", "Invert", [](PrepareChoices& c, bool on) { c.Halftone.Invert = on; });
    keepTones_ = CreateCheck("&Keep tones", "KeepTones", [](PrepareChoices& c, bool on) { c.StretchTones = !on; });
    auto* ditherRow = new QHBoxLayout;
    ditherRow->addWidget(dither_);
    ditherRow->addWidget(invert_);
    ditherRow->addWidget(keepTones_);
    ditherRow->addStretch();
    tones->addWidget(CreateBuddy("&Dither", dither_), 3, 0);
    tones->addLayout(ditherRow, 3, 1, 1, 2);

    frame_ = new QSpinBox(this);
    frame_->setObjectName("Frame");
    frame_->setKeyboardTracking(false);  // a frame is read once its number is typed whole
    connect(frame_, &QSpinBox::valueChanged, this, &PrepareWindow::TakeReading);
    frameLabel_ = CreateBuddy("Fr&ame or page", frame_);
    tones->addWidget(frameLabel_, 4, 0);
    tones->addWidget(frame_, 4, 1, Qt::AlignLeft);
    tones->setColumnStretch(1, 1);
    return tones;
}

QLayout* PrepareWindow::CreateCommandLine() {
    commandLine_ = new QLineEdit(this);
    commandLine_->setObjectName("CommandLine");
    commandLine_->setReadOnly(true);
    // Read-only, it still selects and copies: Ctrl+A, Ctrl+C; the tooltip shows it whole.
    auto* row = new QHBoxLayout;
    row->addWidget(CreateBuddy("Comma&nd line", commandLine_));
    row->addWidget(commandLine_);
    return row;
}

QWidget* PrepareWindow::CreateButtons() {
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton("Sa&ve bitmap\u2026", QDialogButtonBox::ActionRole);
    save->setObjectName("SaveBitmap");
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &PrepareWindow::SaveBitmap);
    use_ = buttons->addButton("&Use", QDialogButtonBox::AcceptRole);
    use_->setObjectName("Use");
    use_->setDefault(true);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("Cancel");
    // Qt's own theme gives the button no mnemonic; "c" is no other control's.
    cancel->setText("&Cancel");
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

QCheckBox* PrepareWindow::CreateCheck(const char* caption, const char* name,
                                      const std::function<void(PrepareChoices&, bool)>& choose) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setAccessibleName(Spoken(caption));
    connect(box, &QCheckBox::toggled, this,
            [this, choose](bool on) { Change([&](PrepareChoices& c) { choose(c, on); }); });
    return box;
}

bool PrepareWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!key->isAutoRepeat()) use_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool PrepareWindow::Run(const std::function<void()>& step) {
    const auto box = application_.Dispatch(step);
    if (box) ReportError(*box);
    return !box;
}

void PrepareWindow::Change(const std::function<void(PrepareChoices&)>& change) {
    change(choices_);
    ShowChoices();
}

void PrepareWindow::TakeReading() {
    if (reading_) return;  // taken once the picture being read is in
    reading_ = true;
    const auto wanted = [this] {
        return std::pair{frame_->value(), static_cast<BackgroundTone>(background_->currentIndex())};
    };
    for (auto want = wanted(); want != std::pair{choices_.FrameNumber, choices_.Background}; want = wanted()) {
        std::optional<WorkingPicture> read;
        const QString name = QFileInfo(FromBytes(picture_)).fileName();
        readingLine_->setText(working_.Frames > 1 ? QString("Reading frame %1 of %2\u2026").arg(want.first).arg(name)
                                                  : QString("Reading %1 again\u2026").arg(name));
        readingLine_->show();
        bool done = false;
        {
            const BusyCursor busy;
            done = Run([&] { read = read_(want.first, want.second); });
        }
        readingLine_->hide();
        if (!done) break;
        working_ = std::move(*read);
        choices_.FrameNumber = want.first;
        choices_.Background = want.second;
        source_->Show(working_.Picture);
        ShowChoices();
    }
    reading_ = false;
    ShowChoices();  // a picture that could not be read is not shown as chosen
}

void PrepareWindow::Reset() {
    const PrepareChoices defaults;
    PrepareChoices reset = defaults;
    // What is read changes once it is read again.
    reset.FrameNumber = choices_.FrameNumber;
    reset.Background = choices_.Background;
    choices_ = reset;
    Quietly(frame_, [&](QSpinBox* s) { s->setValue(defaults.FrameNumber); });
    Quietly(background_, [&](QComboBox* c) { c->setCurrentIndex(static_cast<int>(defaults.Background)); });
    TakeReading();
    ShowChoices();
}

void PrepareWindow::SaveBitmap() {
    const std::optional<std::string> chosen = ChooseBitmapFile(PreparedBitmapName(picture_));
    if (!chosen) return;
    Run([&] {
        // Open and tavrik-cli image take only this extension.
        if (ExtractFileExt(*chosen) != kBitmapExt)
            throw Exception("Cannot save the bitmap as \"" + *chosen +
                            "\": its name must end in \".bmp\", written in lower case, for Open to take it");
        RefuseOutputAmongInputs(*chosen, {picture_});
        ReplaceFile(*chosen, BitmapFile());
    });
}

void PrepareWindow::ShowChoices() {
    // The pick made once: the shown choices give the same dots without it.
    const PrepareChoices shown = WithMethodShown(working_, choices_);
    dots_ = PreparedDots(working_, shown);
    result_->Show(dots_);
    source_->Frame({choices_.Rotation, choices_.Mirror}, FramedPlacement(working_, choices_));
    Quietly(framing_->button(static_cast<int>(choices_.Frame)), [](QAbstractButton* b) { b->setChecked(true); });
    Quietly(zoom_, [&](QSpinBox* s) { s->setValue(choices_.ZoomPercent); });
    Quietly(mirror_, [&](QCheckBox* b) { b->setChecked(choices_.Mirror); });
    Quietly(thinLines_, [&](QCheckBox* b) { b->setChecked(choices_.ThinLines); });
    Quietly(brightness_, [&](QSlider* s) { s->setValue(choices_.Brightness); });
    brightnessValue_->setText(QString::number(choices_.Brightness));
    Quietly(contrast_, [&](QSlider* s) { s->setValue(choices_.Contrast); });
    contrastValue_->setText(QString::number(choices_.Contrast));
    Quietly(threshold_, [&](QSlider* s) { s->setValue(choices_.Halftone.ThresholdPercent); });
    thresholdValue_->setText(QString::number(choices_.Halftone.ThresholdPercent) + " %");
    Quietly(dither_, [&](QComboBox* c) {
        c->setItemText(0, "Automatic: " + c->itemText(static_cast<int>(shown.Halftone.Method) + 1));
        c->setCurrentIndex(choices_.PickMethod ? 0 : static_cast<int>(choices_.Halftone.Method) + 1);
    });
    Quietly(invert_, [&](QCheckBox* b) { b->setChecked(choices_.Halftone.Invert); });
    Quietly(keepTones_, [&](QCheckBox* b) { b->setChecked(!choices_.StretchTones); });
    Quietly(background_, [&](QComboBox* c) { c->setCurrentIndex(static_cast<int>(choices_.Background)); });
    Quietly(frame_, [&](QSpinBox* s) {
        s->setRange(1, std::max(working_.Frames, choices_.FrameNumber));
        s->setValue(choices_.FrameNumber);
    });
    frame_->setVisible(working_.Frames > 1);
    frameLabel_->setVisible(working_.Frames > 1);
    // The method picked is shown by the options that give it.
    const QString line =
        FromBytes(PrepareCommandLine(NameToShow(picture_), NameToShow(PreparedBitmapName(picture_)), shown));
    commandLine_->setText(line);
    commandLine_->setToolTip(line);
    commandLine_->setCursorPosition(0);  // from its start, "tavrik-cli prepare", when it is too long to show
}

void PrepareWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fitted_) return;
    fitted_ = true;
    FitOnScreen();
}

void PrepareWindow::FitOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    // The frame is not known before the window is mapped; its parent's is the
    // window manager's for every window of the program.
    const QWidget* framed = parentWidget() != nullptr ? parentWidget()->window() : this;
    const QRect outer = framed->frameGeometry(), inner = framed->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    QRect available = screen->availableGeometry();
    // At a scale such as 1.5 the window's pixels are rounded to the screen's: one fewer
    // keeps a window of the whole free area from a pixel past its edge.
    const qreal scale = screen->devicePixelRatio();
    if (scale != std::floor(scale)) available.adjust(0, 0, -1, -1);
    const QSize size = SizeOnScreen(sizeHint(), minimumSizeHint(), available, frame);
    if (size != this->size()) resize(size);
    const QRect placed = QRect(pos(), size.grownBy(frame));
    const QPoint at = PlaceOnScreen(placed, available);
    if (at != placed.topLeft()) move(at);
}

std::string PreparedBitmapName(const std::string& picture) {
    const std::string ext = ExtractFileExt(picture);
    return picture.substr(0, picture.size() - ext.size()) + kBitmapExt;
}

std::string PictureFilter() {
    const FileKind& pictures = FindCommand(TavrikCliInterface(), "prepare")->Reads;
    std::string patterns;
    for (const std::string_view ext : pictures.Extensions) {
        if (!patterns.empty()) patterns += ';';
        patterns += "*." + std::string(ext);
    }
    return "Pictures to prepare (" + patterns + ")|" + patterns;
}

std::string NameToShow(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const std::filesystem::path given(path);
    if (error || !given.is_absolute()) return path;
    const std::filesystem::path relative = given.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return path;
    return relative.string();
}

QSize SizeOnScreen(QSize wanted, QSize least, const QRect& available, const QMargins& frame) {
    return wanted.boundedTo(available.size().shrunkBy(frame)).expandedTo(least);
}

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
    const int x = std::min(frame.x(), available.x() + available.width() - frame.width());
    const int y = std::min(frame.y(), available.y() + available.height() - frame.height());
    return {std::max(x, available.x()), std::max(y, available.y())};
}

bool NamesPicture(const std::string& path) {
    const FileKind& pictures = FindCommand(TavrikCliInterface(), "prepare")->Reads;
    std::string ext = ExtractFileExt(path);
    if (ext.empty()) return false;
    ext.erase(0, 1);
    if (pictures.AnyCase)
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(pictures.Extensions.begin(), pictures.Extensions.end(), ext) != pictures.Extensions.end();
}

}  // namespace tavrik
