// Saving the running game into "Saves/<name>" and restoring it: header, state blocks in order, folder handling.
#include "game/app/SavedGame.h"

#include "core/world/AreaMapData.h"
#include "core/world/SpriteManager.h"
#include "game/app/FileTransfer.h"
#include "game/app/Game.h"
#include "game/app/ScenarioLoad.h"
#include "game/app/ScenarioLoadRuntime.h"
#include "game/rules/RulesGame.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/sim/IncidentWorld.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "core/util/ByteStream.h"
#include "core/util/FileNames.h"
#include "platform/system/MessageBox.h"
#include "platform/system/FileLayer.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// Reads a fixed field into a terminated text; false when the field has no terminator.
bool ReadTerminated(CByteReader& in, size_t width, std::string& out)
{
    std::vector<char> buffer(width + 1, '\0');
    if (!in.ReadBytes(buffer.data(), width))
        return false;
    if (std::memchr(buffer.data(), '\0', width) == nullptr)
        return false;
    out = buffer.data();
    return true;
}

constexpr size_t kExtensionSize = 4; // ".zri"

// The file names a stored scenario name stands for: the Windows-1252 text it is written in, then the older UTF-8
// form where that differs. A name as long as a shortened one is written (the whole did not fit) may lack its ".zri",
// or end in ".zri" and still be shortened: it reads with ".zri" added as well.
std::vector<std::string> ReadingsOfStored(const std::string& stored)
{
    const bool whole = HasScenarioExtension(stored);
    const bool shortened = stored.size() + kExtensionSize >= kSaveScenarioSize;
    std::vector<std::string> readings;
    for (const std::string& text : {platform::FileNameOfText(stored), platform::FileNameOfStored(stored)})
        for (const std::string& name : {whole ? text : std::string(), shortened ? text + ".zri" : std::string()})
            if (!text.empty() && !name.empty() && IsScenarioFileName(name) &&
                std::find(readings.begin(), readings.end(), name) == readings.end())
                readings.push_back(name);
    return readings;
}

enum class ECopied { Done, Missing, Failed };

// Copies a file safely over any old target. A target that is its own source is left alone. Missing only when
// the source is not there at all; any other failure (a full disk, an unreadable source) gives its reason.
ECopied CopyFile(const fs::path& from, const fs::path& to, std::string& why)
{
    std::error_code ec;
    const fs::path source = platform::ResolvePathCase(from.string());
    const fs::file_status status = fs::status(source, ec);
    if (status.type() == fs::file_type::not_found) {
        why = "the file was not found";
        return ECopied::Missing;
    }
    if (status.type() != fs::file_type::regular) {
        why = ec ? ec.message() : "it is not a file";
        return ECopied::Failed;
    }
    if (fs::equivalent(source, to, ec))
        return ECopied::Done;
    std::string error;
    if (platform::CopyFileSafely(source.string(), to.string(), &error))
        return ECopied::Done;
    platform::DebugOutput(error);
    why = platform::ReasonOf(error);
    return ECopied::Failed;
}

bool CopyOne(const fs::path& from, const fs::path& to)
{
    std::string why;
    return CopyFile(from, to, why) == ECopied::Done;
}

bool ReadWholeFileBounded(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kSaveDataMaxBytes)
        return false;
    FILE* file = std::fopen(path.string().c_str(), "rb");
    if (!file)
        return false;
    bytes.resize(static_cast<size_t>(size));
    const bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return ok;
}

// The station resources go through a FILE: a scratch file stands between them and the byte buffer.
bool SaveStations(const CSpriteManager* stations, CByteWriter& out)
{
    if (!stations)
        return true;
    FILE* scratch = std::tmpfile();
    if (!scratch)
        return false;
    bool ok = stations->SaveStationResources(scratch);
    const long size = std::ftell(scratch);
    std::rewind(scratch);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    ok = ok && size >= 0 && (bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), scratch) == bytes.size());
    std::fclose(scratch);
    if (ok)
        out.WriteBytes(bytes.data(), bytes.size());
    return ok;
}

