// Names as users type them into Vellisk's real file dialog: blanks around a name, "&" and dots in it; and a pipe
// given in an area map's place or in its picture's.
#include "tests/editors/areamap/VelliskWindowFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"
#include "editors/common/ui/Text.h"
#include "support/PipeInTheWay.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <optional>

using namespace areamaptest;

namespace {

class VelliskTypedNames : public VelliskWindowFixture {
protected:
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
    void Edit()
    {
        QTest::mouseClick(View(), Qt::RightButton, {}, Centre(Station("County EMS Station")));
        ASSERT_TRUE(app->IsModified());
    }

    std::optional<CRealPrompts> m_real;
};

// " Millbrook " is the area map "Millbrook": the replace question names its file, and No writes nothing (it made a
// second area map " Millbrook .zra" with a second picture). Names with "&" or dots, typed with blanks around, are
// saved under the name without them, their pictures too.
TEST_F(VelliskTypedNames, BlanksAroundATypedNameAreNoPartOfIt)
{
    Start();
    OpenFile(folder + "/Millbrook.zra");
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
TEST_F(VelliskTypedNames, APipeGivenAsAnAreaMapOrItsPictureIsRefusedAtOnce)
{
    Start();
    OpenFile(folder + "/Millbrook.zra");
    Edit();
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
