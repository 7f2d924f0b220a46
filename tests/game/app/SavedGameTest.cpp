// Saved games: the header bytes, the version rule, folder removal without following links, and save/load of the
// demo scenario with failures that leave nothing half-restored.
#include "game/app/SavedGame.h"
#include "core/world/AreaMapData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/GameMessages.h"
#include "game/rules/RulesGame.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/hud/HUD.h"
#include "core/display/CDisplay.h"
#include "platform/system/Clock.h"
#include "game/sim/SimRandom.h"
#include "core/util/ByteStream.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/system/FileLayer.h"
#include "tests/game/app/DemoGame.h"
#include "tests/support/SafeWriteCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SaveHeaderTest, BytesAreExactAndZeroPadded)
{
    CByteWriter out;
    ASSERT_TRUE(WriteSaveHeader(out, {"1.0", "Millbrook.zri", 1030}));
    ASSERT_EQ(out.Size(), kSaveHeaderSize);
    const uint8_t* b = out.Bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b)), "1.0");
    for (size_t i = 3; i < 12; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 12)), "Millbrook.zri");
    for (size_t i = 12 + 13; i < 62; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[62] | b[63] << 8, 1030);

    CByteReader in(out.Bytes(), out.Size());
    CSaveHeader back;
    ASSERT_TRUE(ReadSaveHeader(in, back));
    EXPECT_EQ(back.strVersion, "1.0");
    EXPECT_EQ(back.strScenario, "Millbrook.zri");
    EXPECT_EQ(back.nIAPMark, 1030);
}

// The scenario's name is stored as the game's text, a byte a character, so a name past ASCII holds as many
// characters as an ASCII one. The bytes do not say whether they are that text or the system's UTF-8 name that
// earlier versions stored: the text is read first, the older form where it differs.
TEST(SaveHeaderTest, TheScenarioNameIsStoredAsTheGamesText)
{
    const std::string german = "\xC3\x9C"
                               "bung " +
                               std::string(39, 'x') + ".zri"; // 49 characters, 50 bytes
    CByteWriter out;
    ASSERT_TRUE(WriteSaveHeader(out, {"1.0", german, 1030}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Bytes() + 12)), "\xDC"
                                                                            "bung " +
                                                                                std::string(39, 'x') + ".zri");
    CByteReader in(out.Bytes(), out.Size());
    CSaveHeader back;
    ASSERT_TRUE(ReadSaveHeader(in, back));
    EXPECT_EQ(back.strScenario, german);
    EXPECT_EQ(back.aReadings.front(), german);

    // "É–" is C9 96 in the game's text, and C9 96 is also the UTF-8 of another letter: the text is read first.
    const std::string cafe = "CAF\xC3\x89\xE2\x80\x93"
                             "Brand.zri";
    CByteWriter ambiguous;
    ASSERT_TRUE(WriteSaveHeader(ambiguous, {"1.0", cafe, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ambiguous.Bytes() + 12)), "CAF\xC9\x96"
                                                                                  "Brand.zri");
    CByteReader ambiguousIn(ambiguous.Bytes(), ambiguous.Size());
    ASSERT_TRUE(ReadSaveHeader(ambiguousIn, back));
    EXPECT_EQ(back.aReadings, (std::vector<std::string>{cafe, "CAF\xC9\x96"
                                                              "Brand.zri"}));
    EXPECT_EQ(back.strScenario, cafe);

    // As an earlier version wrote it: the system's UTF-8 name, taken where that names the scenario's file.
    CByteWriter older;
    older.WriteFixedString("1.0", 12);
    older.WriteFixedString("\xC3\x9C"
                           "bung.zri",
                           50);
    older.WriteI32(0);
    CByteReader oldIn(older.Data().data(), older.Data().size());
    ASSERT_TRUE(ReadSaveHeader(oldIn, back));
    const std::string utf8 = "\xC3\x9C"
                             "bung.zri";
    ASSERT_EQ(back.aReadings.size(), 2u);
    EXPECT_EQ(back.aReadings[1], utf8);
    ChooseSavedScenario(back, [&](const std::string& name) { return name == utf8; });
    EXPECT_EQ(back.strScenario, utf8);
    ChooseSavedScenario(back, [](const std::string&) { return false; });
    EXPECT_EQ(back.strScenario, back.aReadings[0]);

    // A name the game's text cannot hold keeps the system's bytes whole, and reads back the same.
    const std::string unshown = "Plan \xC3\x9C \xE6\x9D\xB1.zri";
    CByteWriter unshownOut;
    ASSERT_TRUE(WriteSaveHeader(unshownOut, {"1.0", unshown, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unshownOut.Bytes() + 12)), unshown);
    CByteReader unshownIn(unshownOut.Data().data(), unshownOut.Data().size());
    ASSERT_TRUE(ReadSaveHeader(unshownIn, back));
    ChooseSavedScenario(back, [&](const std::string& name) { return name == unshown; });
    EXPECT_EQ(back.strScenario, unshown);
}

