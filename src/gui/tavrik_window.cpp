#include "gui/tavrik_window.h"

#include <qdrawutil.h>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "gui/file_chooser.h"
#include "gui/menu_keys.h"
#include "gui/message_box.h"
#include "gui/native_path.h"
#include "gui/picture_view.h"
#include "gui/text_warning.h"
#include "prepare_window/picture_reading.h"
#include "prepare_window/prepare_window.h"
#include "preview/bitmap_fit.h"
#include "text/text_warnings.h"
#include "toolkit/bmp.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {

// Designed in pixels at 96 dpi; Qt's pixels are device independent, so the
// toolkit scales all of it on screens of another density.
constexpr QPoint kWindowPosition(239, 99);
constexpr QSize kOuterSize(404, 450);  // title bar, border and menu included
constexpr QSize kClientSize(388, 391);
constexpr QRect kSpeed2(272, 328, 89, 25);
constexpr QRect kLabel1(200, 336, 3, 13);
constexpr QRect kImage1(24, 8, 336, 192);
constexpr QRect kBevel1(24, 8, 337, 193);
constexpr QRect kLabel2(24, 376, 100, 13);
constexpr QRect kLabel3(128, 376, 5, 13);
constexpr QRect kRichEdit1(24, 8, 337, 193);
constexpr QRect kButton1(24, 328, 75, 25);
constexpr QRect kRichEdit2(8, 216, 369, 105);

// "MS Sans Serif" is rarely installed here; Liberation Sans has the metrics of
// the Windows sans faces, so the labels keep their designed widths.
QFont SansFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont PaneFont() {
    QFont font;
    font.setFamilies({"Courier New", "Liberation Mono"});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    return font;
}

QString FromModel(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char kTitle[] = "Tavrik";
const char kBitmapExt[] = ".bmp";
const char kTextExt[] = ".txt";

// A pane takes neither a tab nor a character typed with Alt. Qt gives it the
// Tab key when no other control takes the focus; Alt is for the menu. AltGr,
// which types characters on many keyboards, comes as Ctrl+Alt on some systems.
class Pane : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers held = event->modifiers();
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        const bool alt =
            held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier) && !event->text().isEmpty();
        if (tab || alt) return;
        QPlainTextEdit::keyPressEvent(event);
    }
};

// The lowered box frame around the picture, and nothing else: a style sheet
// that gives every widget a background would otherwise paint it over the
// picture it frames.
class Bevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    bool event(QEvent* event) override {
        const bool done = QFrame::event(event);
        // The style sheet's style sets these as it polishes the widget.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
            setAttribute(Qt::WA_StyledBackground, false);
            setAutoFillBackground(false);
        }
        return done;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), frameShadow() == QFrame::Sunken, lineWidth());
    }
};

QPlainTextEdit* CreatePane(QWidget* parent, const char* name, const QRect& place) {
    auto* pane = new Pane(parent);
    pane->setObjectName(name);
    pane->setGeometry(place);
    pane->setFont(PaneFont());
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane->setTabChangesFocus(true);
    return pane;
}

QLabel* CreateLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(font);
    return label;
}

// Labels size themselves to their text; an empty one keeps its designed width.
void ShowLabel(QLabel* widget, const TLabel& label, const QRect& place) {
    widget->setText(FromModel(label.Caption));
    const int width = label.Caption.empty() ? place.width() : widget->fontMetrics().horizontalAdvance(widget->text());
    widget->setGeometry(place.x(), place.y(), width, place.height());
    widget->setEnabled(label.Enabled);
    widget->setVisible(label.Visible);
}

// The caption's first letter as the mnemonic, a marker that the form's caption
// does not hold.
QString WithMnemonic(QString caption) {
    caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return caption.isEmpty() ? caption : u'&' + caption;
}

