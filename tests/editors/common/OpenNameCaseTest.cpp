// The open dialog finds a file by a name typed in other letter case, as the game finds its files, and hands back the
// file under its own name.
#include "editors/common/ModalAnswers.h"
#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(EditorUiOpenNames, ANameTypedInOtherLetterCaseOpensTheFileThere)
{
    const fs::path dir = fs::absolute("fx_EditorUiOpenNames");
    fs::remove_all(dir);
    fs::create_directories(dir / "Maps");
    for (const char* file : {"Millbrook.zri",
                             "Hafen \xC3\x9C"
                             "bung.zri",
                             "Maps/Quay.bmp", "Notes.TXT"})
        std::ofstream(dir / file) << "x";
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {
        {"millbrook", "Millbrook.zri"},
        {"MILLBROOK.ZRI", "Millbrook.zri"},
        {"hafen \xC3\xBC"
         "bung",
         "Hafen \xC3\x9C"
         "bung.zri"},
        {"maps/quay.bmp", "Maps/Quay.bmp"},
        {"notes.txt", "Notes.TXT"}, // another kind, there only as typed
        {"Millbrook.zri", "Millbrook.zri"},
    };
    CQtPromptService qt;
    FileChoice choice;
    choice.defaultExt = "zri";
    choice.initialName = (dir / "*.zri").string();
    choice.filter = "Scenario Files (*.zri)|*.zri|All Files (*.*)|*.*||";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CModalAnswers answers;
        answers.Then([&](QDialog& d) { TypeFileName(d, QString::fromUtf8(c.typed)); });
        std::string path;
        ASSERT_TRUE(qt.OpenFile(choice, &path));
        EXPECT_EQ(path, (dir / c.file).string());
    }
    fs::remove_all(dir);
}

} // namespace
