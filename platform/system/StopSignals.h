// Catching the stop signals (SIGINT, SIGTERM) so that a console program can end its work before it goes.
#pragma once

namespace platform {

// While it lives, SIGINT and SIGTERM no longer end the process at once: the first one turns Handle() readable, so a
// loop that waits on it wakes at once, and puts both signals back to their default action, so that a second one
// ends a program whose last work hangs. One at a time in a process.
class CStopSignals {
public:
    CStopSignals();
    // Puts back the handling that was there before.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // A descriptor that turns readable once a stop signal came (-1 when the pipe could not be made).
    int Handle() const;
    // The signal that came, 0 when none.
    int Caught() const;
    // Ends the process as the signal caught would have ended it unhandled (a parent sees the same status); returns
    // when none was caught.
    void EndAsCaught();
};

} // namespace platform
