#include "prepare_window/prepare_window.h"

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
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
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
constexpr QSize kSourceSize(320, 240);
const char kBitmapExt[] = ".bmp";

QString FromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// A quarter turn as the dots show it: a mirrored picture turns the other way
// before it is mirrored.
int Turned(const PrepareChoices& choices, bool clockwise) {
    const int quarter = clockwise != choices.Mirror ? 90 : 270;
    return (choices.Rotation + quarter) % 360;
}

QSlider* CreateSlider(QWidget* parent, const char* name, int least, int most) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(least, most);
    slider->setPageStep(10);
    return slider;
}

QLabel* CreateBuddy(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

// A value shown beside its slider, wide enough for the widest it takes.
QLabel* CreateValue(QWidget* parent, const char* name, const QString& widest) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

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
    result_->setFocus();
}

PrepareWindow::~PrepareWindow() = default;

std::string PrepareWindow::BitmapFile() const { return PreparedBitmapFile(dots_); }

void PrepareWindow::CreateControls() {
    // Made in the order Tab visits them: the dots first, then the choices as they read.
    source_ = new SourceView(this);
    source_->setObjectName("Picture");
    source_->setFixedSize(kSourceSize);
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
    auto* resultLabel =
        CreateBuddy("Dis&play: drag it or press the arrow keys to move, + and - or the wheel to zoom", result_);

    framing_ = new QButtonGroup(this);
    auto* framingRow = new QHBoxLayout;
    for (const auto& [frame, name, caption] :
         {std::tuple{Framing::Fit, "Fit", "&Fit"}, std::tuple{Framing::Fill, "Fill", "Fi&ll"},
          std::tuple{Framing::Stretch, "Stretch", "&Stretch"}}) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        framing_->addButton(button, static_cast<int>(frame));
        framingRow->addWidget(button);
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
    framingRow->addSpacing(16);
    framingRow->addWidget(CreateBuddy("&Zoom", zoom_));
    framingRow->addWidget(zoom_);
    framingRow->addStretch();

    auto* turnRow = new QHBoxLayout;
    for (const auto& [clockwise, name, caption] :
         {std::tuple{false, "RotateLeft", "Rotate l&eft"}, std::tuple{true, "RotateRight", "Rotate &right"}}) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);  // Enter is "Use", whatever has the focus
        connect(button, &QPushButton::clicked, this, [this, clockwise = clockwise] {
            Change([&](PrepareChoices& c) { c.Rotation = Turned(c, clockwise); });
        });
        turnRow->addWidget(button);
    }
    mirror_ = new QCheckBox("&Mirror", this);
    mirror_->setObjectName("Mirror");
    connect(mirror_, &QCheckBox::toggled, this, [this](bool on) { Change([&](PrepareChoices& c) { c.Mirror = on; }); });
    thinLines_ = new QCheckBox("&Thin lines", this);
    thinLines_->setObjectName("ThinLines");
    connect(thinLines_, &QCheckBox::toggled, this,
            [this](bool on) { Change([&](PrepareChoices& c) { c.ThinLines = on; }); });
    turnRow->addWidget(mirror_);
    turnRow->addWidget(thinLines_);
    turnRow->addStretch();

    brightness_ = CreateSlider(this, "Brightness", -kMaxTone, kMaxTone);
    brightnessValue_ = CreateValue(this, "BrightnessValue", "-100");
    connect(brightness_, &QSlider::valueChanged, this,
            [this](int value) { Change([&](PrepareChoices& c) { c.Brightness = value; }); });
    contrast_ = CreateSlider(this, "Contrast", -kMaxTone, kMaxTone);
    contrastValue_ = CreateValue(this, "ContrastValue", "-100");
    connect(contrast_, &QSlider::valueChanged, this,
            [this](int value) { Change([&](PrepareChoices& c) { c.Contrast = value; }); });
    threshold_ = CreateSlider(this, "Threshold", 0, 100);
    thresholdValue_ = CreateValue(this, "ThresholdValue", "100 %");
    connect(threshold_, &QSlider::valueChanged, this,
            [this](int value) { Change([&](PrepareChoices& c) { c.Halftone.ThresholdPercent = value; }); });
    dither_ = new QComboBox(this);
    dither_->setObjectName("Dither");
    // In the order of Dither's values.
    dither_->addItems({"None", "Floyd\u2013Steinberg", "Atkinson", "Ordered"});
    connect(dither_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Change([&](PrepareChoices& c) { c.Halftone.Method = static_cast<Dither>(index); }); });
    invert_ = new QCheckBox("&Invert", this);
    invert_->setObjectName("Invert");
    connect(invert_, &QCheckBox::toggled, this,
            [this](bool on) { Change([&](PrepareChoices& c) { c.Halftone.Invert = on; }); });

    auto* tones = new QGridLayout;
    tones->addWidget(CreateBuddy("&Brightness", brightness_), 0, 0);
    tones->addWidget(brightness_, 0, 1);
    tones->addWidget(brightnessValue_, 0, 2);
    tones->addWidget(CreateBuddy("C&ontrast", contrast_), 1, 0);
    tones->addWidget(contrast_, 1, 1);
    tones->addWidget(contrastValue_, 1, 2);
    tones->addWidget(CreateBuddy("T&hreshold", threshold_), 2, 0);
    tones->addWidget(threshold_, 2, 1);
    tones->addWidget(thresholdValue_, 2, 2);
    auto* ditherRow = new QHBoxLayout;
    ditherRow->addWidget(dither_);
    ditherRow->addWidget(invert_);
    ditherRow->addStretch();
    tones->addWidget(CreateBuddy("&Dither", dither_), 3, 0);
    tones->addLayout(ditherRow, 3, 1, 1, 2);

    frame_ = new QSpinBox(this);
    frame_->setObjectName("Frame");
    frame_->setKeyboardTracking(false);  // a frame is read once its number is typed whole
    connect(frame_, &QSpinBox::valueChanged, this, &PrepareWindow::TakeFrame);
    frameLabel_ = CreateBuddy("Fr&ame or page", frame_);
    tones->addWidget(frameLabel_, 4, 0);
    tones->addWidget(frame_, 4, 1, Qt::AlignLeft);
    tones->setColumnStretch(1, 1);

    commandLine_ = new QLineEdit(this);
    commandLine_->setObjectName("CommandLine");
    commandLine_->setReadOnly(true);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(CreateBuddy("Comma&nd line", commandLine_));
    commandRow->addWidget(commandLine_);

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
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* views = new QGridLayout;
    views->addWidget(resultLabel, 0, 1);
    views->addWidget(source_, 1, 0, Qt::AlignTop);
    views->addWidget(result_, 1, 1, Qt::AlignTop);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(views);
    whole->addLayout(framingRow);
    whole->addLayout(turnRow);
    whole->addLayout(tones);
    whole->addLayout(commandRow);
    whole->addWidget(buttons);

    // Enter is "Use" wherever the focus is. A desktop that presses the focused
    // button with Enter (GTK's) would have the buttons, the boxes and the
    // dither's list take it for themselves.
    for (QWidget* child : findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr)
            child->installEventFilter(this);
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

