// Fuzz target: the "SaveData.zrd" header from arbitrary bytes (the state blocks have their owners' targets).
#include "game/app/SavedGame.h"
#include "core/util/ByteStream.h"
#include "core/util/FileNames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CByteReader in(data, size);
    CSaveHeader header;
    std::string error;
    if (!ReadSaveHeader(in, header, &error))
        return 0;
    if (header.aReadings.empty() || header.strScenario != header.aReadings.front())
        __builtin_trap();
    IsSaveNewer("1.0", header.strVersion);
    // Each reading is a scenario's file name that stays in its folder, and a save of it is written and read back
    // among its readings.
    for (const std::string& reading : header.aReadings) {
        if (!IsScenarioFileName(reading) || !IsBareFileName(reading) || !HasScenarioExtension(reading))
            __builtin_trap();
        CSaveHeader chosen = header;
        ChooseSavedScenario(chosen, [&](const std::string& name) { return name == reading; });
        CByteWriter out;
        if (chosen.strScenario != reading || !WriteSaveHeader(out, chosen) || out.Size() != kSaveHeaderSize)
            __builtin_trap();
        CByteReader back(out.Bytes(), out.Size());
        CSaveHeader again;
        if (!ReadSaveHeader(back, again) ||
            std::find(again.aReadings.begin(), again.aReadings.end(), reading) == again.aReadings.end())
            __builtin_trap();
    }
    return 0;
}
