// A network game over a scenario whose save a crash cut short: the host finishes the save before it hosts and sends
// the scenario whole, and a client's own folder gets the same recovery before the host's copies are written there.
#include "NetGameFixture.h"
#include "tests/game/app/CutSave.h"

#include "core/util/InterruptedSaves.h"

namespace {

using namespace netgame;
using cutsave::ELeft;

class InterruptedSaveNetTest : public NetGameFixture {
protected:
    void TearDown() override
    {
        NetGameFixture::TearDown();
        std::error_code ec;
        for (const fs::path& dir : m_staged)
            fs::remove_all(dir, ec);
    }
    // A cut save made in a folder of its own while no session runs yet (the writer is a forked child).
    fs::path Staged(cutsave::CCutSave& save, ELeft left)
    {
        m_staged.push_back(demo_game::NewTempFolder("staged"));
        EXPECT_TRUE(save.MakeIn(m_staged.back(), left));
        return m_staged.back();
    }
    static void Put(const fs::path& staged, const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::copy(staged, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    static size_t CountTold()
    {
        size_t n = 0;
        for (const platform::MessageRecord& m : platform::RecordedMessages())
            n += m.title == kInterruptedSaveTitle;
        return n;
    }
    // A client that joins the host by the quick start, `staged` put into its folder `sub` first.
    Player& JoinOver(const fs::path& staged, const std::string& sub)
    {
        Player& client = NewPlayer(m_players.front()->G().m_pSession->GetTcpPort());
        Put(staged, client.dir / sub);
        client.G().m_pLobby->m_strPlayerName = "Ann";
        client.G().m_fnWhileWaiting = [this] { Tick(false); };
        client.G().OnKeyDown(kF6, 3);
        client.G().m_fnWhileWaiting = nullptr;
        return client;
    }
    std::vector<fs::path> m_staged;
};

TEST_F(InterruptedSaveNetTest, TheHostSendsTheFinishedScenarioAndTheClientsFolderIsRecoveredFirst)
{
    cutsave::CCutSave save(demo_game::DemoData(), "Alder");
    const fs::path atHost = Staged(save, ELeft::Finishable);
    const fs::path atClient = Staged(save, ELeft::Undoable);

    // The host's quick start hosts the first scenario listed: "Alder", finished first and told.
    Player& host = NewPlayer(0);
    Put(atHost, host.dir);
    ASSERT_EQ(save.Which(host.dir), "mixed");
    host.G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost()) << host.G().m_pLobby->m_strNotice;
    EXPECT_EQ(host.G().m_strScenarioName, "Alder.zri");
    EXPECT_EQ(save.Which(host.dir), "new");
    EXPECT_FALSE(cutsave::HasJournal(host.dir));
    EXPECT_EQ(CountTold(), 1u);

    // A client whose own folder for the host's files holds a cut save of the same names: undone before the host's
    // copies come, so that nothing puts old files back over them later. The copies are the host's, byte for byte.
    Player& client = JoinOver(atClient, "ScenarioFromHost");
    ASSERT_TRUE(client.G().m_pSession) << client.G().m_pLobby->m_strNotice;
    EXPECT_TRUE(client.G().m_uMode & kModeBriefing) << client.G().m_pLobby->m_strNotice;
    ASSERT_TRUE(client.G().m_pMap);
    EXPECT_FALSE(cutsave::HasJournal(client.dir / "ScenarioFromHost"));
    EXPECT_EQ(CountTold(), 2u);
    for (const char* file : {"Alder.zri", "Alder.zra", "Alder.csv"})
        EXPECT_EQ(demo_game::ReadFileText(client.dir / "ScenarioFromHost" / file),
                  demo_game::ReadFileText(host.dir / file))
            << file;
}

// A cut save that can be neither finished nor undone in the host's folder: the host does not offer that scenario;
// asked for it by name, it refuses to host it with the reason, and nothing of it is sent.
TEST_F(InterruptedSaveNetTest, TheHostRefusesAScenarioItCannotRecover)
{
    cutsave::CCutSave save(demo_game::DemoData(), "Alder");
    const fs::path stuck = Staged(save, ELeft::Stuck);
    Player& host = NewPlayer(0);
    Put(stuck, host.dir);
    const std::vector<std::string> before = save.Now(host.dir);
    MPlayIF& lobby = *host.G().m_pLobby;
    for (size_t button : {1, 6, 2})
        host.Click(lobby.m_rcButtons[button]);
    EXPECT_EQ(std::find(lobby.m_aList.begin(), lobby.m_aList.end(), "Alder"), lobby.m_aList.end());
    EXPECT_EQ(CountTold(), 1u);

    // Named anyway (the chosen name is what the start loads).
    platform::ClearRecordedMessages();
    lobby.m_strChosenName = "Alder.zri";
    lobby.m_uChosen |= MPlayIF::Bit(6);
    host.G().m_uMode = (host.G().m_uMode & ~kModeSingle) | kModeNetworked | kModeHosting;
    EXPECT_FALSE(host.G().StartOrJoinGame());
    EXPECT_FALSE(host.G().m_pSession);
    EXPECT_FALSE(host.G().m_pMap);
    const std::vector<platform::MessageRecord> boxes = platform::RecordedMessages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Failed to load the scenario.");
    EXPECT_NE(boxes.back().text.find("Alder.csv is no longer there"), std::string::npos) << boxes.back().text;
    EXPECT_EQ(save.Now(host.dir), before);
}

// A client resuming the host's saved game, its folder for the host's copies holding a cut save of the scenario's
// files: recovered before the copies come, which then stand whole.
TEST_F(InterruptedSaveNetTest, AClientResumingASavedGameRecoversItsFolderFirst)
{
    cutsave::CCutSave save(demo_game::DemoData(), "Alder");
    const fs::path atClient = Staged(save, ELeft::Undoable);
    const fs::path saved = SavedDemo("Drill", 2, "Alder");
    Player& host = ResumingHost(saved);
    ASSERT_TRUE(host.G().m_pSession);
    Player& client = JoinOver(atClient, "GameFromHost");
    ASSERT_TRUE(client.G().m_pSession) << client.G().m_pLobby->m_strNotice;
    ASSERT_TRUE(client.G().m_pMap) << client.G().m_pLobby->m_strNotice;
    EXPECT_TRUE(client.G().m_uMode & kModeFromSave);
    EXPECT_FALSE(cutsave::HasJournal(client.dir / "GameFromHost"));
    EXPECT_EQ(CountTold(), 1u);
    for (const char* file : {"Alder.zri", "Alder.zra", "Alder.csv", "SaveData.zrd"})
        EXPECT_EQ(demo_game::ReadFileText(client.dir / "GameFromHost" / file),
                  demo_game::ReadFileText(host.dir / "Saves" / "Drill" / file))
            << file;
}

} // namespace
