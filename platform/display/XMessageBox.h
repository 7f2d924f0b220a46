// A message box drawn on X by the program itself, so that the program's work goes on while it waits for its answer.
#pragma once

#include "platform/system/MessageBox.h"

namespace platform {

// Shows the box on the display DISPLAY names, over the X window `parent` (0: none), wrapped to fit the screen, and
// waits until the user answers it (OK, Return, Escape or the window's close) or a stop signal comes, calling
// ServeOpenMessageBox meanwhile. False when no display could be opened or no font loaded: nothing was shown.
bool ShowXMessageBox(const MessageRecord& message, unsigned long parent);

} // namespace platform
