// The stop signals (SIGINT, SIGTERM, SIGHUP) caught, so that a program ends its work before it goes, and then goes
// by the signal, as the shell expects.
#pragma once

namespace platform {

// What a write to a pipe whose reader has gone (SIGPIPE) does while the signals are caught.
enum class EBrokenPipe {
    Ends,  // the default: the program ends at once
    Stops, // a stop as the others (a console program whose output was piped into one that has ended)
};

// While it lives, SIGINT, SIGTERM and SIGHUP no longer end the process at once. The first stop signal turns
// StopSignalled() true and Handle() readable, so a loop that waits on it wakes at once; SIGINT and SIGTERM then go
// back to their default action, so that a second Ctrl+C or kill ends a program whose last work hangs, while SIGHUP
// stays caught (a closed terminal hangs its programs up more than once). A signal that was ignored when it was made
// stays ignored (a program started in the background of a script, or under nohup), and a handler put in before it
// stays. Make it before anything that puts in its own handlers where it finds the default (SDL does). One at a time
// in a process.
class CStopSignals {
public:
    explicit CStopSignals(EBrokenPipe brokenPipe = EBrokenPipe::Ends);
    // Puts back the handling that was there before and forgets the stop.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // A descriptor that turns readable once a stop signal came (-1 when the pipe could not be made).
    int Handle() const;
    // The first stop signal that came, 0 when none.
    int Caught() const;
    // Flushes the standard streams and ends the process as the signal caught would have ended it unhandled (a parent
    // sees the same wait status); returns when none was caught.
    void EndAsCaught();
};

// True once a stop signal has come while a CStopSignals lives.
bool StopSignalled();

} // namespace platform
