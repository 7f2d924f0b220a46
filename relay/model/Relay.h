// The relay's loop: receive a datagram, take its position, print it and rewrite the position file.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CPositionWriter;

constexpr int kDatagramSize = 2048;
constexpr int kReceiveBufferSize = 8192;
constexpr int kPositionXOffset = 528;
constexpr int kPositionYOffset = 532;
constexpr float kStartPosition = 150.0f;

// Loop state: the receive buffer, the last whole datagram and the last position.
struct CRelayState {
    std::vector<char> receiveBuf = std::vector<char>(kReceiveBufferSize);
    unsigned char cb[kDatagramSize] = {};
    bool m_bHaveDatagram = false;
    float lastX = kStartPosition;
    float lastY = kStartPosition;
};

// Receives into a buffer of `size` bytes: the datagram's length, or -1 on an error (a datagram longer than
// `size` included). With `waitingOnly` it does not block and gives kNothingWaiting when no datagram has come.
// A receive that waits gives kStopped when the program is to stop instead.
using RelayReceive = std::function<int(char* buffer, int size, bool waitingOnly)>;
constexpr int kNothingWaiting = -2;
constexpr int kStopped = -3;

// Most datagrams one pass takes before it hands the newest position to the writer, so a sender faster than
// the relay still sees the file rewritten.
constexpr int kMostDatagramsPerPass = 256;

// Takes a receive result whose bytes are in state.receiveBuf: exactly 2,048 bytes become the last datagram
// and give the new position; anything else keeps the previous one. True when taken.
bool TakeDatagram(CRelayState& state, int result);

// The position file's text: "%f,%f".
std::string FormatPosition(float x, float y);

// Rewrites the position file with "%f,%f" through a safe write (a synced temporary renamed over it), so a
// reader never sees it empty or half written, not even after a power cut. The file takes exactly the name
// given, as its reader opens it. A folder that cannot be synced afterwards fails nothing: `warning` tells it.
bool WritePositionFile(const std::string& path, float x, float y, std::string* warning = nullptr);

// One pass of the loop: receive (result 0 without a receiver), take and print; take and print the datagrams
// that are waiting behind it too; then hand the newest position to the writer, which rewrites the file on its
// own thread (and tells and retries a failed write there). A receive that gives kStopped ends the pass at once.
void RelayPass(CRelayState& state, const RelayReceive& receive, CPositionWriter& writer);

// Runs passes until `stop` says so (an empty hook never stops), then finishes the writer: the file is left
// whole, on the newest position. Returns the exit code, 0.
int RunRelay(CRelayState& state, const RelayReceive& receive, CPositionWriter& writer,
             const std::function<bool()>& stop);
// The same with a writer of its own on `outputPath`.
int RunRelay(CRelayState& state, const RelayReceive& receive, const std::string& outputPath,
             const std::function<bool()>& stop);

struct CRelayOptions {
    std::function<bool(CPositionWriter&)> stop; // asked before every pass; empty: run until killed
    int receiveTimeoutMs = 0;                   // 0: receive waits without limit
    // A descriptor that turns readable when the program is to stop (a caught stop signal), -1 for none: the
    // wait for a datagram wakes on it, and the relay ends as it does when `stop` says so, the file on the newest
    // position printed.
    int stopHandle = -1;
};

// The whole program on a folder: read "L3.ini", join the group, relay into "L3_XY_FILE". Settings that cannot
// be read or used, or a receiver that cannot be made, end it with the reason, "Error Creating Multicast
// Socket" and exit code 1; a stop ends it with 0.
int PelmoraMain(const std::string& folder, const CRelayOptions& options = {});