bool LoadStations(CSpriteManager* stations, CByteReader& in)
{
    if (!stations)
        return true;
    FILE* scratch = std::tmpfile();
    if (!scratch)
        return false;
    const size_t rest = in.Remaining();
    bool ok = rest == 0 || std::fwrite(in.Current(), 1, rest, scratch) == rest;
    std::rewind(scratch);
    ok = ok && stations->LoadStationResources(scratch);
    const long used = std::ftell(scratch);
    std::fclose(scratch);
    return ok && used >= 0 && in.Skip(static_cast<size_t>(used));
}

// After the eight blocks: the incident world's pass timers, which the blocks leave out, so a restored game
// goes on exactly as the saved one would have. Readers of the blocks alone ignore it.
constexpr uint32_t kRunTrailerTag = 0x3152555A; // "ZUR1"
constexpr size_t kRunTrailerSize = 24;
// After the run trailer: the squads' movement that their records leave out.
constexpr uint32_t kSquadMovementTag = 0x314D535A; // "ZSM1"

} // namespace

void SaveRunTrailer(const CIncidentWorld* world, CByteWriter& out)
{
    if (!world)
        return;
    out.WriteU32(kRunTrailerTag);
    out.WriteI32(world->m_nFireCountdown);
    out.WriteI32(world->m_nChemicalCountdown);
    out.WriteI32(world->m_nObjectCountdown);
    out.WriteI32(world->m_nMarkerCountdown);
    out.WriteI32(world->m_pFireCursor ? world->Fires().IndexOf(world->m_pFireCursor) : -1);
}

void SaveSquadMovement(const CSquadGame* squads, CByteWriter& out)
{
    if (!squads)
        return;
    out.WriteU32(kSquadMovementTag);
    squads->SaveMovement(out);
}

bool ReadSquadMovement(CByteReader& in, CSquadGame* squads)
{
    // None at all: a save of a version that did not write it; its moving squads ask for their paths again.
    if (in.Remaining() == 0)
        return true;
    uint32_t tag = 0;
    in.ReadU32(tag);
    return in.Ok() && tag == kSquadMovementTag && squads && squads->LoadMovement(in);
}

bool ReadSaveTail(CByteReader& in, CIncidentWorld* world, CSquadGame* squads, CPlayInstant& instant)
{
    auto next = [&in] {
        uint32_t tag = 0;
        CByteReader(in.Current(), in.Remaining()).ReadU32(tag);
        return tag;
    };
    // Each part in its order, each missing in older saves from where it is missing on. The run trailer comes first
    // when there is one (a game always has an incident world to write it): anything but a later part is read as
    // one, so a damaged first part is refused.
    instant = CPlayInstant();
    const uint32_t first = next();
    if (in.Remaining() > 0 && first != kSquadMovementTag && first != kTileMarksTag && !IsPlayInstantTag(first)) {
        const size_t size = std::min(in.Remaining(), kRunTrailerSize);
        CByteReader trailer(in.Current(), size);
        if (!ReadRunTrailer(trailer, world))
            return false;
        in.Skip(size);
    }
    if (next() == kSquadMovementTag && !ReadSquadMovement(in, squads))
        return false;
    if (next() == kTileMarksTag && !(world && world->LoadTileMarks(in)))
        return false;
    if (IsPlayInstantTag(next()) && !ReadPlayInstant(in, instant))
        return false;
    return in.Remaining() == 0;
}

bool WriteSaveHeader(CByteWriter& out, const CSaveHeader& header, std::string* why)
{
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (header.strVersion.size() >= kSaveVersionSize || HasNul(header.strVersion))
        return fail("the program's version \"" + header.strVersion + "\" is longer than a saved game can hold");
    const std::string shown = "\"" + platform::ShownFileName(header.strScenario) + "\"";
    if (!HasScenarioExtension(header.strScenario))
        return fail("the scenario " + shown + " is not a scenario file (.zri)");
    if (!IsScenarioFileName(header.strScenario))
        return fail("the scenario's name " + shown +
                    " names a folder or a drive (a \\, / or :, or dots alone), so a saved game cannot hold it");
    // The scenario's file name as the game's text, a byte a character; without its ".zri" when the whole name
    // does not fit (the lists take names of up to 49 characters without it): the reader adds it back.
    std::string scenario = platform::StoredFileName(header.strScenario);
    if (scenario.size() >= kSaveScenarioSize)
        scenario.resize(scenario.size() - kExtensionSize);
    if (scenario.size() >= kSaveScenarioSize)
        return fail("the scenario's name " + shown + " is too long for a saved game");
    // Only a header that reads back naming this scenario is written: a save that cannot be loaded is never made.
    const std::vector<std::string> readings = ReadingsOfStored(scenario);
    if (std::none_of(readings.begin(), readings.end(),
                     [&](const std::string& reading) { return platform::SameFileName(reading, header.strScenario); }))
        return fail("the scenario's name " + shown + " cannot be read back from a saved game");
    // The old writer padded the version with whatever followed it in memory: zeros here.
    out.WriteFixedString(header.strVersion, kSaveVersionSize);
    out.WriteFixedString(scenario, kSaveScenarioSize);
    out.WriteI32(header.nIAPMark);
    return true;
}

