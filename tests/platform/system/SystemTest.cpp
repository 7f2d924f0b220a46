// Platform services: message record, the work served while a box is open, stop signals, path joining and
// case-blind lookup, the drivable clock.
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/StopSignals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

TEST(MessageBox, RecordsAndClears)
{
    platform::ClearRecordedMessages();
    platform::SetMessageEcho(false);
    platform::ShowMessageBox("Failed to open file:", "Zoranth", platform::MessageIcon::Error);
    platform::DebugOutput("Data to be sent is too large for network");
    auto msgs = platform::RecordedMessages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "Failed to open file:");
    EXPECT_EQ(msgs[0].icon, platform::MessageIcon::Error);
    ASSERT_EQ(platform::RecordedDebugOutput().size(), 1u);
    platform::ClearRecordedMessages();
    EXPECT_TRUE(platform::RecordedMessages().empty());
    platform::SetMessageEcho(true);
}

namespace {

// A box that waits as a modal one does: until the user's answer comes, serving the program meanwhile, or until a
// stop closes it.
struct CModalBackend : platform::IMessageBoxBackend {
    std::function<bool()> fnAnswered;
    int nShown = 0;
    int nClosedByStop = 0;
    void Show(const platform::MessageRecord&) override
    {
        ++nShown;
        while (!fnAnswered())
            if (!platform::ServeOpenMessageBox()) {
                ++nClosedByStop;
                return;
            }
    }
};

struct BoxFixture {
    CModalBackend backend;
    BoxFixture()
    {
        platform::SetMessageEcho(false);
        platform::SetMessageBoxBackend(&backend);
    }
    ~BoxFixture()
    {
        platform::SetMessageBoxService(nullptr);
        platform::SetMessageBoxBackend(nullptr);
        platform::SetMessageEcho(true);
    }
};

} // namespace

TEST(MessageBox, TheServiceRunsWhileABoxWaitsAndNotAgainFromABoxItOpens)
{
    BoxFixture f;
    int served = 0, nestedTurns = 0, servedInNested = -1;
    platform::SetMessageBoxService([&] {
        if (++served == 1) {
            // The service opens a box itself: that box waits without the service.
            const int before = served;
            f.backend.fnAnswered = [&] { return ++nestedTurns > 3; };
            platform::ShowMessageBox("nested", "Zoranth");
            servedInNested = served - before;
            f.backend.fnAnswered = [&] { return served >= 5; };
        }
    });
    f.backend.fnAnswered = [&] { return served >= 5; };
    platform::ShowMessageBox("Failed to open file", "Zoranth");
    EXPECT_EQ(served, 5);
    EXPECT_EQ(f.backend.nShown, 2);
    EXPECT_EQ(nestedTurns, 4);
    EXPECT_EQ(servedInNested, 0);
    EXPECT_EQ(f.backend.nClosedByStop, 0);
}

TEST(MessageBox, AStopSignalClosesTheOpenBoxAndNoBoxWaitsAfterIt)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        BoxFixture f;
        // As a program started from a terminal finds it (one started in the background finds SIGINT ignored, and
        // leaves it so).
        std::signal(signal, SIG_DFL);
        platform::CStopSignals stops;
        int served = 0;
        platform::SetMessageBoxService([&] {
            if (++served == 2)
                std::raise(signal);
        });
        f.backend.fnAnswered = [] { return false; }; // nobody presses OK
        platform::ClearRecordedMessages();
        platform::ShowMessageBox("Failed to open file", "Zoranth");
        EXPECT_EQ(served, 2);
        EXPECT_EQ(f.backend.nClosedByStop, 1);
        EXPECT_TRUE(platform::StopSignalled());
        platform::ShowMessageBox("Leaving the game", "Zoranth");
        EXPECT_EQ(f.backend.nShown, 1) << "a box waited after the stop";
        EXPECT_EQ(platform::RecordedMessages().size(), 2u);
        EXPECT_FALSE(platform::ServeOpenMessageBox());
        EXPECT_EQ(served, 2) << "the service ran after the stop";
    }
}

TEST(Paths, Join)
{
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"data", "GUI\\HUD_Art.csv", "data/GUI/HUD_Art.csv"},
        {"data/", "/x.txt", "data/x.txt"},
        {"", "x.txt", "x.txt"},
        {"C:\\base", "", "C:/base"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::JoinPath(c.a, c.b), c.joined);
}

TEST(Paths, FindsFilesInAnyLetterCase)
{
    fs::path dir = fs::temp_directory_path() / "zr_paths_case";
    fs::remove_all(dir);
    fs::create_directories(dir / "Data" / "Sounds");
    FILE* f = std::fopen((dir / "Data" / "Sounds" / "Click.wav").c_str(), "wb");
    std::fclose(f);

    std::string asked = (dir / "data" / "SOUNDS" / "click.WAV").string();
    EXPECT_EQ(platform::ResolvePathCase(asked), (dir / "Data" / "Sounds" / "Click.wav").string());
    FILE* r = platform::OpenFile(asked, "rb");
    ASSERT_NE(r, nullptr);
    std::fclose(r);

    // A new file keeps its own name but lands in the existing folder.
    FILE* w = platform::OpenFile((dir / "DATA" / "New.txt").string(), "wb");
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    EXPECT_TRUE(fs::exists(dir / "Data" / "New.txt"));

    EXPECT_EQ(platform::OpenFile((dir / "nope" / "x").string(), "rb"), nullptr);
    fs::remove_all(dir);
}

