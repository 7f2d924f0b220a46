// Names as users type them, through the real file dialog and message boxes: another file's name in other letter
// case, letters past ASCII, characters the game cannot show, blanks around a name, "&" and dots in it, Open in other
// letter case; and a pipe given in a scenario file's place.
#include "TarnwickFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"
#include "support/PipeInTheWay.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <optional>

namespace {

using namespace tarnwicktest;

class TarnwickNames : public TarnwickTest {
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
    // The case folder's entries, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The demo opened, then the real file dialogs and message boxes.
    void OpenWithRealDialogs(const std::string& caseName)
    {
        OpenDemo(caseName);
        m_real.emplace();
    }
    void TearDown() override
    {
        m_real.reset();
        TarnwickTest::TearDown();
    }

    std::optional<CRealPrompts> m_real;
};

// "harborup" beside another scenario's "HarborUp.ZRI" asks before the write, naming the file found; No keeps that
// scenario and its two lists, Yes replaces the scenario under its own name and its two lists with this one's.
TEST_F(TarnwickNames, SaveAsAsksBeforeReplacingAFileWhoseNameDiffersInLetterCase)
{
    OpenWithRealDialogs("names_case");
    fs::copy_file(folder / "Millbrook.zri", folder / "HarborUp.ZRI");
    WriteFile(folder / "HarborUp.csv", "their agencies\n");
    WriteFile(folder / "HarborUp Scores.csv", "their scores\n");
    const std::string theirs = ReadFile(folder / "HarborUp.ZRI");
    Edit();

    std::string question;
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, "harborup"); })
        .Then([&](QDialog& d) {
            question = FromQString(static_cast<QMessageBox&>(d).text());
            static_cast<QMessageBox&>(d).button(QMessageBox::No)->click();
        })
        .Then([](QDialog& d) { d.reject(); }); // No chooses again: give up
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(answers.Answered().size(), 3u);
    EXPECT_EQ(question, "HarborUp.ZRI already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(folder / "HarborUp.ZRI"), theirs);
    EXPECT_EQ(ReadFile(folder / "HarborUp.csv"), "their agencies\n");
    EXPECT_EQ(ReadFile(folder / "HarborUp Scores.csv"), "their scores\n");
    EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
    EXPECT_TRUE(app->Model().IsModified());

    answers.Then([](QDialog& d) { TypeFileName(d, "harborup"); }).Then([](QDialog& d) {
        static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click();
    });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_NE(ReadFile(folder / "HarborUp.ZRI"), theirs);
    EXPECT_FALSE(fs::exists(folder / "harborup.zri"));
    // Their agencies would key this scenario's units wrongly: the lists go with the scenario replaced.
    EXPECT_EQ(ReadFile(folder / "HarborUp.csv"), ReadFile(folder / "Millbrook.csv"));
    EXPECT_EQ(ReadFile(folder / "HarborUp Scores.csv"), ReadFile(folder / "Millbrook Scores.csv"));
    EXPECT_FALSE(fs::exists(folder / "harborup.csv"));
    EXPECT_FALSE(fs::exists(folder / "harborup Scores.csv"));
    EXPECT_EQ(Caption(), "HarborUp - Tarnwick");
    EXPECT_EQ(app->Model().GetPathName(), (folder / "HarborUp.ZRI").string());
    EXPECT_FALSE(app->Model().IsModified());
}