// Every name the lobby lists (up to 49 characters without ".zri") is stored: whole where it fits, else without its
// ".zri", which the reader adds back. A name longer than that in the system's bytes is refused, saying why.
TEST(SaveHeaderTest, EveryListedNameIsStored)
{
    const std::string e = "\xC3\xA9"; // "é"
    const struct {
        std::string name;  // without ".zri"
        std::string bytes; // stored
    } cases[] = {
        {std::string(45, 'a'), std::string(45, 'a') + ".zri"},
        {std::string(46, 'a'), std::string(46, 'a')},
        {std::string(49, 'a'), std::string(49, 'a')},
        {e + std::string(44, 'b'), "\xE9" + std::string(44, 'b') + ".zri"},
        {e + std::string(45, 'b'), "\xE9" + std::string(45, 'b')},
        {e + e + std::string(47, 'b'), "\xE9\xE9" + std::string(47, 'b')},
        // As long as a shortened name and ending in ".zri": read both ways.
        {std::string(45, 'c') + ".zri", std::string(45, 'c') + ".zri"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CByteWriter out;
        ASSERT_TRUE(WriteSaveHeader(out, {"1.0", c.name + ".zri", 0}));
        ASSERT_EQ(out.Size(), kSaveHeaderSize);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Bytes() + 12)), c.bytes);
        CByteReader in(out.Bytes(), out.Size());
        CSaveHeader back;
        ASSERT_TRUE(ReadSaveHeader(in, back));
        ChooseSavedScenario(back, [&](const std::string& name) { return name == c.name + ".zri"; });
        EXPECT_EQ(back.strScenario, c.name + ".zri");
    }
    std::string why;
    CByteWriter tooLong;
    EXPECT_FALSE(WriteSaveHeader(tooLong, {"1.0", std::string(44, 'a') + "\xE6\x9D\xB1\xE6\x9D\xB1.zri", 0}, &why));
    EXPECT_NE(why.find("is too long for a saved game"), std::string::npos) << why;
    EXPECT_FALSE(WriteSaveHeader(tooLong, {"1.0", "Millbrook.zra", 0}, &why));
    EXPECT_NE(why.find("is not a scenario file"), std::string::npos) << why;
    EXPECT_EQ(tooLong.Size(), 0u);
}

TEST(SaveHeaderTest, BadFieldsAreRefused)
{
    CByteWriter tooLong;
    EXPECT_FALSE(WriteSaveHeader(tooLong, {"1.0", std::string(50, 'a') + ".zri", 0}));
    auto header = [](const std::string& version, const std::string& scenario) {
        CByteWriter w;
        w.WriteFixedString(version, 12);
        w.WriteFixedString(scenario, 50);
        w.WriteI32(0);
        return w.Data();
    };
    std::vector<std::vector<uint8_t>> bad = {
        header("1.0", "../Millbrook.zri"), header("1.0", "a/b.zri"),         header("1.0", "a\\b.zri"),
        header("1.0", "Millbrook.txt"),    std::vector<uint8_t>(30, 0), // cut short
        header("1.0", "...zri"),           header("1.0", "C:Millbrook.zri"),
    };
    bad.push_back(header("1.0", std::string(45, 'a'))); // too short to have left its ".zri" out
    std::vector<uint8_t> unterminated = header("1.0", "Millbrook.zri");
    std::fill(unterminated.begin(), unterminated.begin() + 12, '7'); // the version has no terminator
    bad.push_back(unterminated);
    for (const auto& bytes : bad) {
        CByteReader in(bytes.data(), bytes.size());
        CSaveHeader h;
        EXPECT_FALSE(ReadSaveHeader(in, h));
    }
}

TEST(SaveHeaderTest, VersionComparisonIsByteWise)
{
    EXPECT_TRUE(IsSaveNewer("1.10", "1.2")); // 1.10 is lower than 1.2 byte-wise: refused
    EXPECT_FALSE(IsSaveNewer("1.3", "1.2")); // older file: restored
    EXPECT_FALSE(IsSaveNewer("1.0", "1.0")); // equal: restored
    EXPECT_TRUE(IsSaveNewer("1.0", "1.0.1"));
}

TEST(SaveNameTest, OneFolderNameOnly)
{
    EXPECT_TRUE(IsValidSaveName("Halfway 2"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x"})
        EXPECT_FALSE(IsValidSaveName(bad)) << bad;
    EXPECT_FALSE(IsValidSaveName(std::string(64, 'a')));
    // Counted in the characters the game shows: 63 umlauts are 126 bytes of the system's name.
    std::string umlauts;
    for (int i = 0; i < 63; ++i)
        umlauts += "\xC3\xBC";
    EXPECT_TRUE(IsValidSaveName(umlauts));
    EXPECT_FALSE(IsValidSaveName(umlauts + "\xC3\xBC"));
    EXPECT_TRUE(IsValidSaveName("\xDC"
                                "bung")); // an earlier version's Windows-1252 name
    EXPECT_FALSE(IsValidSaveName("Plan \xE6\x9D\xB1"));
}

TEST(DeleteFolderTreeTest, LinksAreRemovedNotFollowed)
{
    const fs::path root = demo_game::NewTempFolder("tree");
    const fs::path outside = root / "outside";
    const fs::path save = root / "Saves" / "one";
    fs::create_directories(outside / "keep");
    std::ofstream(outside / "keep" / "file.txt") << "keep";
    fs::create_directories(save / "sub");
    std::ofstream(save / "sub" / "a.txt") << "a";
    std::ofstream(save / "b.txt") << "b";
    fs::permissions(save / "b.txt", fs::perms::owner_read, fs::perm_options::replace);
    fs::create_directory_symlink(outside / "keep", save / "link");
    fs::create_symlink(outside / "keep" / "file.txt", save / "filelink");

    EXPECT_TRUE(DeleteFolderTree(save.string()));
    EXPECT_FALSE(fs::exists(save));
    EXPECT_TRUE(fs::exists(outside / "keep" / "file.txt"));
    // A link named as the folder itself is not followed either.
    fs::create_directory_symlink(outside / "keep", root / "Saves" / "two");
    EXPECT_FALSE(DeleteFolderTree((root / "Saves" / "two").string()));
    EXPECT_TRUE(fs::exists(outside / "keep" / "file.txt"));
    EXPECT_FALSE(DeleteFolderTree((root / "missing").string()));
    fs::remove_all(root);
}

class SavedGameTest : public demo_game::DemoFolderTest {
protected:
    SavedGameTest() : DemoFolderTest(true) {}
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 40; ++i)
            m_run->Step();
    }
    // The game's messages, whole as they were added.
    std::string Told() const { return *m_pTold; }
    void Listen()
    {
        m_pTold->clear();
        auto told = m_pTold;
        m_run->Game().m_fnLogObserver = [told](const std::string& line) { *told += line + "\n"; };
    }
    std::shared_ptr<std::string> m_pTold = std::make_shared<std::string>();
    std::unique_ptr<demo_game::CDemoGame> Reload(const std::string& name, bool& ok)
    {
        auto other = std::make_unique<demo_game::CDemoGame>(m_dir);
        ok = other->LoadSaved(name);
        return other;
    }
};

