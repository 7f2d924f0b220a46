// The "HHmm" time edit.
#include "editors/common/ui/TimeEdit.h"

#include "editors/common/ui/Text.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Both sections of "HHmm" are two characters wide.
constexpr int kSectionWidth = 2;
constexpr int kFieldWidth = 2 * kSectionWidth;

// The "HHmm" digits that keys typed into an empty field give, each key read as the section it lands in reads it:
// a first digit no two-digit value of its section starts with stands for "0" and that digit (9 gives 09), and a
// digit that would make no hour is refused. Returns false at the first key refused.
bool DigitsOfKeys(const QString& keys, QString& digits)
{
    digits.clear();
    for (const QChar key : keys) {
        if (!key.isDigit() || digits.size() >= kFieldWidth)
            return false;
        const int value = key.digitValue();
        switch (digits.size()) {
        case 0: // tens of hours
            if (value > 2)
                digits += QLatin1Char('0');
            break;
        case 1: // units of hours
            if (digits.at(0).digitValue() * 10 + value > 23)
                return false;
            break;
        case 2: // tens of minutes
            if (value > 5)
                digits += QLatin1Char('0');
            break;
        default:
            break;
        }
        digits += QChar(QLatin1Char('0' + value));
    }
    return true;
}
} // namespace

CTimeEdit::CTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HHmm"));
    setTime(QTime(0, 0));
}

bool CTimeEdit::SetHHMM(int value)
{
    const QTime time(value / 100, value % 100);
    if (value < 0 || !time.isValid())
        return false;
    m_bTypingOver = false;
    setTime(time);
    return true;
}

int CTimeEdit::GetHHMM() const
{
    return ReadDecimal(FromQString(text()));
}

void CTimeEdit::keyPressEvent(QKeyEvent* event)
{
    m_bTypingOver = IsTypingOver();
    if (!TypeOver(event)) {
        m_bTypingOver = false;
        QTimeEdit::keyPressEvent(event);
    }
}

void CTimeEdit::focusOutEvent(QFocusEvent* event)
{
    m_bTypingOver = false;
    QTimeEdit::focusOutEvent(event);
}

bool CTimeEdit::IsTypingOver() const
{
    return m_bTypingOver && lineEdit()->text() == m_strShown && lineEdit()->cursorPosition() == m_nShownCursor &&
           !lineEdit()->hasSelectedText();
}

bool CTimeEdit::SelectionSpansBothSections() const
{
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() && edit->selectionStart() < kSectionWidth && edit->selectionEnd() > kSectionWidth;
}

// Typed over a selection of both sections (a double-click or Ctrl+A selects the whole "HHmm"), Qt would type into
// the first section only, its digits read together with the old minutes (2359 with "0010" typed gave 0501). The
// typing starts from an empty field instead: the four digits typed are the time kept, and Backspace takes back the
// last one (with none left, the field stays empty and waits for the first).
bool CTimeEdit::TypeOver(QKeyEvent* event)
{
    const QString text = event->text();
    // Digits come from the keypad too, and with Shift on keyboards that need it for them.
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    const bool digit = plain && text.size() == 1 && text.at(0).isDigit();
    const bool backspace = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier;
    if (!m_bTypingOver) {
        if (!digit || !SelectionSpansBothSections())
            return false;
        m_bTypingOver = true;
        m_strKeys.clear();
    }
    if (!digit && !backspace)
        return false;

    event->accept();
    QString keys = m_strKeys;
    if (backspace)
        keys.chop(1);
    else
        keys += text;
    QString digits;
    if (!DigitsOfKeys(keys, digits))
        return true; // refused: the field stays as it is
    m_strKeys = keys;
    ShowTypedDigits(digits);
    m_bTypingOver = digits.size() < kFieldWidth;
    return true;
}

void CTimeEdit::ShowTypedDigits(const QString& digits)
{
    const QString shown = digits.leftJustified(kFieldWidth, QLatin1Char('0'));
    setTime(QTime(shown.left(kSectionWidth).toInt(), shown.mid(kSectionWidth).toInt()));
    lineEdit()->setCursorPosition(static_cast<int>(digits.size()));
    m_strShown = lineEdit()->text();
    m_nShownCursor = lineEdit()->cursorPosition();
}