// A name as it reads in the title: the bytes as the file system spells them,
// control characters and the backslash escaped as tavrik-cli escapes them.
QString Readable(const std::string& bytes) {
    QString readable;
    for (const QChar c : QFile::decodeName(QByteArray::fromStdString(bytes))) {
        if (c == u'\\')
            readable += u"\\\\";
        else if (c == u'\t')
            readable += u"\\t";
        else if (c == u'\n')
            readable += u"\\n";
        else if (c == u'\r')
            readable += u"\\r";
        else if (c.category() == QChar::Other_Control)
            readable += QString::asprintf(c.unicode() < 0x80 ? "\\x%02X" : "\\u%04X", c.unicode());
        else
            readable += c;
    }
    return readable;
}

// Whether Open takes a file of this name, its extension compared as the form does.
bool OpenTakes(const std::string& path) {
    const std::string ext = ExtractFileExt(path);
    return ext == kBitmapExt || ext == kTextExt;
}

// Whether the form's filter, "*.bmp;*.txt" in any case as the dialog matches it, shows the file.
bool FormsFilterShows(const std::string& path) {
    const QString ext = QString::fromStdString(ExtractFileExt(path)).toLower();
    return ext == kBitmapExt || ext == kTextExt;
}

// The one file a drag brings when the window takes it: a regular local file
// that Open takes, or a picture to prepare.
std::optional<std::string> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const std::string path = NativePath(urls.front().toLocalFile());
    std::error_code error;
    if ((!OpenTakes(path) && !NamesPicture(path)) || !std::filesystem::is_regular_file(path, error)) return {};
    return path;
}

template <typename Button>
void ShowButton(Button* widget, const std::string& caption, const TControl& control) {
    widget->setText(FromModel(caption));
    widget->setEnabled(control.Enabled);
    widget->setVisible(control.Visible);
}

}  // namespace

TavrikWindow::TavrikWindow(const TApplication& application, bool nativeDialog)
    : application_(application), nativeDialog_(nativeDialog) {
    ReportError = [this](const ErrorBox& box) { ShowErrorBox(box, this); };
    ReportWarning = [this](const ErrorBox& box) { ShowWarningBox(box, this); };
    ReportBusy = [this](const ErrorBox& box) { ShowBusyBox(box, this); };
    ReadPicture = [](const std::string& picture, int frame, BackgroundTone background) {
        return ReadWorkingPicture(FoundPrepareProgram(), picture, frame, background);
    };
    form_.OpenDialog1.Chooser = [this](const TOpenDialog& dialog) {
        if (given_) {
            answered_ = std::exchange(given_, std::nullopt);
            return answered_;
        }
        // The form's filter first, as it words it; then the pictures to prepare.
        TOpenDialog offered = dialog;
        if (!offered.Filter.empty()) offered.Filter += "|" + PictureFilter();
        answered_ = ChooseFile(offered, this, nativeDialog_);
        // A picture is prepared first; Open takes the bitmap made of it. A name
        // the form's own filter shows (".BMP" too) is the form's to take or leave.
        if (answered_ && !FormsFilterShows(*answered_) && NamesPicture(*answered_)) {
            picked_ = std::exchange(answered_, std::nullopt);
            return std::optional<std::string>();
        }
        return answered_;
    };
    CreateControls();
    Run(&TTavrik::FormCreate);
}

TavrikWindow::~TavrikWindow() = default;

