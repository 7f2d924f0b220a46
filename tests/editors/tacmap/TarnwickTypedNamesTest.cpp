// Names as users type them into Tarnwick's real file dialog: blanks around a name, "&" and dots in it; and a pipe
// given in a scenario file's place.
#include "TarnwickFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"
#include "support/PipeInTheWay.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace {

using namespace tarnwicktest;

class TarnwickTypedNames : public TarnwickTest {
protected:
    void Edit()
    {
        ClickRow(Sprites()->Tiles(), TileRow(kWoods));
        Click(At(4, 70));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(app->Model().IsModified());
    }
    // The case folder's files with their bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && !entry.is_symlink())
                files[entry.path().filename().string()] = ReadFile(entry.path());
        return files;
    }
    void TearDown() override
    {
        m_real.reset();
        TarnwickTest::TearDown();
    }

    std::optional<CRealPrompts> m_real;
};

// " Millbrook " is the scenario "Millbrook": the replace question names its file, and No writes nothing (it made a
// second scenario " Millbrook .zri", listed by the game as "Millbrook" too). Names with "&" or dots, typed with
// blanks around, are saved under the name without them, with the two lists.
TEST_F(TarnwickTypedNames, BlanksAroundATypedNameAreNoPartOfIt)
{
    OpenDemo("typed_blanks");
    m_real.emplace();
    Edit();
    const auto before = Files();
    std::string question;
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, " Millbrook "); })
        .Then([&](QDialog& d) {
            question = FromQString(static_cast<QMessageBox&>(d).text());
            static_cast<QMessageBox&>(d).button(QMessageBox::No)->click();
        })
        .Then([](QDialog& d) { d.reject(); });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(question, "Millbrook.zri already exists.\nDo you want to replace it?");
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(app->Model().IsModified());

    for (const std::string name : {"Fire & Rescue", "a.b.c", "Brand Hauptstr."}) {
        SCOPED_TRACE(name);
        answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromStdString("  " + name + " ")); });
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_EQ(Caption(), name + " - Tarnwick");
        EXPECT_EQ(app->Model().GetPathName(), (folder / (name + ".zri")).string());
        EXPECT_EQ(Files().count(name + ".zri"), 1u);
        EXPECT_EQ(Files().at(name + ".csv"), before.at("Millbrook.csv"));
        EXPECT_EQ(Files().at(name + " Scores.csv"), before.at("Millbrook Scores.csv"));
        EXPECT_FALSE(app->Model().IsModified());
        Edit();
    }
    EXPECT_EQ(Files().size(), before.size() + 9);
}

// A pipe in a scenario file's place is refused at once with the open failure; it held the editor until another
// program wrote to it. The open scenario stays.
TEST_F(TarnwickTypedNames, APipeGivenAsAScenarioIsRefusedAtOnce)
{
    OpenDemo("typed_pipe");
    Edit();
    fixtures::PipeInTheWay pipe((folder / "Trap.zri").string());
    ASSERT_TRUE(pipe.Made());
    prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor")
        .ExpectOpenFile((folder / "Trap.zri").string())
        .ExpectMessage("Failed to open file:\n" + (folder / "Trap.zri").string(), IDOK, "Tarnwick");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    EXPECT_FALSE(pipe.Released());
    EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
    EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    EXPECT_TRUE(app->Model().IsModified());
}

// "millbrook" typed into Open beside "Millbrook.zri" opens that scenario under its own name, as the game finds it; Qt's
// dialog said the file was not found.
TEST_F(TarnwickTypedNames, OpenFindsAScenarioTypedInOtherLetterCase)
{
    Start("typed_open_case");
    m_real.emplace();
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, "millbrook"); });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
    EXPECT_EQ(app->Model().GetPathName(), (folder / "Millbrook.zri").string());
}

} // namespace