void PrepareWindow::TakeFrame() {
    if (reading_) return;  // taken once the frame being read is in
    reading_ = true;
    for (int wanted = frame_->value(); wanted != choices_.FrameNumber; wanted = frame_->value()) {
        std::optional<WorkingPicture> read;
        if (!Run([&] { read = read_(wanted); })) break;
        working_ = std::move(*read);
        choices_.FrameNumber = wanted;
        source_->Show(working_.Picture);
        ShowChoices();
    }
    reading_ = false;
    ShowChoices();  // a frame that could not be read is not shown as chosen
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
    dots_ = PreparedDots(working_, choices_);
    result_->Show(dots_);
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
    Quietly(dither_, [&](QComboBox* c) { c->setCurrentIndex(static_cast<int>(choices_.Halftone.Method)); });
    Quietly(invert_, [&](QCheckBox* b) { b->setChecked(choices_.Halftone.Invert); });
    Quietly(frame_, [&](QSpinBox* s) {
        s->setRange(1, std::max(working_.Frames, choices_.FrameNumber));
        s->setValue(choices_.FrameNumber);
    });
    frame_->setVisible(working_.Frames > 1);
    frameLabel_->setVisible(working_.Frames > 1);
    commandLine_->setText(FromBytes(PrepareCommandLine(picture_, PreparedBitmapName(picture_), choices_)));
    commandLine_->setCursorPosition(0);  // from its start, "tavrik-cli prepare", when it is too long to show
}

std::string PreparedBitmapName(const std::string& picture) {
    const std::string ext = ExtractFileExt(picture);
    return picture.substr(0, picture.size() - ext.size()) + kBitmapExt;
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
