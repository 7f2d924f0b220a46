// Saved games: the "SaveData.zrd" header, the order of its state blocks, save folders and their removal.
#pragma once

#include "game/app/PlayInstant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CByteReader;
class CByteWriter;
class CIncidentWorld;
class CSquadGame;

constexpr size_t kSaveVersionSize = 12;
constexpr size_t kSaveScenarioSize = 50;
constexpr size_t kSaveHeaderSize = kSaveVersionSize + kSaveScenarioSize + 4;
// Largest "SaveData.zrd" read back.
constexpr size_t kSaveDataMaxBytes = 32u * 1024u * 1024u;

struct CSaveHeader {
    std::string strVersion;  // the writing program's version text
    std::string strScenario; // the scenario file name (".zri", no folders)
    int32_t nIAPMark = 0;    // HHMM at which the current IAP period began
    // On reading: every file name the stored bytes can stand for, the Windows-1252 text first (ChooseSavedScenario).
    std::vector<std::string> aReadings{};
};

// The 66-byte header: version (12 bytes, zero padded), scenario file name (50 bytes, zero padded), IAP mark. The
// scenario's name is stored as the game's text (platform::StoredFileName), without its ".zri" when the whole name
// does not fit; the reader adds it back. False, with the reason in words a player understands, when the version
// or the name does not fit even so, the name is no scenario file (IsScenarioFileName), or the stored name would not
// read back as that file.
bool WriteSaveHeader(CByteWriter& out, const CSaveHeader& header, std::string* why = nullptr);
// Reads and checks the header: terminated texts, a scenario name that reads as a scenario file name
// (IsScenarioFileName: no folders, dots inside the name are ordinary). `strScenario` is the Windows-1252 reading;
// `aReadings` also holds the older UTF-8 one where it differs, and for a long name ending in ".zri" the same with
// ".zri" added. False with a reason otherwise.
bool ReadSaveHeader(CByteReader& in, CSaveHeader& header, std::string* error = nullptr);
// Makes `strScenario` the first reading that `known` takes (the save folder holds that file, or the host named it),
// or the first reading when it takes none.
void ChooseSavedScenario(CSaveHeader& header, const std::function<bool(const std::string&)>& known);
// True when a file of version `saved` is newer than the running `running` (byte-wise, as strcmp).
bool IsSaveNewer(const std::string& running, const std::string& saved);
// A save name is one folder name: not empty, no separators, not "." or "..", at most 63 characters.
bool IsValidSaveName(const std::string& name);
// Why a new save cannot take the name, in words a player understands; empty when it can. A name of only spaces is
// refused (a save of such a name from an earlier version still loads).
std::string SaveNameProblem(const std::string& name);

// Whether a folder is a saved game as the game's lists show it: a folder (not a link) whose "SaveData.zrd" opens
// and begins with a whole header naming a scenario, whatever else the folder holds. Only such a folder is saved over.
bool HoldsSave(const std::string& folder);

// After the eight blocks: the incident world's pass timers and fire cursor ("ZUR1" and five int32), which the
// blocks leave out. The reader takes none at all (an older save) or exactly one whose values a game can have
// written; anything else is refused and nothing is set.
void SaveRunTrailer(const CIncidentWorld* world, CByteWriter& out);
bool ReadRunTrailer(CByteReader& in, CIncidentWorld* world);

// After the run trailer: the squads' movement that their records leave out ("ZSM1", then both managers' movement
// records), so that moving squads go on along the same paths at the same speeds. A save without it (an older
// one) is taken; its moving squads ask for their paths again.
void SaveSquadMovement(const CSquadGame* squads, CByteWriter& out);
bool ReadSquadMovement(CByteReader& in, CSquadGame* squads);
// Everything after the eight blocks, each part missing in older saves from where it is missing on: the run
// trailer, the squads' movement (the movement alone in a game without an incident world), the incident world's
// tile marks (IncidentWorld.h), the instant of play (PlayInstant.h). Anything else is refused. `instant` is the
// saved one, or a fresh one when none is saved.
bool ReadSaveTail(CByteReader& in, CIncidentWorld* world, CSquadGame* squads, CPlayInstant& instant);

// Removes a folder and everything in it; symbolic links are removed as links and never followed. True when
// the folder itself is gone. Removals go through the platform's file layer.
bool DeleteFolderTree(const std::string& folder);

// Clears what killed saves left in the folder of saved games: the folders a save fills ("<name>.~<pid>.saving")
// and keeps the old save in while the new one takes its name ("<name>.~<pid>.old"), of writers no longer
// running, and their forms without a writer of earlier versions. A kept-aside old save whose name no save holds
// any more takes it back. Returns how many folders were removed.
int RemoveStaleSaveFolders(const std::string& saves);

// The EOC unit data's block: 4 bytes, five 32-byte section records, 5 x 28 unit values.
constexpr size_t kEOCBlockSize = 4 + 5 * 32 + 5 * 28 * 4;