// Names alike but for letter case: the one asked for exactly, else the first in byte order, whatever order the
// folder lists them in (several names, each made last first, so no listing order gives that by chance).
TEST(Paths, OfNamesAlikeButForCaseTakesTheExactElseTheFirstInByteOrder)
{
    const fs::path dir = fs::temp_directory_path() / "zr_paths_case_twins";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* const bases[] = {"Quay", "Alder Lane", "Millbrook", "Harbour", "Ostend", "Kiln"};
    for (const std::string base : bases) {
        std::string upper = base, lower = base;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& name : {lower, base, upper})
            std::fclose(std::fopen((dir / (name + ".zri")).c_str(), "wb"));
        SCOPED_TRACE(base);
        EXPECT_EQ(platform::ResolvePathCase((dir / (lower + ".ZRI")).string()), (dir / (upper + ".zri")).string());
        EXPECT_EQ(platform::ResolvePathCase((dir / (base + ".zri")).string()), (dir / (base + ".zri")).string());
    }
    fs::remove_all(dir);
}

// File names as the programs' Windows-1252 text shows them, and back.
TEST(Paths, FileNamesAsText)
{
    struct Case {
        const char* name;
        const char* text;
        bool shown;
    } cases[] = {
        {"Town", "Town", true},
        {"Hafen \xC3\xBC"
         "bung Gr\xC3\xB6\xC3\x9F"
         "e",
         "Hafen \xFC"
         "bung Gr\xF6\xDF"
         "e",
         true},
        {"Kosten \xE2\x82\xAC", "Kosten \x80", true}, // the euro sign has a byte
        {"Hafen \xFC"
         "bung",
         "Hafen \xFC"
         "bung",
         true},                                 // an earlier version's Windows-1252 name
        {"Plan \xE6\x9D\xB1", "Plan ?", false}, // a character the code page lacks
        {"Tab\there", "Tab?here", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(platform::FileNameText(c.name, &text), c.shown);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(platform::FileNameOfText("Gr\xF6\xDF"
                                       "e \x80"),
              "Gr\xC3\xB6\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(platform::ShownFileName("Saves/\xC3\xBC/x\ty"), "Saves/\xFC/x\ty");
}

// Whether a write replaces a file is asked of the file the write really goes to, whatever the letter case or the
// form its name is stored in.
TEST(Paths, ExistingWriteTargetFindsWhatAWriteReplaces)
{
    fs::path dir = fs::temp_directory_path() / "zr_paths_target";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"HarborUp.ZRI",
                             "Hafen \xFC"
                             "bung.zri",
                             "\xC3\x84rger.zre"})
        std::fclose(std::fopen((dir / name).c_str(), "wb"));
    struct Case {
        const char* asked;
        const char* found; // empty: a new file
    } cases[] = {
        {"harborup.zri", "HarborUp.ZRI"},
        {"HARBORUP.ZRI", "HarborUp.ZRI"},
        {"hafen \xC3\xBC"
         "bung.zri",
         "Hafen \xFC"
         "bung.zri"},
        {"\xC3\xA4rger.zre", "\xC3\x84rger.zre"},
        {"harbor.zri", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string found = platform::ExistingWriteTarget((dir / c.asked).string());
        EXPECT_EQ(found, *c.found ? (dir / c.found).string() : std::string());
        EXPECT_EQ(platform::FileExists((dir / c.asked).string()), *c.found != 0);
        EXPECT_EQ(platform::ResolveWritePath((dir / c.asked).string()),
                  (dir / (*c.found ? c.found : c.asked)).string());
    }
    fs::remove_all(dir);
}

TEST(Clock, ManualClockDrivesTheTickCount)
{
    {
        platform::ManualClock clock(1000);
        EXPECT_TRUE(platform::IsClockDriven());
        EXPECT_EQ(platform::GetTickCount(), 1000u);
        clock.Advance(34);
        EXPECT_EQ(platform::GetTickCount(), 1034u);
    }
    EXPECT_FALSE(platform::IsClockDriven());
    uint32_t a = platform::GetTickCount();
    uint32_t b = platform::GetTickCount();
    EXPECT_LE(a, b);
}

TEST(MessageBox, RecordStaysBounded)
{
    platform::ClearRecordedMessages();
    platform::SetMessageEcho(false);
    for (int i = 0; i < 2500; ++i)
        platform::DebugOutput("line " + std::to_string(i));
    auto lines = platform::RecordedDebugOutput();
    EXPECT_LE(lines.size(), 1000u);
    EXPECT_EQ(lines.back(), "line 2499");
    platform::ClearRecordedMessages();
    platform::SetMessageEcho(true);
}
