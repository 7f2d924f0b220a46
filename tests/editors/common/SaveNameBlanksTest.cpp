// Blanks around a name typed into a save choice are no part of it: the file saved, or the one the replace question
// names, is the name without them.
#include "editors/common/ScriptedPrompts.h"
#include "editors/common/ui/Prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(EditorUiSaveNames, BlanksAroundTheNameAndBeforeTheExtensionGo)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"/d/ Millbrook", "/d/Millbrook"},
        {"/d/Millbrook ", "/d/Millbrook"},
        {"/d/  Fire & Rescue  ", "/d/Fire & Rescue"},
        {"/d/Millbrook .zri", "/d/Millbrook.zri"},
        {"/d/ Millbrook.ZRI ", "/d/Millbrook.ZRI"},
        {"/d/\xC2\xA0Z\xC3\xBCrich\xC2\xA0", "/d/Z\xC3\xBCrich"}, // no-break spaces
        {"/d/Brand Hauptstr. ", "/d/Brand Hauptstr."},
        {"/d/a b c", "/d/a b c"},                 // blanks inside stay
        {"/my folder /Quay", "/my folder /Quay"}, // the folder is as chosen
        {"/d/   ", "/d/   "},                     // blanks alone stay, for the caller to refuse or take
        {"/d/  .zri", "/d/  .zri"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutBlanksAround(c.typed, "zri"), c.kept) << "\"" << c.typed << "\"";
    EXPECT_EQ(WithoutBlanksAround("/d/Quay .bmp ", "zri"), "/d/Quay .bmp"); // another extension is part of the name
}

// " Old" beside "Old.zre" is the file replaced: the question names it, No keeps it and Yes hands back its name; a
// new name with blanks around it is saved without them.
TEST(EditorUiSaveNames, ANameWithBlanksAroundIsTheFileOfTheNameWithout)
{
    const fs::path dir = fs::absolute("fx_EditorUiSaveNames");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Old.zre") << "x";
    FileChoice choice;
    choice.defaultExt = "zre";
    CScriptedPrompts prompts;
    prompts.ExpectSaveFile((dir / " Old").string())
        .ExpectMessage("Old.zre already exists.\nDo you want to replace it?", IDNO)
        .ExpectSaveFile((dir / "Old .zre").string())
        .ExpectMessage("Old.zre already exists.\nDo you want to replace it?", IDYES)
        .ExpectSaveFile((dir / " New ").string());
    std::string path;
    ASSERT_TRUE(Prompts().SaveFile(choice, &path));
    EXPECT_EQ(path, (dir / "Old.zre").string());
    ASSERT_TRUE(Prompts().SaveFile(choice, &path));
    EXPECT_EQ(path, (dir / "New.zre").string());
    fs::remove_all(dir);
}

} // namespace