void TavrikWindow::CreateControls() {
    setObjectName("Tavrik");
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    setWindowIcon(QIcon(":/tavrik.png"));
    setFont(SansFont(11, false));

    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    // Creation order is painting order: the panes and the push button, made
    // last, lie over the labels, the picture, its frame and the speed button.
    speed2_ = new QToolButton(client);
    speed2_->setObjectName("Speed2");
    speed2_->setGeometry(kSpeed2);
    speed2_->setFont(SansFont(11, true));
    speed2_->setAutoRaise(true);
    speed2_->setFocusPolicy(Qt::NoFocus);
    connect(speed2_, &QToolButton::clicked, this, &TavrikWindow::SaveCommand);

    label1_ = CreateLabel(client, "Label1", kLabel1, font());

    image1_ = new PictureView(client);
    image1_->setObjectName("Image1");
    image1_->setGeometry(kImage1);

    bevel1_ = new Bevel(client);
    bevel1_->setObjectName("Bevel1");
    bevel1_->setGeometry(kBevel1);
    bevel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel1_->setLineWidth(1);
    bevel1_->setAttribute(Qt::WA_TransparentForMouseEvents);

    label2_ = CreateLabel(client, "Label2", kLabel2, SansFont(11, true));
    label3_ = CreateLabel(client, "Label3", kLabel3, SansFont(11, true));
    label2_->setBuddy(label3_);  // a screen reader says the size with its label

    richEdit1_ = CreatePane(client, "RichEdit1", kRichEdit1);

    button1_ = new QPushButton(client);
    button1_->setObjectName("Button1");
    button1_->setGeometry(kButton1);
    button1_->setFont(SansFont(13, true));
    QPalette red = button1_->palette();
    red.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    button1_->setPalette(red);  // disabled, it is drawn greyed as any button
    connect(button1_, &QPushButton::clicked, this, &TavrikWindow::AddCommand);
    button1_->installEventFilter(this);

    richEdit2_ = CreatePane(client, "RichEdit2", kRichEdit2);
    // A file dropped on a pane is opened, not written into it as its name.
    richEdit1_->viewport()->installEventFilter(this);
    richEdit2_->viewport()->installEventFilter(this);

    panes_ = {PaneMirror(*richEdit1_, form_.RichEdit1), PaneMirror(*richEdit2_, form_.RichEdit2)};
    richEdit1_->setAccessibleName("Source");
    richEdit1_->setAccessibleDescription("The text opened, or the bit text of the bitmap opened");
    richEdit2_->setAccessibleName("Listing");
    richEdit2_->setAccessibleDescription("The Intel HEX listing SAVE writes");
    image1_->setAccessibleName("Picture");
    image1_->setAccessibleDescription("The bitmap opened, four times as wide and high");

    setTabOrder(richEdit1_, button1_);
    setTabOrder(button1_, richEdit2_);

    open1_ = menuBar()->addAction(QString());
    open1_->setObjectName("open1");
    connect(open1_, &QAction::triggered, this, &TavrikWindow::OpenCommand);
    new MenuKeys(menuBar());  // the bar's, deleted with it

    // Keys beside the designed controls; "Open" itself keeps no shortcut.
    const auto shortcut = [this](QKeyCombination keys, void (TavrikWindow::*command)()) {
        auto* made = new QShortcut(QKeySequence(keys), this);
        made->setAutoRepeat(false);
        connect(made, &QShortcut::activated, this, command);
    };
    shortcut(Qt::CTRL | Qt::Key_O, &TavrikWindow::OpenCommand);
    shortcut(Qt::CTRL | Qt::Key_S, &TavrikWindow::SaveCommand);

    ShowControls();
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    // The frame is known once the window is shown; until then it is taken as designed.
    PlaceOnScreen(kOuterSize.expandedTo(size()));
}

void TavrikWindow::OpenFile(const std::string& path) {
    if (reading_) return SayReading();
    if (!OpenTakes(path)) return PrepareCommand(path);
    given_ = path;
    OpenCommand();
    given_.reset();  // unused when a command was running
}

void TavrikWindow::PrepareCommand(const std::string& picture) {
    if (reading_) return SayReading();
    if (busy_ || !form_.open1.Enabled) return;
    busy_ = true;
    std::optional<std::string> bitmap = PreparedBitmap(picture);
    busy_ = false;
    if (!bitmap) return;
    // Opened as the file would be, which is never written.
    const std::string name = PreparedBitmapName(picture);
    const FileSnapshot made(name, kMaxBmpFileBytes, std::move(*bitmap));
    OpenFile(name);
    // What was prepared is there to be added, by Enter or Space; marked as
    // the keyboard's focus is, in every style.
    if (button1_->isEnabled()) button1_->setFocus(Qt::TabFocusReason);
}

