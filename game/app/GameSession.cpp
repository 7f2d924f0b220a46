// Starting a network game: hosting or joining with the version check, the host's files for its clients, and a
// client's requests for the scenario's names and files.
#include "game/app/Game.h"

#include "core/util/FileNames.h"
#include "game/app/FileTransfer.h"
#include "game/app/SavedGame.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "core/util/ByteStream.h"
#include "core/util/Compression.h"
#include "net/session/NetGameSession.h"
#include "platform/net/Tcp.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Host and clients present the same password while accounts are not required.
const char* const kDefaultPassword = "zrplayer";
// A client gives up on the host's names or a file after this long without a block.
constexpr uint32_t kFileWaitMs = 30000;
constexpr int kWaitSliceMs = 30;
// The lobby is drawn anew at most this often while a start waits.
constexpr uint32_t kWaitDrawMs = 33;

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

std::string CGame::OwnAddressText() const
{
    uint32_t address = 0;
    if (!m_config.strBindAddress.empty() && platform::net::ParseAddress(m_config.strBindAddress, &address))
        return m_config.strBindAddress;
    return platform::net::FormatAddress(platform::net::OwnAddress());
}

void CGame::HookSession()
{
    if (!m_pSession)
        return;
    CSessionHooks hooks;
    hooks.fnAddMessage = [this](const std::string& text, int32_t roleMask, int32_t kind, uint32_t colour,
                                int32_t sender) { AddMessage(text, roleMask, kind, colour, sender); };
    hooks.fnTimerBase = [this] { return m_timer.GetBase(); };
    hooks.fnSetTimerBase = [this](int32_t base) { m_timer.SetBase(base); };
    // The version check cannot be given up; a window closed meanwhile gives up the files that follow.
    hooks.fnWhileWaiting = [this] { WhileWaiting(); };
    m_pSession->SetHooks(std::move(hooks));
}

int CGame::StartSession(std::string& hostVersion)
{
    m_pSession.reset();
    CNetConfig config;
    config.nTcpPort = m_config.nTcpPort;
    config.nUdpPort = m_config.nUdpPort;
    platform::net::ParseAddress(OwnAddressText(), &config.uBindAddress);
    const std::string typed = m_pLobby ? m_pLobby->m_strPlayerName : m_strPlayerName;
    const bool host = (m_uMode & kModeHosting) != 0;
    if (host) {
        CHostSettings settings;
        settings.SetDefaults(config);
        settings.strPlayerName = typed;
        if (!settings.StartHost(m_pSession, config, 0) || !m_pSession)
            return 2;
    } else {
        const std::string name = typed.empty() ? "New Player" : typed;
        m_pSession = std::make_unique<CNetGameSession>(kSessionMaxPlayers, config);
        NetSessionInfo info;
        info.strName = "ZR Host";
        info.nValue = 1;
        info.nMaxPlayers = kSessionMaxPlayers;
        bool joined = m_pSession->SetHostAddress(m_strHostAddress);
        if (joined) {
            const auto a = m_pSession->GetHostAddress();
            info.uAddress = static_cast<uint32_t>(a[0]) << 24 | static_cast<uint32_t>(a[1]) << 16 |
                            static_cast<uint32_t>(a[2]) << 8 | a[3];
            joined = m_pSession->JoinSession(info, name) && m_pSession->SendJoinRequest(name, kDefaultPassword);
        }
        if (!joined) {
            m_pSession.reset();
            return 2;
        }
    }
    HookSession();
    m_bAuthority = host;
    const int check = m_pSession->CheckVersion(m_strProductVersion, hostVersion, m_strBasePath);
    // A client here has its id: it reached the host, which then did not let it in (it ended the connection, refused
    // the join or never answered). (The old lobby told it to check the host's address.)
    if (check == CNetGameSession::kVersionNoAnswer && !host)
        m_eJoinTrouble = EJoinTrouble::NotLetIn;
    if (check != CNetGameSession::kVersionSame) {
        m_pSession.reset();
        m_bAuthority = true;
        if (check == CNetGameSession::kVersionRefused) {
            m_uMode |= kModeJoinRefused;
            return 1;
        }
        return check == CNetGameSession::kVersionDiffers ? 0 : 2;
    }
    m_pSession->MarkStarted();
    return 3;
}