bool ReadSaveHeader(CByteReader& in, CSaveHeader& header, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    std::string stored;
    if (!ReadTerminated(in, kSaveVersionSize, header.strVersion))
        return fail("the version field is damaged");
    if (!ReadTerminated(in, kSaveScenarioSize, stored))
        return fail("the scenario name is damaged");
    if (!in.ReadI32(header.nIAPMark))
        return fail("the file is too short");
    header.aReadings = ReadingsOfStored(stored);
    if (header.aReadings.empty())
        return fail("the scenario name is not a scenario file");
    header.strScenario = header.aReadings.front();
    return true;
}

void ChooseSavedScenario(CSaveHeader& header, const std::function<bool(const std::string&)>& known)
{
    if (header.aReadings.empty())
        return;
    header.strScenario = header.aReadings.front();
    for (const std::string& reading : header.aReadings)
        if (known(reading)) {
            header.strScenario = reading;
            return;
        }
}

bool IsSaveNewer(const std::string& running, const std::string& saved)
{
    return std::strcmp(running.c_str(), saved.c_str()) < 0;
}

bool IsValidSaveName(const std::string& name)
{
    // At most 63 characters of the game's text: the names travel to clients in fields of 64.
    std::string text;
    if (name.empty() || !platform::FileNameText(name, &text) || text.size() > 63 || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

std::string SaveNameProblem(const std::string& name)
{
    std::string text;
    if (!IsValidSaveName(name)) {
        if (name.empty())
            return "a saved game needs a name";
        return "\"" + platform::ShownFileName(name) + "\" cannot be the name of a saved game";
    }
    platform::FileNameText(name, &text);
    if (ShowsAsBlank(text))
        return "a saved game's name cannot be only spaces";
    return {};
}

bool HoldsSave(const std::string& folder)
{
    std::error_code ec;
    const fs::path path(folder);
    if (fs::is_symlink(path, ec) || !fs::is_directory(path, ec))
        return false;
    FILE* file = platform::OpenFile((path / "SaveData.zrd").string(), "rb");
    if (!file)
        return false;
    uint8_t bytes[kSaveHeaderSize];
    const bool whole = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    CByteReader in(bytes, sizeof bytes);
    CSaveHeader header;
    return whole && ReadSaveHeader(in, header);
}

bool ReadRunTrailer(CByteReader& in, CIncidentWorld* world)
{
    // None at all: a save of a version that did not write it.
    if (in.Remaining() == 0)
        return true;
    uint32_t tag = 0;
    int32_t v[5] = {};
    in.ReadU32(tag);
    for (int32_t& value : v)
        in.ReadI32(value);
    if (!in.Ok() || in.Remaining() != 0 || tag != kRunTrailerTag || !world)
        return false;
    // The pass timers count down from their reloads (fire 10, chemicals 10, objects 30, markers at most
    // 32767); the fire timer goes on below 0 while a long fire list is walked. The cursor is one of the fires.
    constexpr int32_t kFireCountdownFloor = -100000000;
    const bool inRange = v[0] >= kFireCountdownFloor && v[0] <= 10 && v[1] >= 0 && v[1] <= 10 && v[2] >= 0 &&
                         v[2] <= 30 && v[3] >= 0 && v[3] <= 32767 && v[4] >= -1;
    CIncidentNode* cursor = inRange && v[4] >= 0 ? world->Fires().At(v[4]) : nullptr;
    if (!inRange || (v[4] >= 0 && !cursor))
        return false;
    world->m_nFireCountdown = v[0];
    world->m_nChemicalCountdown = v[1];
    world->m_nObjectCountdown = v[2];
    world->m_nMarkerCountdown = v[3];
    world->m_pFireCursor = cursor;
    return true;
}

bool DeleteFolderTree(const std::string& folder)
{
    std::error_code ec;
    const fs::path root(folder);
    // The folder itself must be a real folder: a link named like one is not followed.
    if (fs::is_symlink(root, ec) || !fs::is_directory(fs::symlink_status(root, ec)))
        return false;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec)
            return false;
        if (fs::is_directory(status)) {
            if (!DeleteFolderTree(entry.string()))
                return false;
        } else {
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
            ec.clear();
            if (!platform::FileLayer().Remove(entry.string()))
                return false;
        }
    }
    if (ec)
        return false;
    return platform::FileLayer().Remove(root.string());
}

