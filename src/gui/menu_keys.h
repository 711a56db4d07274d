#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;
class QWidget;

namespace tavrik {

// The keys of a desktop's menu bar for a bar of items without menus, whatever
// the style: holding Alt shows the items' mnemonics (Alt with the letter runs
// the item, as Qt's bar does itself), and F10 selects the first item for the
// keyboard. While it is selected the bar takes every key, so that none reaches
// the window: Enter, Space or an item's letter runs the item, Escape or F10
// leaves, and the focus goes back where it was.
class MenuKeys : public QObject {
public:
    explicit MenuKeys(QMenuBar* bar);

    bool CueShown() const { return cue_ || selected_ != nullptr; }
    QAction* Selected() const { return selected_; }

    void Select();
    void Leave();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool SelectedKey(QEvent* event);
    void ShowCue(bool shown);
    bool OfWindow(QObject* watched) const;

    QMenuBar* bar_;
    QWidget* window_;
    bool cue_ = false;
    QAction* selected_ = nullptr;
    QPointer<QWidget> focusBefore_;
};

}  // namespace tavrik
