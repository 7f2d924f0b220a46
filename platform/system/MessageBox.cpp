// Message boxes and debugger output with a recorded history.
#include "platform/system/MessageBox.h"

#include "platform/system/StopSignals.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Shared state behind every function here; one mutex guards all of its fields, and State() hands
// out the single instance.
struct MessageState {
    std::mutex lock;
    IMessageBoxBackend* backend = nullptr;
    std::vector<MessageRecord> messages;
    std::vector<std::string> debug;
    bool echo = true;
    std::function<void()> service;
    bool serving = false;
};

// The record keeps the latest lines only, so a long run does not grow without end.
constexpr size_t kMaxRecorded = 1000;

// Once the list holds kMaxRecorded items, the oldest half goes before the push: at 1000 entries,
// 500 are erased and the new one makes 501, so the list never exceeds 1000.
template <class T> void PushBounded(std::vector<T>& list, T item)
{
    if (list.size() >= kMaxRecorded)
        list.erase(list.begin(), list.begin() + kMaxRecorded / 2);
    list.push_back(std::move(item));
}

MessageState& State()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static MessageState state;
    return state;
}

const char* IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return "info";
    case MessageIcon::Warning:
        return "warning";
    case MessageIcon::Error:
        return "error";
    default:
        return "message";
    }
}

} // namespace

void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon)
{
    MessageRecord record{text, title, icon};
    // The backend is copied out under the lock and called after it is released, because Show may
    // call ServeOpenMessageBox, which takes the same non-recursive mutex.
    IMessageBoxBackend* backend = nullptr;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        PushBounded(State().messages, record);
        // After a stop nothing may wait for an answer: the program is ending.
        backend = StopSignalled() ? nullptr : State().backend;
        if (!backend && State().echo)
            std::fprintf(stderr, "[%s] %s: %s\n", IconName(icon), title.c_str(), text.c_str());
    }
    if (backend)
        backend->Show(record);
}

void ReportUnloadableFile(const std::string& path, const std::string& title)
{
    const std::string text = " Couldn't load " + path + "\n";
    ShowMessageBox(text, title);
    DebugOutput(text);
}

void DebugOutput(const std::string& text)
{
    std::lock_guard<std::mutex> guard(State().lock);
    PushBounded(State().debug, text);
    if (State().echo)
        std::fprintf(stderr, "%s%s", text.c_str(), (!text.empty() && text.back() == '\n') ? "" : "\n");
}

void SetMessageBoxService(std::function<void()> service)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().service = std::move(service);
}

bool ServeOpenMessageBox()
{
    if (StopSignalled())
        return false;
    std::function<void()> service;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // While the service is already running (a box opened from inside it), this returns true
        // without re-entering, so that box stays open.
        if (State().serving || !State().service)
            return true;
        service = State().service;
        State().serving = true;
    }
    // The destructor clears serving even if the service throws, so later boxes can run the service
    // again.
    struct Done {
        ~Done()
        {
            std::lock_guard<std::mutex> guard(State().lock);
            State().serving = false;
        }
    } done;
    service();
    // A stop signalled while the service ran makes this return false, telling the backend to close
    // the box.
    return !StopSignalled();
}

IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend)
{
    std::lock_guard<std::mutex> guard(State().lock);
    IMessageBoxBackend* old = State().backend;
    State().backend = backend;
    return old;
}

std::vector<MessageRecord> RecordedMessages()
{
    std::lock_guard<std::mutex> guard(State().lock);
    // Returns a copy taken under the lock, so callers can read it while other threads keep
    // recording.
    return State().messages;
}

std::vector<std::string> RecordedDebugOutput()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().debug;
}

void ClearRecordedMessages()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().messages.clear();
    State().debug.clear();
}

void SetMessageEcho(bool echo)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().echo = echo;
}

} // namespace platform