bool CGame::StartNetworkGame()
{
    const bool host = (m_uMode & kModeHosting) != 0;
    m_eJoinTrouble = EJoinTrouble::None;
    m_uWaitDrawn = 0;
    m_strHostAddress = host ? std::string() : (m_pLobby ? m_pLobby->m_strHostAddress : m_strHostAddress);
    SaveSettings();
    std::string hostVersion;
    const int result = StartSession(hostVersion);
    auto backToLobby = [this] {
        m_pSession.reset();
        m_bAuthority = true;
        m_uMode &= ~(kModeNetworked | kModeHosting | kModeFromSave | kModeBriefing);
        m_uMode |= kModeLobby;
        SetPaused(false);
        return false;
    };
    if (result != 3) {
        if (m_pLobby) {
            if (result == 1)
                m_pLobby->ShowScenarioStarted();
            else if (result == 0)
                m_pLobby->ShowVersionMismatch(m_strProductVersion, hostVersion);
            else if (m_eJoinTrouble == EJoinTrouble::NotLetIn)
                m_pLobby->ShowNotLetIn();
            else
                m_pLobby->ShowJoinFailed();
        }
        return backToLobby();
    }
    // The lobby's pause before the start reached no one else: every machine starts the network game running.
    m_uMode &= ~kModePaused;
    // The session's own record first; then a host holds every role until others take theirs.
    PollNetwork();
    if (m_bAuthority && m_pRole)
        m_pRole->GrantAllRoles(m_pSession->GetLocalPlayerId());
    m_uMode = (m_uMode & ~kModeLobby) | kModeBriefing;
    const std::string chosen = m_pLobby ? m_pLobby->m_strChosenName : std::string();
    bool loaded = false;
    if (host) {
        if (m_uMode & kModeFromSave) {
            m_strSavedGameName = chosen;
            loaded = LoadSavedGame(chosen) &&
                     KeepFileForClients(kFileLog, platform::JoinPath(m_strBasePath, "ZR-Log.txt")) &&
                     KeepFileForClients(kFileSaveData,
                                        (fs::path(m_strBasePath) / "Saves" / chosen / "SaveData.zrd").string());
        } else {
            if (!chosen.empty())
                m_strScenarioName = chosen;
            loaded = LoadScenario();
        }
    } else if (RequestFilesFromHost()) {
        if (m_uMode & kModeFromSave) {
            const fs::path folder = fs::path(m_strBasePath) / "GameFromHost";
            std::error_code ec;
            fs::create_directories(folder, ec);
            // A cut save left there is finished or undone before the host's copies come, not over them later.
            m_savesCheck.Recover(folder.string());
            loaded =
                !ec &&
                ReceiveFileFromHost(kPacketSaveDataRequest, kPacketSaveDataBlock, (folder / "SaveData.zrd").string()) &&
                ReceiveFileFromHost(kPacketLogRequest, kPacketLogBlock, (folder / "ZR-Log.txt").string()) &&
                LoadSavedGame(m_strSavedGameName);
        } else {
            loaded = LoadScenario();
        }
    }
    if (!loaded) {
        // The old client said "check the Host address" whatever went wrong after the host had let it in.
        if (m_pLobby) {
            if (m_eJoinTrouble == EJoinTrouble::Lost)
                m_pLobby->ShowTransferLost();
            else if (m_eJoinTrouble == EJoinTrouble::Refused)
                m_pLobby->ShowTransferRefused();
            else if (m_eJoinTrouble == EJoinTrouble::None)
                m_pLobby->SetStatus("The game could not be loaded.");
        }
        ReleaseScenario();
        return backToLobby();
    }
    return ReadyLoadedGame();
}

