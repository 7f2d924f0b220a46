// The open dialog finds a typed name in any letter case, without its extension and without blanks around it, as the
// game finds its files, and hands back the file under its own name: typed into the name box with the focus there, as
// a user types, then Enter or the Open button.
#include "editors/common/ModalAnswers.h"
#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The choice Tarnwick makes to open a scenario, in a folder of files made for the test.
class EditorUiOpenNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Maps");
        for (const char* file : {"Millbrook.zri",
                                 "Hafen \xC3\x9C"
                                 "bung.zri",
                                 "Maps/Quay.bmp", "Maps/Quay.zri", "Notes.TXT", " Spaced.zri", "Twin.zri", "TWIN.zri"})
            std::ofstream(m_dir / file) << "x";
        m_choice.defaultExt = "zri";
        m_choice.initialName = (m_dir / "*.zri").string();
        m_choice.filter = "Scenario Files (*.zri)|*.zri|All Files (*.*)|*.*||";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // One folder a test: ctest runs the tests of this suite side by side.
    const fs::path m_dir = fs::absolute(fs::path("fx_EditorUiOpenNames_") +=
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FileChoice m_choice;
    CQtPromptService m_qt;
};

// Types the name into the box with the focus there, then clicks Open.
void TypeAndClickOpen(QDialog& dialog, const QString& name)
{
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    ASSERT_TRUE(edit && open);
    dialog.activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 5000));
    QTest::keyClicks(edit, name);
    QTest::mouseClick(open, Qt::LeftButton);
}

TEST_F(EditorUiOpenNames, ATypedNameOpensTheFileThereUnderItsOwnName)
{
    const struct {
        const char* typed;
        const char* file;
        bool click; // the Open button, not Enter
    } cases[] = {
        {"millbrook", "Millbrook.zri", false},
        {"Millbrook", "Millbrook.zri", false},
        {"MILLBROOK.ZRI", "Millbrook.zri", false},
        {"Millbrook.zri", "Millbrook.zri", false},
        {"hafen \xC3\xBC"
         "bung",
         "Hafen \xC3\x9C"
         "bung.zri",
         false},
        {"  millbrook ", "Millbrook.zri", false},
        {" spaced", " Spaced.zri", false}, // blanks that belong to the name
        {"maps/quay.bmp", "Maps/Quay.bmp", false},
        {"Maps/QUAY", "Maps/Quay.zri", false},
        {"notes.txt", "Notes.TXT", false}, // another kind, there only as typed
        {"Twin", "Twin.zri", false},       // the exact one of two alike but for case
        {"twin", "TWIN.zri", false},       // else the first in byte order
        {"millbrook", "Millbrook.zri", true},
        {"maps/quay", "Maps/Quay.zri", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + (c.click ? "\", Open clicked" : "\", Enter"));
        CModalAnswers answers;
        answers.Then([&](QDialog& d) {
            if (c.click)
                TypeAndClickOpen(d, QString::fromUtf8(c.typed));
            else
                TypeFileName(d, QString::fromUtf8(c.typed));
        });
        std::string path;
        ASSERT_TRUE(m_qt.OpenFile(m_choice, &path));
        EXPECT_EQ(path, (m_dir / c.file).string());
    }
}

// A name found nowhere gets Qt's message and the dialog stays; a folder's name in other letter case opens that folder.
TEST_F(EditorUiOpenNames, ANameOfNothingIsToldAndAFolderNameOpensTheFolder)
{
    QString folder;
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, QStringLiteral("nowhere")); })
        .Accept() // the message
        .Then([](QDialog& d) { TypeFileName(d, QStringLiteral("MAPS")); })
        .Then([&](QDialog& d) {
            folder = static_cast<QFileDialog&>(d).directory().absolutePath();
            TypeFileName(d, QStringLiteral("quay"));
        });
    std::string path;
    ASSERT_TRUE(m_qt.OpenFile(m_choice, &path));
    EXPECT_EQ(path, (m_dir / "Maps" / "Quay.zri").string());
    EXPECT_EQ(folder.toStdString(), (m_dir / "Maps").string());
    ASSERT_EQ(answers.Answered().size(), 4u);
    EXPECT_EQ(answers.Answered()[1], "Open"); // the message box, titled as the dialog
}

} // namespace