std::optional<std::string> TavrikWindow::PreparedBitmap(const std::string& picture) {
    const FrameReader read = [this, picture](int frame, BackgroundTone background) {
        return ReadPicture(picture, frame, background);
    };
    std::optional<WorkingPicture> working;
    std::optional<ErrorBox> failed;
    {
        // The event loop runs while it is read: the window says why nothing else does.
        reading_ = picture;
        const QString title = windowTitle();
        setWindowTitle(QString(kTitle) + " - reading " + Readable(std::filesystem::path(picture).filename().string()) +
                       "\u2026");
        QApplication::setOverrideCursor(Qt::BusyCursor);
        failed = application_.Dispatch([&] { working = read(1, PrepareChoices{}.Background); });
        QApplication::restoreOverrideCursor();
        setWindowTitle(title);
        reading_.reset();
    }
    if (failed) {
        ReportError(*failed);
        return {};
    }
    PrepareWindow window(application_, picture, std::move(*working), read, this);
    window.ReportError = [&window](const ErrorBox& box) { ShowErrorBox(box, &window); };
    window.ChooseBitmapFile = [this, &window](const std::string& offered) {
        return ChooseBitmapFile(offered, &window, nativeDialog_);
    };
    if (window.exec() != QDialog::Accepted) return {};
    return window.BitmapFile();
}

void TavrikWindow::OpenCommand() {
    if (reading_) return SayReading();
    if (busy_ || !form_.open1.Enabled) return;
    busy_ = true;
    answered_.reset();
    picked_.reset();
    const bool done = Run(&TTavrik::open1Click);
    if (answered_) {
        setWindowTitle(kTitle);  // what it said of a saved listing is old news
        if (done && form_.State.FileExt == kBitmapExt) WarnOfBitmap(form_.OpenDialog1.FileName);
        if (done && form_.State.FileExt == kTextExt) WarnOfText(form_.OpenDialog1.FileName);
    }
    busy_ = false;
    if (const auto picture = std::exchange(picked_, std::nullopt)) PrepareCommand(*picture);
}

void TavrikWindow::SayReading() {
    ReportBusy({application_.Title(), "\"" + *reading_ + "\" is being read: Open and drops wait until it is in."});
}

// One box, the first characters with their places and how many in all, as
// tavrik-cli text lists them; SAVE writes the text as it is all the same.
void TavrikWindow::WarnOfText(const std::string& path) {
    const std::u32string& text = form_.RichEdit1.Text();
    if (LooksLikeNoText(text)) {
        ReportWarning({application_.Title(), "\"" + path + "\": " + std::string(kNoTextWords) + "."});
        return;
    }
    TRichEdit pane = form_.RichEdit1;  // read as SAVE reads it, the form's own left as it is
    const TextWarnings warnings = WarnText(pane, form_.State.CharCode);
    if (!warnings.Unshown.empty()) ReportWarning({application_.Title(), UnshownCharactersWords(path, warnings, text)});
}

void TavrikWindow::AddCommand() {
    if (busy_ || !form_.Button1.Enabled) return;
    busy_ = true;
    setWindowTitle(kTitle);
    Run(&TTavrik::Button1Click);
    busy_ = false;
}

void TavrikWindow::SaveCommand() {
    if (busy_ || !form_.Speed2.Enabled) return;
    busy_ = true;
    const std::string kind = form_.State.FileExt;
    // SAVE disables itself only once its file is written.
    if (Run(&TTavrik::Speed2Click) && !form_.Speed2.Enabled) {
        const std::string& name = kind == kBitmapExt ? form_.ImageListingName : form_.TextListingName;
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        if (!error) setWindowTitle(QString(kTitle) + " - " + Readable(name) + " saved in " + Readable(folder.string()));
    }
    busy_ = false;
}

bool TavrikWindow::Run(void (TTavrik::*handler)()) {
    TakeTyping();
    const auto box = application_.Dispatch([&] { (form_.*handler)(); });
    ShowControls();
    if (box) ReportError(*box);
    return !box;
}

// The words of tavrik-cli image, which refuses such a bitmap and warns of the
// inverted one; the window lists it all the same.
void TavrikWindow::WarnOfBitmap(const std::string& path) {
    std::string words;
    try {
        const BitmapFit fit = FitOfBitmap(path);
        if (!fit.Misreads.empty())
            words = MisreadWords(path, fit.Misreads) + ".";
        else if (fit.ShownInverted)
            words = "\"" + path + "\": " + ShownInvertedWords(path) + ".";
    } catch (const Exception&) {
        return;  // gone since Open read it: the next command will say so
    }
    if (!words.empty()) ReportWarning({application_.Title(), words});
}

