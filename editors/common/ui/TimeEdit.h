// A time edit that shows hours and minutes as "HHmm" and whose value is that text read as a decimal number.
#pragma once

#include <QString>
#include <QTimeEdit>

class CTimeEdit : public QTimeEdit {
public:
    explicit CTimeEdit(QWidget* parent = nullptr);
    // Shows the time of an HHMM value (hour = value / 100, minute = value % 100); a value that is no time of day
    // leaves the shown time as it was and returns false.
    bool SetHHMM(int value);
    // The shown text as a decimal number: 0930 gives 930.
    int GetHHMM() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsTypingOver() const;
    bool SelectionSpansBothSections() const;
    // Takes one key of a time typed over the whole field; false when the key is not the typing's to take.
    bool TypeOver(QKeyEvent* event);
    // Shows the digits typed so far, the rest of the field zeros, with the cursor after them.
    void ShowTypedDigits(const QString& digits);

    // Set while a digit typed over a selection of both sections is being followed by the rest of the time; the keys
    // typed since, as the user typed them.
    bool m_bTypingOver = false;
    QString m_strKeys;
    // What the field showed after the last typed digit, to tell that nothing else has moved it since.
    QString m_strShown;
    int m_nShownCursor = 0;
};
