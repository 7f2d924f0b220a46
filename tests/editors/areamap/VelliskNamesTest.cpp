// Save As names as users type them, through the real file dialog and message boxes: another map's name in other
// letter case, letters past ASCII, the longest name the game pairs, names and folders the game would not take,
// blanks around a name, "&" and dots in it; and a pipe given in an area map's place or in its picture's.
#include "tests/editors/areamap/VelliskWindowFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"
#include "editors/common/ui/Text.h"
#include "support/PipeInTheWay.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace areamaptest;

namespace {

class VelliskNames : public VelliskWindowFixture {
protected:
    // The demo opened and edited.
    void OpenAndEdit()
    {
        Start();
        OpenFile(folder + "/Millbrook.zra");
        QTest::mouseClick(View(), Qt::RightButton, {}, Centre(Station("County EMS Station")));
        ASSERT_TRUE(app->IsModified());
    }
    // The demo opened and edited, then the real file dialogs and message boxes.
    void OpenWithRealDialogs()
    {
        OpenAndEdit();
        m_real.emplace();
    }
    void TearDown() override
    {
        m_real.reset();
        VelliskWindowFixture::TearDown();
    }
    // Every file under the case folder with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files[fs::relative(e.path(), folder).string()] = ReadBytes(e.path().string());
        return files;
    }
    // The text of the message box shown, or a failure when another dialog came.
    static std::string TextOf(QDialog& d)
    {
        auto* box = qobject_cast<QMessageBox*>(&d);
        if (!box) {
            ADD_FAILURE() << "a " << d.metaObject()->className() << " came, not a message box";
            return {};
        }
        return FromQString(box->text());
    }
    static void Press(QDialog& d, QMessageBox::StandardButton button)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            box->button(button)->click();
        else
            ADD_FAILURE() << "a " << d.metaObject()->className() << " came, not a message box";
    }

    std::optional<CRealPrompts> m_real;
};

// "quay" beside another map's "QUAY.ZRA" asks of the area map, then of its picture: No to either keeps every file,
// Yes to both replaces the area map under its own name and its one picture, no second picture made.
TEST_F(VelliskNames, SaveAsOverAMapInOtherLetterCaseAsksOfEachFile)
{
    OpenWithRealDialogs();
    const std::string millbrook = ReadBytes(folder + "/Millbrook.zra");
    std::ofstream(folder + "/QUAY.ZRA", std::ios::binary) << millbrook << "theirs";
    std::ofstream(folder + "/Maps/Quay.bmp", std::ios::binary) << "BM their picture";
    const auto before = Files();

    std::vector<std::string> asked;
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, "quay"); })
        .Then([&](QDialog& d) {
            asked.push_back(TextOf(d));
            Press(d, QMessageBox::No);
        })
        .Then([](QDialog& d) { d.reject(); }); // No chooses again: give up
    Run("SaveAs");
    answers.Then([](QDialog& d) { TypeFileName(d, "quay"); })
        .Then([&](QDialog& d) { Press(d, QMessageBox::Yes); })
        .Then([&](QDialog& d) {
            asked.push_back(TextOf(d));
            Press(d, QMessageBox::No);
        });
    Run("SaveAs");
    EXPECT_EQ(asked, (std::vector<std::string>{"QUAY.ZRA already exists.\nDo you want to replace it?",
                                               "The map picture " + folder +
                                                   "/Maps/Quay.bmp already exists and may belong to another area "
                                                   "map.\nDo you want to replace it?"}));
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(frame->windowTitle(), "Millbrook");
    EXPECT_TRUE(app->IsModified());

    answers.Then([](QDialog& d) { TypeFileName(d, "quay"); })
        .Then([&](QDialog& d) { Press(d, QMessageBox::Yes); })
        .Then([&](QDialog& d) { Press(d, QMessageBox::Yes); });
    Run("SaveAs");
    EXPECT_EQ(frame->windowTitle(), "QUAY");
    EXPECT_EQ(app->PathName(), folder + "/QUAY.ZRA");
    EXPECT_FALSE(app->IsModified());
    EXPECT_STREQ(app->Document()->m_szMapBitmap, "QUAY.bmp");
    EXPECT_EQ(ReadBytes(folder + "/Maps/Quay.bmp"), ReadBytes(folder + "/Maps/Millbrook_Area.bmp"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Files())
        names.push_back(name);
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : before)
        expected.push_back(name);
    EXPECT_EQ(names, expected); // the same files, none added
}