// A name with letters past ASCII is written under its UTF-8 name, captioned as typed and counted in characters:
// 46 characters in 55 bytes pass; a character the game cannot show is refused with the reason before anything is
// written.
TEST_F(TarnwickNames, SaveAsShowsAndCountsANameAsTyped)
{
    OpenWithRealDialogs("names_text");
    Edit();
    const QString hafen = QString::fromUtf8("Hafen übung Größe");
    CModalAnswers answers;
    answers.Then([&](QDialog& d) { TypeFileName(d, hafen); });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_TRUE(fs::exists(folder / "Hafen \xC3\xBC"
                                    "bung Gr\xC3\xB6\xC3\x9F"
                                    "e.zri"));
    EXPECT_TRUE(fs::exists(folder / "Hafen \xC3\xBC"
                                    "bung Gr\xC3\xB6\xC3\x9F"
                                    "e.csv"));
    EXPECT_EQ(frame->windowTitle(), hafen + " - Tarnwick");

    const QString longest = QString::fromUtf8("Übungsszenario Hafenbrand und Gefahrgut Größe äöü"); // 49
    ASSERT_EQ(longest.size(), 49);
    answers.Then([&](QDialog& d) { TypeFileName(d, longest); });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(frame->windowTitle(), longest + " - Tarnwick");

    const std::vector<std::string> before = Entries();
    std::string box;
    answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromUtf8("Plan 東")); }).Then([&](QDialog& d) {
        box = FromQString(static_cast<QMessageBox&>(d).text());
        d.accept();
    });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(box, "The game cannot show every character of \"Plan ?\" (each '?' stands for one it lacks), so it would "
                   "not list the scenario.\n\nSave the scenario under a name of letters, digits and the signs of "
                   "Western European languages.");
    EXPECT_EQ(Entries(), before); // nothing written, not even a temporary
    EXPECT_EQ(frame->windowTitle(), longest + " - Tarnwick");

    // A name past 49 characters is told in characters, and shown as typed.
    const QString tooLong = longest + QString::fromUtf8("öö");
    answers.Then([&](QDialog& d) { TypeFileName(d, tooLong); }).Then([&](QDialog& d) {
        box = FromQString(static_cast<QMessageBox&>(d).text());
        d.accept();
    });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(box, "The game lists a scenario only when its name has at most 49 characters; \"" + FromQString(tooLong) +
                       "\" has 51.\n\nSave the scenario under a shorter name.");

    // A name of only spaces would be an empty entry in the lobby.
    answers.Then([&](QDialog& d) { TypeFileName(d, "   "); }).Then([&](QDialog& d) {
        box = FromQString(static_cast<QMessageBox&>(d).text());
        d.accept();
    });
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    EXPECT_EQ(box, "A name of only spaces shows as nothing: the game's lobby would list it as an empty entry.\n\nSave "
                   "the scenario under a name with letters or digits.");
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(frame->windowTitle(), longest + " - Tarnwick");
}

// Dots inside a name are ordinary: a title ending in a full stop and one with an ellipsis are saved under the name
// typed, and each opens again.
TEST_F(TarnwickNames, SaveAsTakesNamesWithDotsInside)
{
    OpenWithRealDialogs("names_dots");
    Edit();
    CModalAnswers answers;
    for (const std::string name : {"Brand Hauptstr.", "Warten... dann Brand"}) {
        SCOPED_TRACE(name);
        answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromStdString(name + ".zri")); });
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_TRUE(app->Model().LastSaveOK());
        EXPECT_EQ(FromQString(frame->windowTitle()), name + " - Tarnwick");
        EXPECT_TRUE(fs::exists(folder / (name + ".zri")));
        EXPECT_TRUE(fs::exists(folder / (name + ".csv")));
        EXPECT_FALSE(app->Model().IsModified());
    }
    for (const std::string name : {"Brand Hauptstr.", "Warten... dann Brand"}) {
        SCOPED_TRACE(name);
        answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromStdString(name + ".zri")); });
        ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
        EXPECT_EQ(app->Model().GetPathName(), (folder / (name + ".zri")).string());
        EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    }
}

// " Millbrook " is the scenario "Millbrook": the replace question names its file, and No writes nothing (it made a
// second scenario " Millbrook .zri", listed by the game as "Millbrook" too). Names with "&" or dots, typed with
// blanks around, are saved under the name without them, with the two lists.
TEST_F(TarnwickNames, BlanksAroundATypedNameAreNoPartOfIt)
{
    OpenWithRealDialogs("typed_blanks");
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
TEST_F(TarnwickNames, APipeGivenAsAScenarioIsRefusedAtOnce)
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
TEST_F(TarnwickNames, OpenFindsAScenarioTypedInOtherLetterCase)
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
