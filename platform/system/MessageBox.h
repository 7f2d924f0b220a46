// Message boxes and debugger output: one call each, with a swappable backend and a record tests can read.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error };

struct MessageRecord {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
};

// Where message boxes go. The default backend writes to stderr; a window system installs a real dialog.
class IMessageBoxBackend {
public:
    virtual ~IMessageBoxBackend() = default;
    // A backend whose box waits for the user calls ServeOpenMessageBox between its looks at the box, and closes
    // the box when that returns false.
    virtual void Show(const MessageRecord& message) = 0;
};

// Shows a message box (never blocks with the default backend) and records it. Once a stop signal has come, no box
// waits: the text goes to stderr alone.
void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon = MessageIcon::None);

// The work that goes on while a box waits for its answer (the program's network); empty: none. The service is not
// entered again from a box it opens itself.
void SetMessageBoxService(std::function<void()> service);
// Called by a backend again and again while its box is open: runs the service, and returns false once a stop signal
// has come, when the box is to close at once.
bool ServeOpenMessageBox();

// The one report of a picture, font, cursor or sound file that is missing or cannot be read: " Couldn't load
// <path>" in a box titled `title` (the loader's name) and in the debug output.
void ReportUnloadableFile(const std::string& path, const std::string& title);

// Text meant for developers: stderr and the record.
void DebugOutput(const std::string& text);

// Installs a backend (not owned); null restores the stderr backend. Returns the backend installed before.
IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend);

// What has been shown or written since the last clear (the latest 1,000 at most).
std::vector<MessageRecord> RecordedMessages();
std::vector<std::string> RecordedDebugOutput();
void ClearRecordedMessages();

// Silences stderr echo (the record is kept); tests that expect many messages use it.
void SetMessageEcho(bool echo);

} // namespace platform