namespace {

enum class EPlaced { Done, NotMoved, NotSynced };

// Puts the finished folder `scratch` in place as `target` and forces the change onto the disk before the old
// save goes: at every moment a whole save of that name exists, on the disk as in the folder list. `why` tells
// what failed.
EPlaced PutSaveInPlace(const fs::path& saves, const fs::path& scratch, const fs::path& target, const fs::path& old,
                       std::string& why)
{
    platform::IFileLayer& layer = platform::FileLayer();
    auto failed = [&](EPlaced placed) {
        why = std::strerror(errno);
        return placed;
    };
    std::error_code probe;
    if (!fs::exists(fs::symlink_status(target, probe))) {
        if (!layer.Rename(scratch.string(), target.string()))
            return failed(EPlaced::NotMoved);
        return platform::SyncFolder(saves.string()) ? EPlaced::Done : failed(EPlaced::NotSynced);
    }
    fs::path previous = scratch; // where the old save is once the new one is in place
    if (!layer.Exchange(scratch.string(), target.string())) {
        // A file system without an exchange: two renames, the old save kept aside under a name the lobby skips.
        if (fs::exists(fs::symlink_status(old, probe)))
            DeleteFolderTree(old.string());
        if (!layer.Rename(target.string(), old.string()))
            return failed(EPlaced::NotMoved);
        if (!layer.Rename(scratch.string(), target.string())) {
            const int error = errno;
            layer.Rename(old.string(), target.string());
            errno = error;
            return failed(EPlaced::NotMoved);
        }
        previous = old;
    }
    // Not on the disk yet: the old save stays beside it (the next listing of the saves removes it).
    if (!platform::SyncFolder(saves.string()))
        return failed(EPlaced::NotSynced);
    DeleteFolderTree(previous.string());
    return EPlaced::Done;
}

// The folders a save of `name` by this process writes beside the save: the new one being filled, and the old
// one kept aside while the new one takes its name.
std::string WorkFolderName(const std::string& name, const char* kind)
{
    return name + ".~" + std::to_string(platform::ProcessId()) + "." + kind;
}

// A work folder's save name and writer: "<name>.~<pid>.saving" or ".old"; the writer is 0 in "<name>.saving"
// and "<name>.old" of earlier versions. False for any other name.
bool ParseWorkFolderName(const std::string& folder, std::string& name, bool& old, long& writer)
{
    std::string rest;
    for (const char* kind : {".saving", ".old"}) {
        const size_t size = std::strlen(kind);
        if (folder.size() > size && folder.compare(folder.size() - size, size, kind) == 0) {
            rest = folder.substr(0, folder.size() - size);
            old = kind[1] == 'o';
        }
    }
    writer = 0;
    const size_t mark = rest.rfind(".~");
    if (mark != std::string::npos) {
        const std::string digits = rest.substr(mark + 2);
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        writer = std::stol(digits);
        rest.erase(mark);
    }
    name = rest;
    return IsValidSaveName(name);
}

} // namespace

