// Stop signals (SIGTERM, SIGINT) caught as a count that the program's loops read, so a stop ends the program from
// wherever it waits.
#pragma once

namespace platform {

// Catches SIGTERM and SIGINT, each where the program has not put in a handler of its own. Call it before SDL starts,
// else SDL's handler is there first and stays.
void CatchStopSignals();

// How many stop signals have come since the start (or the last reset).
unsigned StopSignalCount();
inline bool StopSignalled()
{
    return StopSignalCount() > 0;
}

// Forgets the stops counted so far (tests).
void ResetStopSignals();

} // namespace platform
