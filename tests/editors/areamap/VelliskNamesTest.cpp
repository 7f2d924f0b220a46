// Save As names as users type them, through the real file dialog and message boxes: another map's name in other
// letter case, letters past ASCII, the longest name the game pairs, names and folders the game would not take.
#include "tests/editors/areamap/VelliskWindowFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"
#include "editors/common/ui/Text.h"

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
    // The demo opened and edited, then the real file dialogs and message boxes.
    void OpenWithRealDialogs()
    {
        Start();
        OpenFile(folder + "/Millbrook.zra");
        QTest::mouseClick(View(), Qt::RightButton, {}, Centre(Station("County EMS Station")));
        ASSERT_TRUE(app->IsModified());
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

} // namespace