int RemoveStaleSaveFolders(const std::string& saves)
{
    int removed = 0;
    std::error_code ec;
    for (const std::string& folder : platform::FileLayer().ListFolder(saves)) {
        std::string name;
        bool old = false;
        long writer = 0;
        const fs::path path = fs::path(saves) / folder;
        // A save of this process is never under way while the game lists its saves.
        if (!ParseWorkFolderName(folder, name, old, writer) || fs::is_symlink(path, ec) ||
            !fs::is_directory(path, ec) ||
            (writer != 0 && writer != platform::ProcessId() && platform::IsProcessRunning(writer)))
            continue;
        // An old save whose writer died between its two renames is the only whole save of its name: it comes back.
        const fs::path target = fs::path(saves) / name;
        if (old && !fs::exists(fs::symlink_status(target, ec)) &&
            platform::FileLayer().Rename(path.string(), target.string())) {
            platform::SyncFolder(saves);
            continue;
        }
        if (DeleteFolderTree(path.string()))
            ++removed;
    }
    return removed;
}

bool CGame::SaveGame(const std::string& typed)
{
    const fs::path saves = fs::path(m_strBasePath) / "Saves";
    // A save of that name in other letter case, or in the form an earlier version gave it, is the one replaced.
    const std::string name = IsValidSaveName(typed)
                                 ? fs::path(platform::ResolveWritePath((saves / typed).string())).filename().string()
                                 : typed;
    auto fail = [&](const std::string& why) { return RefuseSave(name, why); };
    if (const std::string why = SaveNameProblem(name); !why.empty())
        return fail(why);
    if (!m_pRuntime || !m_pSquadGame || !m_pSquadGame->Scenario())
        return fail("no scenario is running");
    const CScenarioNames& names = m_pRuntime->m_names;
    const fs::path base(m_strBasePath);
    // The scenario's files are copied below: a cut save of them is finished or undone first, and one that left them
    // mixed refuses the copy.
    m_savesCheck.Recover((base / names.strScenario).parent_path().string());
    if (!RefusedScenarioFiles(m_savesCheck, (base / names.strScenario).string()).empty())
        return fail("the scenario's files were left mixed by a save that was cut short and could not be finished or "
                    "undone");
    const fs::path target = saves / name;
    const fs::path scratch = saves / WorkFolderName(name, "saving");
    const fs::path old = saves / WorkFolderName(name, "old");
    std::error_code ec;
    // Only a save is saved over: a file or folder of the player's own under that name is never moved or removed.
    if (fs::exists(fs::symlink_status(target, ec)) && !HoldsSave(target.string()))
        return fail("\"" + platform::ShownFileName(name) +
                    "\" in the Saves folder is not a saved game and is kept; choose another name");
    fs::create_directories(saves, ec);
    if (fs::exists(fs::symlink_status(scratch, ec)))
        DeleteFolderTree(scratch.string());
    if (!fs::create_directory(scratch, ec))
        return fail("the save folder cannot be made: " + ec.message());
    auto abandon = [&](const std::string& why) {
        DeleteFolderTree(scratch.string());
        return fail(why);
    };
    // Only a file that is not there may be left out; a copy that fails (a full disk) abandons the save.
    std::vector<std::string> lacking;
    std::string why;
    auto copy = [&](const fs::path& from, const std::string& file, bool needed) {
        const ECopied copied = CopyFile(from, scratch / file, why);
        if (copied == ECopied::Done)
            return true;
        if (copied == ECopied::Missing && !needed) {
            lacking.push_back(file);
            return true;
        }
        why = "\"" + file + "\" cannot be copied: " + why;
        return false;
    };

    // The scenario's files: without the scenario and its area map a save cannot be loaded; the agency list and
    // the map bitmap have stand-ins (the common agency list, a map without its picture) and are only told of.
    const fs::path scenarioFolder = (base / names.strScenario).parent_path();
    const std::string areaMap = fs::path(names.strAreaMap).filename().string();
    const std::string agencies = fs::path(names.strAgencyCsv).filename().string();
    if (!copy(base / names.strScenario, names.strFileName, true) || !copy(base / names.strAreaMap, areaMap, true) ||
        !copy(base / names.strAgencyCsv, agencies, false))
        return abandon(why);
    // The score table the end of this game would read, so that the game resumed where the scenario is not scores
    // as it would have here; without one the game ends with zeros, as it would have here too.
    const std::string scores = fs::path(names.strStem).filename().string() + " Scores.csv";
    std::string table;
    if (!m_pRules || !m_pRules->m_scoring.FindScoreTable(table))
        table = (base / names.strStem).string() + " Scores.csv";
    if (!copy(table, scores, false))
        return abandon(why);
    // Only a plain file name is copied: a folder or ".." in it would name a target outside the save folder.
    if (m_pAreaMap && m_pAreaMap->m_szMapBitmap[0] && IsBareFileName(m_pAreaMap->m_szMapBitmap)) {
        const std::string bitmap = m_pAreaMap->m_szMapBitmap;
        // From "Maps", else from beside the scenario.
        fs::path from = base / "Maps" / bitmap;
        if (!fs::exists(platform::ResolvePathCase(from.string()), ec))
            from = scenarioFolder / bitmap;
        if (!copy(from, bitmap, false))
            return abandon(why);
    }
    // The log, flushed first.
    const fs::path log = base / "ZR-Log.txt";
    m_log.CloseFile();
    const bool logCopied = copy(log, "ZR-Log.txt", true);
    m_log.OpenAppend(log.string());
    if (!logCopied)
        return abandon(why);

    // The state file.
    CByteWriter out;
    std::string error;
    if (!WriteSaveState(out, &error))
        return abandon(error);
    if (!platform::WriteFileSafely((scratch / "SaveData.zrd").string(), out.Data().data(), out.Data().size(), &error))
        return abandon("\"SaveData.zrd\" cannot be written: " + platform::ReasonOf(error));

    // Only a whole save replaces the old one of that name.
    const EPlaced placed = PutSaveInPlace(saves, scratch, target, old, why);
    if (placed == EPlaced::NotMoved)
        return abandon("the save folder cannot be put in place: " + why);
    // In place all the same: only a power cut may still lose the new name, and the old save stays beside it until the
    // saves are next listed.
    if (placed == EPlaced::NotSynced)
        AddMessage("The game is saved as \"" + platform::ShownFileName(name) +
                       "\", but the Saves folder cannot be synced to the disk (" + why + "): a power cut may lose it.",
                   -1, kMsgChat, 0, kSenderNotice);
    for (const std::string& file : lacking)
        AddMessage("The saved game \"" + platform::ShownFileName(name) + "\" has no copy of \"" +
                       platform::ShownFileName(file) + "\": the file was not found.",
                   -1, kMsgChat, 0, kSenderNotice);
    return true;
}