bool CGame::KeepFileForClients(int slot, const std::string& path)
{
    const CFileKind* kind = FileKindOfSlot(slot);
    if (!kind)
        return false;
    m_aSendFiles[static_cast<size_t>(slot)].clear();
    int length = 0;
    unsigned char* whole = nullptr;
    if (!ReadWholeFile(platform::ResolvePathCase(path), &length, &whole)) {
        const std::string text = "Failed to open file: " + path + " (it cannot be sent to the other players)";
        platform::DebugOutput(text);
        platform::ShowMessageBox(text, "Failed to host the game", platform::MessageIcon::Error);
        return false;
    }
    int packed = 0;
    unsigned char* block = nullptr;
    const bool deflated = DeflateBuffer(length, whole, &packed, &block);
    std::free(whole);
    // The old host copied past its send buffer; the clients take no more than the limit either way.
    if (!deflated || static_cast<size_t>(length) > kind->nLimit || static_cast<size_t>(packed) > kind->nLimit) {
        std::free(block);
        const std::string text = std::string("The ") + kind->szWhat + " " + path +
                                 " is too large to send to the other players (" + std::to_string(length) +
                                 " bytes; at most " + std::to_string(kind->nLimit) + ").";
        platform::DebugOutput(text);
        platform::ShowMessageBox(text, "Failed to host the game", platform::MessageIcon::Error);
        return false;
    }
    m_aSendFiles[static_cast<size_t>(slot)].assign(block, block + packed);
    std::free(block);
    return true;
}

void CGame::AnswerRequest(int kind, int32_t sender)
{
    if (!m_pSession || !m_pSession->IsHost())
        return;
    if (kind == 8) {
        const std::string file = platform::BaseName(platform::NormalizeSeparators(m_strScenarioName));
        const bool saved = (m_uMode & kModeFromSave) != 0;
        // The names travel as the game's text; each side's file names are its own system's.
        m_pSession->SendScenarioNames(sender, platform::ShownFileName(file), !saved,
                                      saved ? platform::ShownFileName(m_strSavedGameName) : std::string());
    } else if (kind == 24) {
        m_pSession->SendJoinReply(sender, (m_uMode & kModeRunning) != 0, m_strProductVersion);
    } else if (const int slot = FileSlotOfRequest(kind); slot >= 0) {
        const std::vector<uint8_t>& file = m_aSendFiles[static_cast<size_t>(slot)];
        m_pSession->SendFileBlocks(sender, static_cast<int16_t>(kind - 1), file.data(), file.size());
    }
}

void CGame::OnPlayerLeft(int32_t id, uint32_t join)
{
    // The session has freed the record; a half message of the leaver goes too. A leave told late (held back while a
    // box was open) may come after another player joined on the id: that one stays. (The old leave named the id alone
    // and reset whoever held it.)
    m_reassembler.ResetSender(id);
    CSessionPlayer* p = m_pSession ? m_pSession->FindPlayer(id) : nullptr;
    if (p && join != 0 && p->m_uJoin == join)
        p->Reset();
}

bool CGame::JoinTrouble(EJoinTrouble trouble, const std::string& why)
{
    m_eJoinTrouble = trouble;
    platform::DebugOutput(why);
    return false;
}

bool CGame::WhileWaiting()
{
    if (m_fnWhileWaiting)
        m_fnWhileWaiting();
    const uint32_t now = platform::GetTickCount();
    if (m_uWaitDrawn == 0 || now - m_uWaitDrawn > kWaitDrawMs) {
        m_uWaitDrawn = now == 0 ? 1 : now;
        DrawWaitingFrame();
    }
    if (m_fnPumpWindow && !m_fnPumpWindow())
        m_eJoinTrouble = EJoinTrouble::Closed;
    return m_eJoinTrouble != EJoinTrouble::Closed;
}

