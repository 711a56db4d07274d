#include "gui/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace tavrik {

namespace {

// The bar's own style as the application's, but for the mnemonics, shown only
// while they can be used, and for the item selected by the keyboard, drawn as
// a pressed one: the only look every style gives a highlighted bar item.
class MenuBarLook : public QProxyStyle {
public:
    explicit MenuBarLook(const MenuKeys& keys)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), keys_(keys) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_UnderlineShortcut) return keys_.CueShown() ? 1 : 0;
        // Styles that walk the bar on Alt would do it beside MenuKeys.
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && keys_.Selected() != nullptr &&
            item->text == keys_.Selected()->text()) {
            QStyleOptionMenuItem selected = *item;
            selected.state |= State_Selected | State_Sunken | State_HasFocus;
            QProxyStyle::drawControl(element, &selected, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    const MenuKeys& keys_;
};

bool CanRun(const QAction* action) { return action->isVisible() && action->isEnabled() && !action->isSeparator(); }

}  // namespace

MenuKeys::MenuKeys(QMenuBar* bar) : QObject(bar), bar_(bar), window_(bar->window()) {
    auto* look = new MenuBarLook(*this);
    look->setParent(this);
    bar_->setStyle(look);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window_);
    f10->setAutoRepeat(false);
    connect(f10, &QShortcut::activated, this, &MenuKeys::Select);
    // Alt reaches whichever widget has the focus, and then its parents.
    qApp->installEventFilter(this);
}

void MenuKeys::Select() {
    QAction* first = nullptr;
    for (QAction* action : bar_->actions())
        if (CanRun(action)) {
            first = action;
            break;
        }
    if (selected_ != nullptr || first == nullptr || !bar_->isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    focusBefore_ = focus != nullptr && focus->window() == window_ ? focus : nullptr;
    selected_ = first;
    bar_->setFocus(Qt::MenuBarFocusReason);
    bar_->update();
}

void MenuKeys::Leave() {
    if (selected_ == nullptr) return;
    selected_ = nullptr;
    // Unless the user has put the focus elsewhere, it goes back; a bar left
    // with the focus would take letters as the start of a menu search.
    if (window_->focusWidget() == bar_) {
        if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
            focusBefore_->setFocus(Qt::MenuBarFocusReason);
        else
            bar_->clearFocus();
    }
    focusBefore_ = nullptr;
    bar_->update();
}

bool MenuKeys::SelectedKey(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();  // no shortcut of the window runs while the bar has the keys
        return true;
    case QEvent::KeyRelease: return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        QAction* run = nullptr;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: run = selected_; break;
        case Qt::Key_Escape:
        case Qt::Key_F10: Leave(); return true;
        case Qt::Key_Alt:
            Leave();
            ShowCue(true);
            return true;
        default:
            for (QAction* action : bar_->actions())
                if (CanRun(action) && QKeySequence::mnemonic(action->text())[0].key() == key->key()) {
                    run = action;
                    break;
                }
        }
        if (run != nullptr) {
            Leave();
            run->trigger();
        }
        return true;
    }
    case QEvent::FocusOut: Leave(); return false;
    default: return false;
    }
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (selected_ != nullptr && watched == bar_ && SelectedKey(event)) return true;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (OfWindow(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
            // Alt alone shows the cue; Alt with Ctrl or Shift is another chord.
            if (key->key() == Qt::Key_Alt)
                ShowCue(event->type() == QEvent::KeyPress && others == Qt::NoModifier);
            else if (!key->modifiers().testFlag(Qt::AltModifier))
                ShowCue(false);
        }
        break;
    case QEvent::WindowDeactivate:
        // Alt may be let go in another window, Alt+Tab's among them.
        if (watched == window_) {
            ShowCue(false);
            Leave();
        }
        break;
    default: break;
    }
    return false;
}

void MenuKeys::ShowCue(bool shown) {
    if (cue_ == shown) return;
    cue_ = shown;
    bar_->update();
}

bool MenuKeys::OfWindow(QObject* watched) const {
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_;
}

}  // namespace tavrik
