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