bool CGame::WaitPacket(std::vector<uint8_t>& packet, int waitMs)
{
    if (!WhileWaiting())
        return false;
    while (m_pSession && m_pSession->WaitMessage(packet, waitMs)) {
        if (packet[2] == kPacketPlayerLeft) {
            const CPlayerLeft left = ReadPlayerLeft(packet.data(), packet.size());
            OnPlayerLeft(left.nId, left.uJoin);
            continue;
        }
        return true;
    }
    return false;
}

bool CGame::RequestFilesFromHost()
{
    if (!m_pSession)
        return false;
    m_pSession->SendRequest(kPacketNamesRequest);
    const uint32_t start = platform::GetTickCount();
    std::vector<uint8_t> packet;
    while (platform::GetTickCount() - start <= kFileWaitMs) {
        if (!WaitPacket(packet, kWaitSliceMs)) {
            if (m_eJoinTrouble == EJoinTrouble::Closed)
                return false;
            if (!m_pSession->IsClientConnectionUp())
                return JoinTrouble(EJoinTrouble::Lost, "The host went before it named its scenario");
            continue;
        }
        if (packet[2] != kPacketNames)
            continue;
        const bool noSavedGame = I32(packet.data() + 8) != 0;
        const std::string saved = platform::FileNameOfText(FieldString(packet.data() + 16, 64));
        const std::string scenario = platform::FileNameOfText(FieldString(packet.data() + 84, 64));
        // Names are used as paths here: bare names only.
        if (!IsScenarioFileName(scenario) || (!noSavedGame && !IsValidSaveName(saved)))
            return JoinTrouble(EJoinTrouble::Refused,
                               "The host named its files \"" + scenario + "\" and \"" + saved + "\": refused");
        m_strScenarioName = scenario;
        if (noSavedGame) {
            m_uMode &= ~kModeFromSave;
        } else {
            m_uMode |= kModeFromSave;
            m_strSavedGameName = saved;
        }
        return true;
    }
    return JoinTrouble(EJoinTrouble::Lost, "No scenario names came from the host");
}

bool CGame::ReceiveFileFromHost(int16_t request, int16_t reply, const std::string& target)
{
    const int slot = FileSlotOfReply(reply);
    if (!m_pSession || slot < 0 || FileSlotOfRequest(request) != slot)
        return false;
    CFileReceipt receipt(slot, target);
    m_pSession->SendRequest(request);
    if (m_pLobby)
        m_pLobby->SetStatus(TransferProgressText(slot, 0, 0));
    uint32_t last = platform::GetTickCount();
    std::vector<uint8_t> packet;
    CFileBlock block;
    while (platform::GetTickCount() - last <= kFileWaitMs) {
        if (!WaitPacket(packet, kWaitSliceMs)) {
            if (m_eJoinTrouble == EJoinTrouble::Closed)
                return false;
            if (!m_pSession->IsClientConnectionUp())
                return JoinTrouble(EJoinTrouble::Lost, "Receiving " + target + " failed: the host is gone");
            continue;
        }
        if (!ReadFileBlock(packet.data(), packet.size(), block) || block.nKind != reply)
            continue;
        last = platform::GetTickCount();
        switch (receipt.Add(block.nCounter, block.pData, block.nUsed)) {
        case CFileReceipt::EResult::Written:
            return true;
        case CFileReceipt::EResult::Failed:
            return JoinTrouble(EJoinTrouble::Refused, "Receiving " + target + " failed: " + receipt.Why());
        default:
            if (m_pLobby)
                m_pLobby->SetStatus(TransferProgressText(slot, receipt.Received(), block.nTotalKB));
            break;
        }
    }
    return JoinTrouble(EJoinTrouble::Lost, "Receiving " + target + " failed: no block from the host for 30 seconds");
}
