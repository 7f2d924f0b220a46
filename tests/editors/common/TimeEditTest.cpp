// Tests of the "HHmm" time edit through the real widget: a whole time typed over the selected field.
#include "editors/common/ui/TimeEdit.h"

#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Select { DoubleClick, CtrlA };

struct TypedCase {
    int old;
    const char* typed; // '\b' is Backspace
    int kept;
};

void Type(CTimeEdit& edit, const char* keys)
{
    for (const char* key = keys; *key != '\0'; ++key) {
        if (*key == '\b')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClick(&edit, *key);
    }
}

void SelectAll(CTimeEdit& edit, Select how)
{
    QLineEdit* field = edit.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    if (how == Select::DoubleClick)
        QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    else
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(field->selectedText(), edit.text());
}

} // namespace

TEST(EditorUiTimeEdit, AWholeTimeTypedOverTheSelectedFieldIsTheTimeKept)
{
    const TypedCase cases[] = {
        {2359, "0010", 10},
        {2359, "0045", 45},
        {45, "2359", 2359},
        {1259, "1800", 1800},
        {1959, "0130", 130},
        {930, "0010", 10},
        {800, "1205", 1205},
        {0, "2359", 2359},
        {2359, "0000", 0},
        {1059, "2000", 2000},
        // Fewer digits: the rest of the field is zeros, never the old minutes.
        {2359, "7", 700},
        {1545, "13", 1300},
        {1259, "183", 1830},
        // A digit its section cannot start with stands for a leading zero; an hour past 23 is refused.
        {2359, "930", 930},
        {1200, "187", 1807},
        {1200, "2501", 2010},
        // Backspace takes back the last digit typed.
        {1545, "12\b3", 1300},
        {2359, "0\b\b1800", 1800}};
    for (Select how : {Select::DoubleClick, Select::CtrlA}) {
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(std::string(how == Select::DoubleClick ? "double-click " : "Ctrl+A ") + std::to_string(c.old) +
                         " typed " + c.typed);
            CTimeEdit edit;
            edit.show();
            edit.activateWindow();
            edit.setFocus();
            ASSERT_TRUE(edit.SetHHMM(c.old));
            SelectAll(edit, how);
            Type(edit, c.typed);
            EXPECT_EQ(edit.GetHHMM(), c.kept) << edit.text().toStdString();
        }
    }
}