bool CGame::RefuseSave(const std::string& name, const std::string& why)
{
    // This machine's own line, with the reason.
    AddMessage(why.empty() ? "The game could not be saved." : "The game could not be saved: " + why + ".", -1, kMsgChat,
               0, kSenderNotice);
    platform::DebugOutput("SaveGame failed: " + name + (why.empty() ? "" : ": " + why));
    return false;
}

bool CGame::WriteSaveState(CByteWriter& out, std::string* why)
{
    if (!m_pRuntime || !m_pSquadGame || !m_pSquadGame->Scenario()) {
        if (why)
            *why = "no scenario is running";
        return false;
    }
    CSaveHeader header;
    header.strVersion = m_strProductVersion;
    header.strScenario = m_pRuntime->m_names.strFileName;
    header.nIAPMark = m_nIAPMark;
    if (!WriteSaveHeader(out, header, why))
        return false;
    m_pSquadGame->Scenario()->Save(out);
    if (m_pSquadGame->Area())
        m_pSquadGame->Area()->Save(out);
    if (m_pIncidentWorld)
        m_pIncidentWorld->SaveTo(out);
    errno = 0;
    const bool ok = SaveStations(m_pAreaSprites, out);
    if (!ok && why)
        *why = "the stations' resources cannot be written through a scratch file" +
               (errno ? ": " + std::string(std::strerror(errno)) : std::string());
    m_pRuntime->SaveScoring(out);
    m_pRuntime->SaveEngine(out);
    m_pEOCUnitData->Save(out);
    IAP_PhaseIF::WriteState(out, m_pIAP ? m_pIAP->m_nPenaltyTotal : 0);
    SaveRunTrailer(m_pIncidentWorld.get(), out);
    SaveSquadMovement(m_pSquadGame.get(), out);
    if (m_pIncidentWorld)
        m_pIncidentWorld->SaveTileMarks(out);
    WritePlayInstant(out, CapturePlayInstant());
    return ok;
}

