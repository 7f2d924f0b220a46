// For tests on a hand-driven clock: whether a session's connections are waiting on the clock alone.
#pragma once

#include "net/session/NetGameSession.h"
#include "net/transport/NetPlayer.h"

#include <cstdint>
#include <vector>

namespace nettest {

// Every connection of `session` whose threads still run has looked at the present time and found no bound passed;
// none is on its way out. Only then does moving the clock stand for time passing rather than for slow threads.
inline bool WaitsForTheClock(CNetGameSession& session)
{
    std::vector<const NetPlayer*> connections = {session.GetClientConnection()};
    for (int32_t id = 0; id < session.SlotCount(); ++id)
        connections.push_back(session.FindConnection(id));
    for (const NetPlayer* connection : connections) {
        if (!connection)
            continue;
        const CNetProgress p = connection->Progress();
        if (p.nThreadsLeft > 0 && (p.bStopping || p.uReceiverAt != session.Now()))
            return false;
    }
    return true;
}

} // namespace nettest