// A name with letters past ASCII is saved under its UTF-8 name and shown as typed, up to the 49 characters the game
// pairs; a name of only spaces, a character the game cannot show, 50 characters or a folder of the data folder are
// refused with the reason before anything is written.
TEST_F(VelliskNames, SaveAsTakesWhatTheGamePairsAndRefusesTheRest)
{
    OpenWithRealDialogs();
    fs::create_directories(folder + "/Maps/Karte im Ordner");
    const QString longest = QString::fromUtf8("Übungskarte Hafen und Gefährliche Güter Größe äöü");
    ASSERT_EQ(longest.size(), 49);
    CModalAnswers answers;
    answers.Then([&](QDialog& d) { TypeFileName(d, longest); });
    Run("SaveAs");
    const std::string stored = longest.toStdString();
    EXPECT_TRUE(fs::exists(folder + "/" + stored + ".zra"));
    EXPECT_TRUE(fs::exists(folder + "/Maps/" + stored + ".bmp"));
    EXPECT_EQ(frame->windowTitle(), longest);
    EXPECT_FALSE(app->IsModified());

    QTest::mouseClick(View(), Qt::RightButton, {}, Centre(Station("Millbrook Police Station")));
    const auto before = Files();
    const struct {
        QString typed;
        std::string box;
        std::string into = ""; // the folder the user goes into first, in the data folder
    } refused[] = {
        {"   ", "A name of only spaces shows as nothing: the game's lobby would list its scenario as an empty "
                "entry.\n\nSave the area map under a name with letters or digits."},
        {QString::fromUtf8("Übung 東"), "The game cannot show every character of \"\xDC"
                                        "bung ?\" (each '?' stands for one it lacks), so it would not pair the area "
                                        "map with a scenario.\n\nSave the area map under a name of letters, digits "
                                        "and the signs of Western European languages."},
        {longest + "x", "The game pairs an area map with a scenario only when its name has at most 49 characters; \"" +
                            FromQString(longest) + "x\" has 50.\n\nSave the area map under a shorter name."},
        {"Karte",
         "The game uses only the area maps in the data folder itself:\n" + folder +
             "\n\nSave the area map there, not in\n" + folder + "/Maps/Karte im Ordner",
         "Maps/Karte im Ordner"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        std::string box;
        answers
            .Then([&](QDialog& d) {
                if (!r.into.empty())
                    static_cast<QFileDialog&>(d).setDirectory(QString::fromStdString(folder + "/" + r.into));
                TypeFileName(d, r.typed);
            })
            .Then([&](QDialog& d) {
                box = TextOf(d);
                EXPECT_EQ(FromQString(d.windowTitle()), "Vellisk");
                d.reject();
            });
        Run("SaveAs");
        EXPECT_EQ(box, r.box);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(frame->windowTitle(), longest);
        EXPECT_TRUE(app->IsModified());
    }
}

// " Millbrook " is the area map "Millbrook": the replace question names its file, and No writes nothing (it made a
// second area map " Millbrook .zra" with a second picture). Names with "&" or dots, typed with blanks around, are
// saved under the name without them, their pictures too.
TEST_F(VelliskNames, BlanksAroundATypedNameAreNoPartOfIt)
{
    OpenWithRealDialogs();
    const auto before = Files();
    std::string question;
    CModalAnswers answers;
    answers.Then([](QDialog& d) { TypeFileName(d, " Millbrook "); })
        .Then([&](QDialog& d) {
            question = FromQString(static_cast<QMessageBox&>(d).text());
            static_cast<QMessageBox&>(d).button(QMessageBox::No)->click();
        })
        .Then([](QDialog& d) { d.reject(); });
    Run("SaveAs");
    EXPECT_EQ(question, "Millbrook.zra already exists.\nDo you want to replace it?");
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(app->IsModified());

    for (const std::string name : {"Fire & Rescue", "a.b.c", "Brand Hauptstr."}) {
        SCOPED_TRACE(name);
        answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromStdString("  " + name + " ")); });
        Run("SaveAs");
        EXPECT_EQ(FromQString(frame->windowTitle()), name);
        EXPECT_EQ(app->PathName(), folder + "/" + name + ".zra");
        EXPECT_EQ(app->Document()->m_szMapBitmap, name + ".bmp");
        EXPECT_EQ(Files().at("Maps/" + name + ".bmp"), before.at("Maps/Millbrook_Area.bmp"));
        EXPECT_FALSE(app->IsModified());
    }
    EXPECT_EQ(Files().size(), before.size() + 6);
}

// A pipe in an area map's place, or in the place of the picture a map names, is refused at once with the open
// failure; either held the editor until another program wrote to it. The open map stays.
TEST_F(VelliskNames, APipeGivenAsAnAreaMapOrItsPictureIsRefusedAtOnce)
{
    OpenAndEdit();
    {
        fixtures::PipeInTheWay pipe(folder + "/Trap.zra");
        ASSERT_TRUE(pipe.Made());
        CScriptedPrompts prompts;
        prompts.ExpectMessage("Data has not been saved", IDNO)
            .ExpectOpenFile(folder + "/Trap.zra")
            .ExpectMessage("Failed to open file:\n");
        Run("Open");
        EXPECT_FALSE(pipe.Released());
    }
    EXPECT_EQ(frame->windowTitle(), "Millbrook");
    EXPECT_TRUE(app->IsModified());

    // "Quay.zra" names the picture "Quay.bmp", which is a pipe.
    fs::copy_file(folder + "/Millbrook.zra", folder + "/Quay.zra");
    {
        CScriptedPrompts prompts;
        prompts.AllowPlainMessages(true);
        prompts.ExpectSaveFile(folder + "/Quay.zra").ExpectMessage("already exists", IDYES);
        Run("SaveAs");
    }
    ASSERT_EQ(app->PathName(), folder + "/Quay.zra");
    OpenFile(folder + "/Millbrook.zra");
    fs::remove(folder + "/Maps/Quay.bmp");
    fixtures::PipeInTheWay picture(folder + "/Maps/Quay.bmp");
    ASSERT_TRUE(picture.Made());
    {
        CScriptedPrompts prompts;
        prompts.ExpectOpenFile(folder + "/Quay.zra")
            .ExpectMessage("Failed to open file:\n" + folder + "/Quay.zra\n\nCouldn't load the map bitmap " + folder +
                           "/Maps/Quay.bmp");
        Run("Open");
    }
    EXPECT_EQ(frame->windowTitle(), "Millbrook");
    EXPECT_FALSE(picture.Released());
}

} // namespace
