// Saves of several files that a crash or a power cut cut short, finished or undone when an editor or the game
// next looks at their folder, with the words that tell the user which.
#pragma once

#include <string>
#include <vector>

// The title of those messages.
extern const char* const kInterruptedSaveTitle; // "Interrupted Save"

// Finishes or undoes each save cut short in `folder` (and its "Maps" folder when `withMaps`), each whole; one message
// for each: which files were finished or put back, or why nothing could be done (then nothing was touched).
std::vector<std::string> FinishInterruptedSaves(const std::string& folder, bool withMaps = false);

// One save cut short, as the recovery of its folder left it.
struct SInterruptedSave {
    std::string message;            // the words FinishInterruptedSaves gives for it
    bool failed = false;            // it could be neither finished nor undone: its files are not whole
    std::string journal;            // its note's path
    std::vector<std::string> files; // the files it names; for a note that cannot be read, the one it is named after
};

// FinishInterruptedSaves, with what each recovery names beside its message.
std::vector<SInterruptedSave> RecoverInterruptedSaves(const std::string& folder, bool withMaps = false);
