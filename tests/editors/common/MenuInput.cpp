// Menu clicks, key presses and typed file names on the real widgets.
#include "editors/common/MenuInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Texts are compared exactly, with any "&" included; the first action that matches is returned.
QAction* Find(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

bool PickFromMenu(QMenuBar* bar, const QString& menu, const QString& item)
{
    QAction* title = Find(bar->actions(), menu);
    if (!title || !title->menu())
        return false;
    QMenu* popup = title->menu();
    // Clicking the title opens the popup; processEvents lets it show before its visibility and
    // items are checked.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QApplication::processEvents();
    QAction* action = Find(popup->actions(), item);
    if (!popup->isVisible() || !action || !action->isEnabled()) {
        // The popup is closed before returning false, so no open menu is left behind for the next
        // input.
        popup->close();
        return false;
    }
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
    QApplication::processEvents();
    return true;
}

void PressKeys(QWidget* window, const QKeySequence& keys)
{
    QApplication::setActiveWindow(window);
    // The key event goes to the focus widget when there is one, else to the window itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // Only the first key combination of the sequence is pressed.
    const QKeyCombination key = keys[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
}

void TypeFileName(QDialog& dialog, const QString& name)
{
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        ADD_FAILURE() << "no file name box";
        return;
    }
    // As a user types: in the active window, with the focus in the box (Qt's dialog treats such a box apart).
    dialog.activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    // Waits up to 5000 ms for the focus; on timeout the failure is recorded but the name is still
    // typed.
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 5000))
        ADD_FAILURE() << "the file name box did not get the focus";
    edit->clear();
    for (const QChar ch : name) {
        // Each character travels as event text with Key_unknown, so characters outside ASCII
        // arrive as typed.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(edit, Qt::Key_Return);
}