void TavrikWindow::PlaceOnScreen(const QSize& outer) {
    const QScreen* screen = QGuiApplication::screenAt(kWindowPosition);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    // At a scale such as 1.5 the window's pixels are rounded to the screen's:
    // one fewer keeps it from a pixel past the edge.
    if (screen != nullptr && screen->devicePixelRatio() != std::floor(screen->devicePixelRatio()))
        available.adjust(0, 0, -1, -1);
    const QPoint place = screen == nullptr ? kWindowPosition : FitOnScreen(kWindowPosition, outer, available);
    if (place != frameGeometry().topLeft()) move(place);
}

void TavrikWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!framed_ && windowHandle() != nullptr) windowHandle()->installEventFilter(this);
}

std::optional<std::string> TavrikWindow::TakeDrag(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    // Copied or linked, never moved: the file manager would remove the file.
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    std::optional<std::string> file;
    // Taken while a picture is read, to say so when it is dropped.
    if ((reading_ || !busy_) && QApplication::activeModalWidget() == nullptr && action != Qt::IgnoreAction)
        file = DroppedFile(event->mimeData());
    if (!file) {
        event->ignore();
        return {};
    }
    event->setDropAction(action);
    event->accept();
    return file;
}

void TavrikWindow::dragEnterEvent(QDragEnterEvent* event) { TakeDrag(event); }

void TavrikWindow::dragMoveEvent(QDragMoveEvent* event) { TakeDrag(event); }

void TavrikWindow::dropEvent(QDropEvent* event) {
    // Opened once the drop is over: a box shown in the middle of it would keep
    // the file manager waiting for its answer.
    if (const auto file = TakeDrag(event)) {
        if (reading_) return SayReading();
        QTimer::singleShot(0, this, [this, path = *file] {
            if (QApplication::activeModalWidget() == nullptr) OpenFile(path);
        });
    }
}

void TavrikWindow::TakeTyping() {
    for (PaneMirror& pane : panes_) pane.TakeTyping();
}

void TavrikWindow::ShowControls() {
    ShowButton(speed2_, form_.Speed2.Caption, form_.Speed2);
    ShowLabel(label1_, form_.Label1, kLabel1);
    image1_->Show(form_.Image1.Picture.Graphic());
    image1_->setVisible(form_.Image1.Visible);
    ShowLabel(label2_, form_.Label2, kLabel2);
    ShowLabel(label3_, form_.Label3, kLabel3);
    ShowButton(button1_, form_.Button1.Caption, form_.Button1);
    open1_->setText(WithMnemonic(FromModel(form_.open1.Caption)));
    open1_->setEnabled(form_.open1.Enabled);
    open1_->setVisible(form_.open1.Visible);

    for (PaneMirror& pane : panes_) pane.Show();
}

bool TavrikWindow::eventFilter(QObject* watched, QEvent* event) {
    // The first time the window is on the screen its frame is known, and the
    // window moves when the frame would stick out of the screen.
    if (watched == windowHandle() && event->type() == QEvent::Expose && !framed_ && windowHandle()->isExposed()) {
        framed_ = true;
        windowHandle()->removeEventFilter(this);
        PlaceOnScreen(frameGeometry().size());
        return false;
    }
    if (watched == richEdit1_->viewport() || watched == richEdit2_->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData() == nullptr || !drop->mimeData()->hasUrls()) return false;  // text, the pane's own
            if (type == QEvent::Drop)
                dropEvent(drop);
            else
                TakeDrag(drop);
            return true;
        }
    }
    // Enter on the focused "ADD" clicks it, as Space does.
    if (watched == button1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat()) button1_->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QPoint FitOnScreen(QPoint designed, QSize outer, const QRect& available) {
    const int x = std::min(designed.x(), available.x() + available.width() - outer.width());
    const int y = std::min(designed.y(), available.y() + available.height() - outer.height());
    return {std::max(x, available.x()), std::max(y, available.y())};
}

}  // namespace tavrik