bool CGame::LoadSavedGame(const std::string& name)
{
    auto refuse = [&](const std::string& why) {
        const std::string text = "The saved game \"" + platform::ShownFileName(name) + "\" cannot be loaded: " + why;
        platform::DebugOutput(text);
        platform::ShowMessageBox(text, "Saved game", platform::MessageIcon::Error);
        if (m_pLobby)
            m_pLobby->SetStatus(text);
        return false;
    };
    if (!IsValidSaveName(name))
        return refuse("not a save name");
    // A client reads the host's copies, received into "GameFromHost".
    const bool client = m_pSession && (m_uMode & kModeNetworked) && !m_bAuthority;
    const fs::path folder =
        client ? fs::path(m_strBasePath) / "GameFromHost" : fs::path(m_strBasePath) / "Saves" / name;
    // A cut save in the folder is finished or undone before anything there is read.
    m_savesCheck.Recover(folder.string());
    std::vector<uint8_t> bytes;
    if (!ReadWholeFileBounded(folder / "SaveData.zrd", bytes))
        return refuse("SaveData.zrd is missing or unreadable");
    CByteReader in(bytes.data(), bytes.size());
    CSaveHeader header;
    std::string why;
    if (!ReadSaveHeader(in, header, &why))
        return refuse(why);
    if (IsSaveNewer(m_strProductVersion, header.strVersion))
        return refuse("it was written by a newer version (" + header.strVersion + ")");
    // The stored name's Windows-1252 reading, unless another names the scenario's file: in the save folder, or on
    // a client the file the host named (its copy comes after).
    const std::string hosts = fs::path(platform::NormalizeSeparators(m_strScenarioName)).filename().string();
    ChooseSavedScenario(header, [&](const std::string& reading) {
        return client ? platform::SameFileName(reading, hosts) : platform::FileExists((folder / reading).string());
    });

    m_strScenarioName = (client ? "GameFromHost/" : "Saves/" + name + "/") + header.strScenario;
    m_uMode |= kModeFromSave;
    if (!LoadScenario()) {
        m_uMode &= ~kModeFromSave;
        return false;
    }
    if (!RestoreSaveState(in, header)) {
        // Nothing half-restored stays: the scenario goes, the lobby comes back.
        ReleaseScenario();
        m_uMode &= ~kModeFromSave;
        return refuse("its state is damaged");
    }

    // The log comes back with the game.
    const fs::path log = fs::path(m_strBasePath) / "ZR-Log.txt";
    m_log.CloseFile();
    if (CopyOne(folder / "ZR-Log.txt", log))
        LoadAAREvents(log.string());
    else
        m_log.OpenAppend(log.string());
    return true;
}

bool CGame::RestoreSaveState(CByteReader& in, const CSaveHeader& header)
{
    CSquadManager* scenario = m_pSquadGame->Scenario();
    CSquadManager* area = m_pSquadGame->Area();
    bool ok = scenario && area && scenario->Load(in) && area->Load(in);
    if (ok) {
        scenario->ResolveLoadedLinks();
        area->ResolveLoadedLinks();
    }
    ok = ok && m_pIncidentWorld && m_pIncidentWorld->LoadFrom(in);
    ok = ok && LoadStations(m_pAreaSprites, in);
    ok = ok && m_pRuntime->LoadScoring(in);
    ok = ok && m_pRuntime->LoadEngine(in);
    ok = ok && m_pEOCUnitData->Load(in);
    int32_t iap = 0;
    ok = ok && IAP_PhaseIF::ReadState(in, iap);
    CPlayInstant instant;
    ok = ok && ReadSaveTail(in, m_pIncidentWorld.get(), m_pSquadGame.get(), instant);
    if (!ok)
        return false;
    m_nIAPMark = header.nIAPMark;
    m_nIAPPenaltySaved = iap;
    m_uMode = (m_uMode & ~kSavedModeBits) | instant.uModeBits;
    m_resumeInstant = instant;
    // The one start-of-play pass after a load: paths asked again, area route speeds, the first sync step (44).
    m_pSquadGame->ResumeAfterLoad();
    m_pRuntime->RestoreAfterLoad();
    // Last, so that the draws of the load itself do not count: the restored game draws what the saved one would.
    if (instant.random)
        SetSimRandomState(*instant.random);
    return true;
}