TEST_F(SavedGameTest, RoundTripRestoresEveryBlock)
{
    CEOCUnitData& eoc = *m_run->Game().m_pEOCUnitData;
    eoc.m_uFacilityFlags = 0x5; // two facilities set up
    eoc.m_aSections[1].uActivated = 0x4204;
    eoc.m_aSections[1].fResourcePoints = 12.5f;
    CSquadScoreCounts& counts = m_run->Game().m_pSquadGame->m_score;
    counts.nAssaults = 3;
    counts.nAnnoyableTicks = 120;
    counts.nTicksAnnoying = 45;
    counts.nAreaSquadsCalled = 2;
    ASSERT_TRUE(m_run->Game().SaveGame("one"));
    const fs::path folder = m_dir / "Saves" / "one";
    for (const char* f :
         {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv", "Millbrook Scores.csv", "ZR-Log.txt", "SaveData.zrd"})
        EXPECT_TRUE(fs::exists(folder / f)) << f;
    // The incident is compared in its own case below.
    const std::string before = m_run->Summary(false);
    const std::string bytes = demo_game::ReadFileText(folder / "SaveData.zrd");
    ASSERT_GE(bytes.size(), kSaveHeaderSize);
    EXPECT_EQ(bytes.substr(12, 14), std::string("Millbrook.zri\0", 14));
    bool ok = false;
    auto restored = Reload("one", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(restored->Summary(false), before);
    EXPECT_EQ(restored->Game().m_nIAPMark, m_run->Game().m_nIAPMark);
    const CEOCUnitData& back = *restored->Game().m_pEOCUnitData;
    EXPECT_EQ(back.m_uFacilityFlags, 0x5u);
    EXPECT_EQ(back.m_aSections[1].uActivated, 0x4204u);
    EXPECT_EQ(back.m_aSections[1].fResourcePoints, 12.5f);
    // The squads' running counts, which the final scores are made from.
    const CSquadScoreCounts& again = restored->Game().m_pSquadGame->m_score;
    EXPECT_EQ(again.nAssaults, 3);
    EXPECT_EQ(again.nAnnoyableTicks, 120);
    EXPECT_EQ(again.nTicksAnnoying, 45);
    EXPECT_EQ(again.nAreaSquadsCalled, 2);
}

// A game of every scenario the lobby lists is saved in play and loaded back into play as it was, and goes on as the
// game that never stopped: names of 45, 46 and 49 characters, with letters past ASCII and without, names whose
// letters in the game's text are also the UTF-8 of others, and names with dots inside. A save as earlier versions wrote
// it (the system's UTF-8 name, whole) loads as well.
TEST_F(SavedGameTest, AGameOfEveryListedScenarioIsSavedAndLoadedBack)
{
    const std::string e = "\xC3\x89", dash = "\xE2\x80\x93"; // "É", "–"
    const std::string accents = "\xC3\x9C"
                                "bung " +
                                e + "t\xC3\xA9 "; // "Übung Été ": 10 characters
    const std::vector<std::string> names = {
        "Lakeside " + std::string(36, 'x'),
        "Lakeside " + std::string(37, 'x'),
        "Lakeside " + std::string(40, 'x'),
        accents + std::string(35, 'x'),
        accents + std::string(36, 'x'),
        accents + std::string(39, 'x'),
        e + "T" + e + dash + "2024",
        "CAF" + e + dash + "Brand",
        "Hafen \xC3\x9C"
        "bung Nord",
        // Dots inside a name: a title ending in a full stop, an ellipsis, dots in front, 49 characters with two.
        "Brand Hauptstr.",
        "Warten... dann Brand",
        "...dann Brand",
        std::string(47, 'w') + "..",
    };
    for (const std::string& name : names)
        for (const char* extension : {".zri", ".zra", ".csv"})
            fs::copy_file(m_dir / (std::string("Millbrook") + extension), m_dir / (name + extension));
    std::vector<std::string> listed = names;
    listed.push_back("Millbrook");
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> lobby = MPlayIF::ListScenarios(m_dir.string());
    std::sort(lobby.begin(), lobby.end());
    ASSERT_EQ(lobby, listed);

    auto steps = [](demo_game::CDemoGame& run) {
        SeedSimRandom(5);
        for (int i = 0; i < 4; ++i)
            run.Step();
        return run.Summary();
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        const std::string save = "probe " + std::to_string(i);
        const fs::path state = m_dir / "Saves" / save / "SaveData.zrd";
        std::string atSave, straight;
        {
            demo_game::CDemoGame run(m_dir);
            ASSERT_TRUE(run.LoadScenario(name + ".zri"));
            for (int step = 0; step < 8; ++step)
                run.Step();
            Listen();
            run.Game().m_fnLogObserver = m_run->Game().m_fnLogObserver;
            ASSERT_TRUE(run.Game().SaveGame(save)) << Told();
            atSave = run.Summary();
            straight = steps(run);
        }
        EXPECT_TRUE(fs::exists(m_dir / "Saves" / save / (name + ".zri")));
        auto loadBack = [&] {
            demo_game::CDemoGame again(m_dir);
            ASSERT_TRUE(again.LoadSaved(save));
            EXPECT_EQ(again.Game().m_strScenarioName, "Saves/" + save + "/" + name + ".zri");
            EXPECT_EQ(again.Summary(), atSave);
            EXPECT_EQ(steps(again), straight);
        };
        loadBack();
        // As earlier versions stored the name, where it fitted: the system's UTF-8 name with its ".zri".
        if (name.size() + 4 < kSaveScenarioSize) {
            SCOPED_TRACE("the older form");
            std::string bytes = demo_game::ReadFileText(state);
            bytes.replace(kSaveVersionSize, kSaveScenarioSize, name + ".zri" + std::string(46 - name.size(), '\0'));
            std::ofstream(state, std::ios::binary | std::ios::trunc) << bytes;
            loadBack();
        }
    }
    EXPECT_EQ(MPlayIF::ListSavedGames(m_dir.string()).size(), names.size());
}

// A game of a scenario whose name a saved game could not give back (one the lobby passes over, started by its file
// name) is not saved: the player is told why, and no save appears for the lobby and the save dialog to refuse later.
TEST_F(SavedGameTest, ASaveThatCannotBeReadBackIsNeverToldAsSaved)
{
    const std::string name = "Lage: Nord";
    for (const char* extension : {".zri", ".zra", ".csv"})
        fs::copy_file(m_dir / (std::string("Millbrook") + extension), m_dir / (name + extension));
    demo_game::CDemoGame run(m_dir);
    ASSERT_TRUE(run.LoadScenario(name + ".zri"));
    run.Step();
    Listen();
    run.Game().m_fnLogObserver = m_run->Game().m_fnLogObserver;
    EXPECT_FALSE(run.Game().SaveGame("Nord"));
    EXPECT_EQ(Told(), "The game could not be saved: the scenario's name \"Lage: Nord.zri\" names a folder or a drive "
                      "(a \\, / or :, or dots alone), so a saved game cannot hold it.\n");
    EXPECT_TRUE(MPlayIF::ListSavedGames(m_dir.string()).empty());
    std::error_code ec;
    EXPECT_FALSE(fs::exists(m_dir / "Saves" / "Nord", ec));
    EXPECT_TRUE(fs::is_empty(m_dir / "Saves", ec)); // nothing half-made left either

    // The writer refuses each name the reader would refuse.
    for (const std::string refused : {"...zri", "C:Brand.zri", "Lage\\Nord.zri", "../Brand.zri"}) {
        CByteWriter out;
        std::string why;
        EXPECT_FALSE(WriteSaveHeader(out, {"1.0", refused, 0}, &why)) << refused;
        EXPECT_NE(why.find("so a saved game cannot hold it"), std::string::npos) << why;
        EXPECT_EQ(out.Size(), 0u);
    }
}

// A name taken in "Saves" by something that is no save (a file, a folder of the player's own, a link) is refused
// with the reason, and what is there stays as it was; so is a name of only spaces.
TEST_F(SavedGameTest, ANameTakenByWhatIsNoSaveIsRefusedAndKept)
{
    const fs::path saves = m_dir / "Saves";
    fs::create_directories(saves / "Fotos");
    std::ofstream(saves / "Notiz") << "a note";
    std::ofstream(saves / "Fotos" / "a.jpg") << "a photo";
    fs::create_directory_symlink(saves / "Fotos", saves / "Link");
    for (const std::string name : {"Notiz", "notiz", "Fotos", "Link"}) {
        SCOPED_TRACE(name);
        Listen();
        EXPECT_FALSE(m_run->Game().SaveGame(name));
        std::string shown = name;
        shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
        EXPECT_EQ(Told(), "The game could not be saved: \"" + shown +
                              "\" in the Saves folder is not a saved game and is kept; choose another name.\n");
    }
    Listen();
    EXPECT_FALSE(m_run->Game().SaveGame("   "));
    EXPECT_EQ(Told(), "The game could not be saved: a saved game's name cannot be only spaces.\n");
    EXPECT_EQ(demo_game::ReadFileText(saves / "Notiz"), "a note");
    EXPECT_EQ(demo_game::ReadFileText(saves / "Fotos" / "a.jpg"), "a photo");
    EXPECT_TRUE(fs::is_symlink(saves / "Link"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(saves))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Fotos", "Link", "Notiz"}));
}

TEST_F(SavedGameTest, RoundTripRestoresTheIncident)
{
    ASSERT_TRUE(m_run->Game().SaveGame("one"));
    const std::string before = m_run->Summary();
    bool ok = false;
    auto restored = Reload("one", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(restored->Summary(), before);
}

TEST_F(SavedGameTest, SavingTwiceReplacesTheWholeFolder)
{
    ASSERT_TRUE(m_run->Game().SaveGame("same"));
    std::ofstream(m_dir / "Saves" / "same" / "stale.txt") << "old";
    ASSERT_TRUE(m_run->Game().SaveGame("same"));
    EXPECT_FALSE(fs::exists(m_dir / "Saves" / "same" / "stale.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "Saves" / "same" / "SaveData.zrd"));
    for (const auto& entry : fs::directory_iterator(m_dir / "Saves"))
        EXPECT_EQ(entry.path().filename(), "same"); // no scratch or old folder left behind
}

TEST_F(SavedGameTest, FailedSaveKeepsTheOldOne)
{
    ASSERT_TRUE(m_run->Game().SaveGame("keep"));
    const std::string old = demo_game::ReadFileText(m_dir / "Saves" / "keep" / "SaveData.zrd");
    m_run->Step(); // the state a new save would write differs
    // Without the area map a save cannot be loaded: refused, said, and the old save stays whole.
    fs::rename(m_dir / "Millbrook.zra", m_dir / "away.zra");
    Listen();
    EXPECT_FALSE(m_run->Game().SaveGame("keep"));
    EXPECT_NE(Told().find("\"Millbrook.zra\" cannot be copied"), std::string::npos) << Told();
    EXPECT_EQ(demo_game::ReadFileText(m_dir / "Saves" / "keep" / "SaveData.zrd"), old);
    fs::rename(m_dir / "away.zra", m_dir / "Millbrook.zra");
    fs::remove(m_dir / "ZR-Log.txt"); // the log copy fails
    m_run->Game().m_log.CloseFile();
    fs::create_directory(m_dir / "ZR-Log.txt");
    EXPECT_FALSE(m_run->Game().SaveGame("keep"));
    EXPECT_EQ(demo_game::ReadFileText(m_dir / "Saves" / "keep" / "SaveData.zrd"), old);
    EXPECT_FALSE(m_run->Game().SaveGame("../escape"));
    for (const auto& entry : fs::directory_iterator(m_dir / "Saves"))
        EXPECT_EQ(entry.path().filename(), "keep");
}

// A disk that fills up while the named file is written: its temporaries are streams on /dev/full, whose writes
// fail with "No space left on device" as a full disk's do.
class CFullDiskLayer : public platform::CRecordingFileLayer {
public:
    explicit CFullDiskLayer(std::string file) : m_strFile("/" + std::move(file) + ".~") {}
    FILE* CreateNew(const std::string& path) override
    {
        if (path.find(m_strFile) == std::string::npos)
            return CRecordingFileLayer::CreateNew(path);
        return std::fopen("/dev/full", "wb");
    }

private:
    std::string m_strFile;
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = demo_game::ReadFileText(entry.path());
    return files;
}

TEST_F(SavedGameTest, AFullDiskAbandonsTheSaveKeepsTheOldOneAndSaysWhy)
{
    ASSERT_TRUE(m_run->Game().SaveGame("keep"));
    const std::map<std::string, std::string> old = FolderBytes(m_dir / "Saves" / "keep");
    ASSERT_EQ(old.size(), 7u);
    m_run->Step(); // the state a new save would write differs
    const std::string scratch = (m_dir / "Saves" / ("keep.~" + std::to_string(::getpid()) + ".saving")).string();
    const struct {
        const char* file;
        bool devFull; // else the disk is found full when the copy is forced onto it
        const char* told;
    } cases[] = {
        {"Millbrook_Area.bmp", true, "\"Millbrook_Area.bmp\" cannot be copied"},
        {"SaveData.zrd", true, "\"SaveData.zrd\" cannot be written"},
        {"Millbrook.csv", false, "\"Millbrook.csv\" cannot be copied"},
        {"Millbrook Scores.csv", false, "\"Millbrook Scores.csv\" cannot be copied"},
        {"ZR-Log.txt", false, "\"ZR-Log.txt\" cannot be copied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.devFull && !fs::exists("/dev/full"))
            continue;
        CFullDiskLayer full(c.file);
        platform::CRecordingFileLayer late;
        late.FailCallsStartingWith("sync " + scratch + "/" + c.file + ".~", ENOSPC);
        Listen();
        {
            platform::CFileLayerScope scope(c.devFull ? static_cast<platform::IFileLayer&>(full) : late);
            EXPECT_FALSE(m_run->Game().SaveGame("keep"));
        }
        // This machine's line with the reason, not a chat line under the player's name.
        EXPECT_EQ(Told(), "The game could not be saved: " + std::string(c.told) + ": No space left on device.\n");
        EXPECT_EQ(FolderBytes(m_dir / "Saves" / "keep"), old);
        for (const auto& entry : fs::directory_iterator(m_dir / "Saves"))
            EXPECT_EQ(entry.path().filename(), "keep");
    }
    // With room again the save is made.
    EXPECT_TRUE(m_run->Game().SaveGame("keep"));
    EXPECT_NE(FolderBytes(m_dir / "Saves" / "keep"), old);
}

// A Saves folder that may be written but not read cannot be synced: the new save is in place all the same, so the
// save succeeds and says so, a new name as well as one saved over.
TEST_F(SavedGameTest, ASavesFolderThatCannotBeSyncedStillSavesAndTellsIt)
{
    const std::string saves = (m_dir / "Saves").string();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a new name" : "saved over");
        m_run->Step();
        platform::CRecordingFileLayer layer;
        layer.FailCallsStartingWith("syncdir " + saves, EACCES);
        Listen();
        {
            platform::CFileLayerScope scope(layer);
            EXPECT_TRUE(m_run->Game().SaveGame("late"));
        }
        EXPECT_EQ(Told(), "The game is saved as \"late\", but the Saves folder cannot be synced to the disk (" +
                              std::string(std::strerror(EACCES)) + "): a power cut may lose it.\n");
        bool ok = false;
        auto loaded = Reload("late", ok);
        EXPECT_TRUE(ok);
    }
}

TEST_F(SavedGameTest, EveryFileIsOnTheDiskBeforeTheNewSaveReplacesTheOld)
{
    const std::string saves = (m_dir / "Saves").string();
    const std::string target = saves + "/one";
    const std::string scratch = saves + "/one.~" + std::to_string(::getpid()) + ".saving";
    // The new folder takes the name in one exchange, or, where the file system has none, in two renames with
    // the old one kept aside.
    for (const char* refused : {"", "exchange"}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(m_run->Game().SaveGame("one"));
        const std::string before = demo_game::ReadFileText(m_dir / "Saves" / "one" / "SaveData.zrd");
        m_run->Step();
        platform::CRecordingFileLayer layer;
        layer.FailCallsStartingWith(refused);
        {
            platform::CFileLayerScope scope(layer);
            ASSERT_TRUE(m_run->Game().SaveGame("one"));
        }
        EXPECT_NE(demo_game::ReadFileText(m_dir / "Saves" / "one" / "SaveData.zrd"), before);
        const std::vector<std::string> calls = layer.Calls();
        for (const char* file :
             {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv", "Millbrook_Area.bmp", "ZR-Log.txt", "SaveData.zrd"}) {
            EXPECT_TRUE(fixtures::WroteSafely(calls, scratch + "/" + file)) << file;
            EXPECT_TRUE(fs::exists(m_dir / "Saves" / "one" / file)) << file;
        }
        auto at = [&](const std::string& call) {
            return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
        };
        const size_t placed =
            *refused ? at("rename " + scratch + " " + target) : at("exchange " + scratch + " " + target);
        ASSERT_LT(placed, calls.size());
        size_t synced = calls.size();
        for (size_t i = placed + 1; i < calls.size() && synced == calls.size(); ++i)
            if (calls[i] == "syncdir " + saves)
                synced = i;
        ASSERT_LT(synced, calls.size());
        // Nothing of a save is removed before the new one is in place and its folder on the disk.
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind("remove " + saves, 0) == 0) {
                EXPECT_GT(i, synced) << calls[i];
            }
        }
        for (const auto& entry : fs::directory_iterator(m_dir / "Saves"))
            EXPECT_EQ(entry.path().filename(), "one");
    }
}

// A game loaded from the lobby shows its log's last page from its first frame, as the saved game showed it.
TEST_F(SavedGameTest, ALoadedGameShowsTheEndOfItsLogAtOnce)
{
    CGame& game = m_run->Game();
    for (int i = 1; i <= 12; ++i)
        game.AddMessage("Engine " + std::to_string(i) + " is on its way to the warehouse.", -1, kMsgChat, 0, 7);
    game.m_pHUD->DrawMessages();
    const std::vector<std::string> shown = game.m_pHUD->m_aMessageRows;
    std::string page;
    for (const std::string& row : shown)
        page += row + " ";
    EXPECT_NE(page.find("Engine 12 is on its way to the warehouse."), std::string::npos) << page;
    ASSERT_TRUE(game.SaveGame("log"));

    auto other = std::make_unique<demo_game::CDemoGame>(m_dir);
    other->Game().m_uMode = kModeSingle | kModeLobby | kModeFrontEnd | kModeSound;
    ASSERT_TRUE(other->LoadSaved("log"));
    other->Game().Draw();
    EXPECT_EQ(other->Game().m_pHUD->m_aMessageRows, shown);

    // A networked player's restored game is drawn before play runs (the host's start comes later), in the front
    // end's colours; once play runs the next logic step draws the panel again in play's.
    auto client = std::make_unique<demo_game::CDemoGame>(m_dir);
    CGame& late = client->Game();
    late.m_uMode = kModeNetworked | kModeLobby | kModeFrontEnd | kModeSound;
    ASSERT_TRUE(client->LoadSaved("log"));
    ASSERT_FALSE(late.m_uMode & kModeRunning);
    EXPECT_EQ(late.m_pHUD->m_aMessageRows, shown);
    // The message panel of the demo bar (art row 48: 250 x 110 at 524, 452).
    auto frame = [&] {
        late.Draw();
        const platform::PixelSurface& back = *late.m_pDisplay->GetBackBuffer()->GetPixels();
        std::vector<uint16_t> panel;
        for (int y = 452; y < 562; ++y)
            for (int x = 524; x < 774; ++x)
                panel.push_back(back.GetPixel(x, y));
        return panel;
    };
    const std::vector<uint16_t> before = frame();
    late.m_uMode |= kModeRunning;
    late.LogicStep(platform::GetTickCount());
    const std::vector<uint16_t> running = frame();
    EXPECT_TRUE(running != before) << "the panel kept the front end's colours";
    late.m_pHUD->DrawMessages();
    EXPECT_TRUE(frame() == running) << "the panel is not what the log shows now";
}

TEST_F(SavedGameTest, ASaveWithoutItsAgencyListOrBitmapIsMadeListedAndTold)
{
    fs::remove(m_dir / "Millbrook.csv");
    fs::remove(m_dir / "Maps" / "Millbrook_Area.bmp");
    Listen();
    ASSERT_TRUE(m_run->Game().SaveGame("lacking"));
    EXPECT_EQ(Told(), "The saved game \"lacking\" has no copy of \"Millbrook.csv\": the file was not found.\n"
                      "The saved game \"lacking\" has no copy of \"Millbrook_Area.bmp\": the file was not found.\n");
    EXPECT_EQ(MPlayIF::ListSavedGames(m_dir.string()), std::vector<std::string>{"lacking"});
    bool ok = false;
    auto restored = Reload("lacking", ok);
    EXPECT_TRUE(ok);
}

// A save carries its scenario's score table: the game resumed in a folder without the scenario scores as the game
// that never stopped. A save of an earlier version, without the table, scores by the one beside the scenario in the
// base folder; with neither the game ends with zeros, and its player was told so as the save loaded.
TEST_F(SavedGameTest, AGameResumedWhereItsScenarioIsNotScoresAsTheGameThatNeverStopped)
{
    ASSERT_TRUE(m_run->Game().SaveGame("kept"));
    const fs::path save = m_dir / "Saves" / "kept";
    ASSERT_TRUE(fs::exists(save / "Millbrook Scores.csv"));
    struct CEnd {
        int nResult = 0;
        std::vector<float> aTotals;
        std::string strLog; // without its first line, which names the table's path
    };
    auto finish = [](demo_game::CDemoGame& run) {
        SeedSimRandom(7);
        for (int i = 0; i < 20; ++i)
            run.Step();
        CEnd end;
        end.nResult = run.Game().m_pRules->EndScenario();
        for (int i = 0; i < kScoreCount; ++i)
            end.aTotals.push_back(run.Game().m_pRules->m_scoring.GetTotal(static_cast<EScoreTotal>(i)));
        const std::string log = demo_game::ReadFileText(run.Folder() / "Score-Log.txt");
        end.strLog = log.substr(std::min(log.size(), log.find('\n')));
        return end;
    };
    fs::remove(m_dir / "Score-Log.txt");
    const CEnd straight = finish(*m_run);
    ASSERT_EQ(straight.nResult, 0);
    ASSERT_GT(straight.aTotals[kScoreTotal], 0.0f);
    ASSERT_FALSE(straight.strLog.empty());

    const struct {
        const char* szCase;
        bool bInSave;
        bool bInBase;
    } cases[] = {
        {"carried by the save", true, false}, {"beside the scenario only", false, true}, {"nowhere", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        const fs::path other = demo_game::NewTempFolder("elsewhere");
        fs::copy(demo_game::DemoData(), other, fs::copy_options::recursive);
        for (const char* file : {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv", "Score-Log.txt"})
            fs::remove(other / file);
        if (!c.bInBase)
            fs::remove(other / "Millbrook Scores.csv");
        fs::copy(save, other / "Saves" / "kept", fs::copy_options::recursive);
        if (!c.bInSave)
            fs::remove(other / "Saves" / "kept" / "Millbrook Scores.csv");
        platform::ClearRecordedMessages();
        {
            demo_game::CDemoGame resumed(other);
            ASSERT_TRUE(resumed.LoadSaved("kept"));
            int told = 0;
            for (const platform::MessageRecord& m : platform::RecordedMessages())
                told += m.text.find(kNoScoreTableText) != std::string::npos;
            const CEnd end = finish(resumed);
            if (c.bInSave || c.bInBase) {
                EXPECT_EQ(told, 0);
                EXPECT_EQ(end.nResult, 0);
                EXPECT_EQ(end.aTotals, straight.aTotals);
                EXPECT_EQ(end.strLog, straight.strLog);
            } else {
                EXPECT_EQ(told, 1);
                EXPECT_EQ(end.nResult, -1);
                EXPECT_EQ(end.aTotals, std::vector<float>(kScoreCount, 0.0f));
                EXPECT_FALSE(fs::exists(other / "Score-Log.txt"));
            }
        }
        fs::remove_all(other);
    }
}

TEST_F(SavedGameTest, DamagedOrMissingStateRestoresNothing)
{
    ASSERT_TRUE(m_run->Game().SaveGame("cut"));
    const fs::path data = m_dir / "Saves" / "cut" / "SaveData.zrd";
    const std::string whole = demo_game::ReadFileText(data);
    const size_t cuts[] = {10, kSaveHeaderSize, kSaveHeaderSize + 40, whole.size() / 2, whole.size() - 30};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::ofstream(data, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        bool ok = true;
        auto other = Reload("cut", ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(other->Game().m_pMap || other->Game().m_pRuntime || other->Game().m_pIncidentWorld);
    }
    fs::remove(data);
    bool ok = true;
    auto none = Reload("cut", ok);
    EXPECT_FALSE(ok);
    // Newer than the program: refused.
    std::string newer = whole;
    newer.replace(0, 4, std::string("9.9\0", 4));
    std::ofstream(data, std::ios::binary | std::ios::trunc) << newer;
    auto refused = Reload("cut", ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(refused->Game().m_pMap);
}

TEST_F(SavedGameTest, RestoreResumesRouteSpeedsAndSendsTheSquadsOnce)
{
    // A squad called from a station is on its way across the area map when the game is saved.
    CSquadManager* area = m_run->Game().m_pSquadGame->Area();
    CSprite* station = nullptr;
    for (CSprite* s = m_run->Game().m_pAreaSprites->GetHead(); s && !station; s = s->m_pNext)
        if (s->Kind() == kStationSprite && area->DispatchFromStation(s, 0, 0))
            station = s;
    ASSERT_NE(station, nullptr);
    for (int i = 0; i < 4; ++i)
        m_run->Step();
    ASSERT_TRUE(m_run->Game().SaveGame("route"));

    demo_game::CDemoGame other(m_dir);
    std::vector<uint16_t> posts;
    other.Game().m_fnPostObserver = [&posts](uint16_t id, const uint8_t*, size_t) { posts.push_back(id); };
    ASSERT_TRUE(other.Game().LoadSavedGame("route"));
    EXPECT_EQ(std::count(posts.begin(), posts.end(), kGmSquadSync), 1);
    int onRoute = 0;
    for (CSquad* v : other.Game().m_pSquadGame->Area()->Vehicles()) {
        if (!v->OnAreaMap() || !v->m_pHomeStation)
            continue;
        ++onRoute;
        EXPECT_EQ(v->m_pUnitRecord->m_fSpeed, v->m_pHomeStation->m_pStationData->m_fRouteSpeed);
    }
    EXPECT_EQ(onRoute, 1);
}

// Every squad of both maps with its exact position, action and waypoint count.
std::string Squads(CGame& game)
{
    std::string out;
    char line[160];
    for (CSquadManager* m : {game.m_pSquadGame->Scenario(), game.m_pSquadGame->Area()})
        for (const auto* list : {&m->Units(), &m->Vehicles()})
            for (const CSquad* s : *list) {
                int waypoints = 0;
                for (const CWaypoint* w = s->m_pWaypoints; w; w = w->pNext)
                    ++waypoints;
                std::snprintf(line, sizeof line, "%d at %.9g,%.9g state %d/%d waypoints %d\n", s->Number(), s->m_fX,
                              s->m_fY, s->m_nState, s->m_nNextState, waypoints);
                out += line;
            }
    return out;
}

// The demo's police car ordered across the town, saved on its way; the steps that follow, one summary each.
class SquadOnItsWayTest : public SavedGameTest {
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        if (HasFatalFailure())
            return;
        CSquadManager& squads = *m_run->Game().m_pSquadGame->Scenario();
        m_pCar = squads.FindSquad(1001);
        const CSquad* far = squads.FindSquad(1002);
        ASSERT_TRUE(m_pCar && far);
        m_pCar->GiveOrder(0, kActMove, static_cast<int>(far->m_fX), static_cast<int>(far->m_fY), kSqPathRequest,
                          nullptr);
        m_run->Step();
        ASSERT_TRUE(m_pCar->m_nFlags & kSqMoving);
        ASSERT_TRUE(m_run->Game().SaveGame("way"));
        // What follows the run trailer: the movement, the tile marks, the instant of play.
        CByteWriter movement;
        SaveSquadMovement(m_run->Game().m_pSquadGame.get(), movement);
        m_run->Game().m_pIncidentWorld->SaveTileMarks(movement);
        m_nTailSize = movement.Size() + kPlayInstantSize;
    }
    // Runs `steps` steps, or with none given until the car has stood still for two.
    static std::vector<std::string> Run(demo_game::CDemoGame& run, size_t steps = 0)
    {
        SeedSimRandom(11);
        const CSquad* car = run.Game().m_pSquadGame->Scenario()->FindSquad(1001);
        std::vector<std::string> out{Squads(run.Game())};
        for (int still = 0; steps ? out.size() <= steps : still < 2 && out.size() < 400;) {
            run.Step();
            out.push_back(Squads(run.Game()));
            still = car->m_nFlags & kSqMoving ? 0 : still + 1;
        }
        return out;
    }
    CSquad* m_pCar = nullptr;
    size_t m_nTailSize = 0;
};

TEST_F(SquadOnItsWayTest, GoesOnAsTheUnsavedGame)
{
    const std::vector<std::string> straight = Run(*m_run);
    ASSERT_FALSE(m_pCar->m_nFlags & kSqMoving) << "the car should have arrived";
    EXPECT_GT(straight.size(), 4u) << "the car should have been on its way for a while";
    bool ok = false;
    auto restored = Reload("way", ok);
    ASSERT_TRUE(ok);
    const std::vector<std::string> again = Run(*restored, straight.size() - 1);
    ASSERT_EQ(again.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i)
        ASSERT_EQ(again[i], straight[i]) << "step " << i << " after the save";
}

TEST_F(SquadOnItsWayTest, ASaveWithoutTheMovementStillLoads)
{
    // A save of a version before the movement was kept: the run trailer ends it.
    const fs::path data = m_dir / "Saves" / "way" / "SaveData.zrd";
    const std::string whole = demo_game::ReadFileText(data);
    ASSERT_GT(whole.size(), m_nTailSize);
    std::ofstream(data, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - m_nTailSize);
    bool ok = false;
    auto restored = Reload("way", ok);
    ASSERT_TRUE(ok);
    // Its moving car asks for its path again and gets there.
    CSquad* car = restored->Game().m_pSquadGame->Scenario()->FindSquad(1001);
    ASSERT_TRUE(car && (car->m_nFlags & kSqPathRequest));
    for (int i = 0; i < 40 && car->m_nState != kActIdle; ++i)
        restored->Step();
    EXPECT_EQ(car->m_nState, kActIdle);
    const CSquad* far = restored->Game().m_pSquadGame->Scenario()->FindSquad(1002);
    EXPECT_EQ(static_cast<int>(car->m_fX), static_cast<int>(far->m_fX));
    EXPECT_EQ(static_cast<int>(car->m_fY), static_cast<int>(far->m_fY));
}

TEST_F(SavedGameTest, MapBitmapNameNeverLeavesTheSaveFolder)
{
    // A file outside the save folder that a crafted name points at: it is neither deleted nor copied over.
    const fs::path victim = m_dir / "victim.bmp";
    std::ofstream(victim) << "keep";
    char* bitmap = m_run->Game().m_pAreaMap->m_szMapBitmap;
    for (const std::string& name : {victim.string(), std::string("../victim.bmp"), std::string("../../victim.bmp")}) {
        SCOPED_TRACE(name);
        std::snprintf(bitmap, 260, "%s", name.c_str());
        ASSERT_TRUE(m_run->Game().SaveGame("one"));
        EXPECT_EQ(demo_game::ReadFileText(victim), "keep");
        for (const auto& entry : fs::directory_iterator(m_dir / "Saves"))
            EXPECT_EQ(entry.path().filename(), "one");
        EXPECT_FALSE(fs::exists(m_dir / "Saves" / "one" / "victim.bmp"));
    }
}

} // namespace
