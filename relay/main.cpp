// Pelmora: relays positions from multicast datagrams into "L3_XY_FILE" in the current folder.
#include "platform/system/Paths.h"
#include "platform/system/StopSignals.h"
#include "relay/model/Relay.h"

int main()
{
    // Ctrl+C, SIGTERM, a closed terminal (SIGHUP) and a console piped into a program that has ended (SIGPIPE) end the
    // loop, so the writer's last try puts the newest position in the file; the program then ends by the signal, as
    // it did when the signal killed it.
    platform::CStopSignals signals(platform::EBrokenPipe::Stops);
    CRelayOptions options;
    options.stopHandle = signals.Handle();
    const int code = PelmoraMain(platform::CurrentFolder(), options);
    signals.EndAsCaught();
    return code;
}
