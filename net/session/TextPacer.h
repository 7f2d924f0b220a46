// A client's own text lines on their way to the host, paced so they reach it within its text allowance whatever the
// link did meanwhile.
#pragma once

#include "net/session/LineRate.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// Lines a client sends wait here in order and leave at most kLinesPerSecond with a burst of kBurstLines, while fewer
// than kOnTheirWay of them are sent and not yet back from the host (which passes every line on to its sender too).
// So however a link holds lines back and lets them go at once, the host gets at most kOnTheirWay + kBurstLines of
// them together and kLinesPerSecond after that: within its allowance, an older host's as well, and a person's lines
// typed during a silence all arrive once it ends. A line that does not come back within the give-up time no longer
// counts as on its way (the host refused it, or never passes lines on).
class CTextPacer {
public:
    static constexpr size_t kOnTheirWay = 3;
    static constexpr uint64_t kLinesPerSecond = 3;
    static constexpr uint64_t kBurstLines = 4;
    // Lines that may wait; one more is refused.
    static constexpr size_t kWaitingMost = 64;
    using Packet = std::vector<uint8_t>;

    // Adds a line (its whole packet) behind the waiting ones; false, and nothing kept, when too many wait.
    bool Add(Packet packet);
    // Lines on their way for `giveUpMs` or more no longer count (none is told: a leave, which tells each, does not
    // call it).
    void GiveUpStale(uint32_t now, uint32_t giveUpMs);
    // Takes the lines that may go at `now`, in order, and counts them on their way.
    std::vector<Packet> TakeDue(uint32_t now);
    // Takes every waiting line, whatever the pace (the lines cannot go).
    std::vector<Packet> TakeAll();
    // Takes the lines on their way that have not come back (the player leaves without them), oldest first.
    std::vector<Packet> TakeOnTheirWay();
    // One of this player's lines came back from the host.
    void OnReturned();
    size_t Waiting() const { return m_aWaiting.size(); }
    size_t OnTheirWay() const { return m_aOnTheirWay.size(); }

private:
    struct Sent {
        uint32_t uAt;
        Packet packet;
    };
    std::deque<Packet> m_aWaiting;
    std::deque<Sent> m_aOnTheirWay; // oldest first
    CLineRate m_rate{kLinesPerSecond, kBurstLines};
};
