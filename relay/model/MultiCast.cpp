// Multicast receiver and sender over the platform's UDP sockets.
#include "relay/model/MultiCast.h"

#include "relay/model/Console.h"
#include "relay/model/NetSupport.h"

#include <cerrno>
#include <vector>

// Sets the socket up in a fixed order: open, address reuse, bind, multicast-all off, join, then
// the receive buffer. Any failure after Open keeps the error code, prints it, closes the socket
// and returns with `good` still 0, so a caller reads the reason from errorCode().
CMultiCastReceiver::CMultiCastReceiver(uint32_t groupAddress, int port, uint32_t interfaceAddress, int32_t unused1,
                                       int32_t unused2)
    : m_nPort(port), m_nGroupAddress(groupAddress), m_nInterfaceAddress(interfaceAddress), m_nUnused1(unused1),
      m_nUnused2(unused2)
{
    m_groupAddr.address = groupAddress;
    // A port outside 0 to 65535 is stored as 0 rather than cut by the uint16_t cast: 70000 gives
    // 0, not 4464.
    m_groupAddr.port = static_cast<uint16_t>(port >= 0 && port <= 65535 ? port : 0);
    if (!m_socket.Open()) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("\nCMultiCastReceiver: Error creating socket: %s\n", SocketErrorText(m_nErrorCode));
        return;
    }
    // Reuse is asked before Bind, because it only matters for the bind; a failure here is printed
    // but does not stop the setup.
    if (!m_socket.SetReuseAddress(true))
        RelayPrintf("\nCMultiCastReceiver: SO_REUSEADDR failed; %s \n", SocketErrorText(m_socket.LastError()));
    // Bound to the wildcard address on the group's port. Which groups reach the socket is decided
    // by the multicast-all option and the join below, not by the bind.
    if (!m_socket.Bind(platform::net::kAnyAddress, port)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastReceiver bind() error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    // Bound to the wildcard address, Linux would also hand over the groups other programs joined on this port.
    if (!m_socket.SetMulticastAll(false)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastReceiver IP_MULTICAST_ALL error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    // The old code joined on the host name's address, which is loopback on Debian: 0 now means the default
    // interface.
    if (!m_socket.JoinGroup(groupAddress, interfaceAddress)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastReceiver IP_ADD_MEMBERSHIP error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    // Reached only after a successful join. A buffer that cannot be raised is printed there but
    // does not keep `good` at 0.
    RaiseReceiveBuffer();
    // Set last, so 1 means that every step up to and including the join succeeded.
    good = 1;
}

// Asks for kReceiveBufferAsked (8,388,608 bytes) and reads back what was granted. The system
// reports twice what it grants, so the check halves it. A report of 425,984 halves to 212,992,
// which is below the ask, and prints "about 97 datagrams" (425,984 / 4352).
void CMultiCastReceiver::RaiseReceiveBuffer()
{
    // The default buffer holds about 48 of the simulator's datagrams: a longer burst lost its newest ones.
    // SO_RCVBUFFORCE would pass net.core.rmem_max only with privileges; the administrator's bound is kept.
    if (!m_socket.SetReceiveBufferSize(kReceiveBufferAsked))
        RelayPrintf("\nCMultiCastReceiver: SO_RCVBUF failed; %s \n", SocketErrorText(m_socket.LastError()));
    m_nReceiveBuffer = m_socket.ReceiveBufferSize();
    // A negative size (unknown) skips the line and is kept as is for receiveBufferBytes().
    if (m_nReceiveBuffer >= 0 && m_nReceiveBuffer / 2 < kReceiveBufferAsked)
        RelayPrintf("CMultiCastReceiver: receive buffer %d bytes, about %d datagrams (net.core.rmem_max bounds it)\n",
                    m_nReceiveBuffer, m_nReceiveBuffer / kDatagramFootprint);
}

CMultiCastReceiver::~CMultiCastReceiver()
{
    Close();
}

int CMultiCastReceiver::receive(char* buffer, int size)
{
    // ReceiveFrom also fills m_senderAddr, which senderAddress() returns afterwards.
    int got = m_socket.ReceiveFrom(buffer, size, &m_senderAddr);
    if (got < 0) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("recvfrom returned SOCKET_ERROR %s\n", SocketErrorText(m_nErrorCode));
        // Any failure gives exactly -1, which stays apart from kNothingWaiting (-2) and kStopped
        // (-3), the values the relay's receive hook adds.
        return -1;
    }
    return got;
}

bool CMultiCastReceiver::datagramWaiting()
{
    // A zero wait polls without blocking; any result other than Ready, an error included, counts
    // as nothing waiting.
    return m_socket.WaitReadable(0) == platform::net::WaitResult::Ready;
}

void CMultiCastReceiver::Close()
{
    m_socket.Close();
    // Cleared so that callers checking `good` see the receiver as no longer usable.
    good = 0;
}

// Same pattern as the receiver: open, reuse, bind, outgoing interface, time-to-live. A failure
// after Open closes the socket with its error code kept and `good` at 0.
CMultiCastSender::CMultiCastSender(uint32_t groupAddress, int port, uint32_t interfaceAddress, int ttl, int32_t unused1,
                                   int32_t unused2)
    : m_nInterfaceAddress(interfaceAddress), m_nUnused1(unused1), m_nUnused2(unused2)
{
    m_groupAddr.address = groupAddress;
    m_groupAddr.port = static_cast<uint16_t>(port >= 0 && port <= 65535 ? port : 0);
    if (!m_socket.Open()) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("\nCMultiCastSender: Error creating socket: %s\n", SocketErrorText(m_nErrorCode));
        return;
    }
    if (!m_socket.SetReuseAddress(true))
        RelayPrintf("\nCMultiCastSender: SO_REUSEADDR failed; %s \n", SocketErrorText(m_socket.LastError()));
    // Bound to the interface address on the group's port, so datagrams leave from that port.
    if (!m_socket.Bind(interfaceAddress, port)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastSender bind() error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    // Binding alone does not pick the outgoing interface on Linux.
    if (interfaceAddress != platform::net::kAnyAddress && !m_socket.SetMulticastInterface(interfaceAddress)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastSender IP_MULTICAST_IF error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    if (!m_socket.SetMulticastTtl(ttl)) {
        m_nErrorCode = m_socket.LastError();
        RelayPrintf("CMultiCastSender IP_MULTICAST_TTL error: %s\n", SocketErrorText(m_nErrorCode));
        m_socket.Close();
        return;
    }
    good = 1;
}

CMultiCastSender::~CMultiCastSender()
{
    Close();
}

bool CMultiCastSender::Send(const void* data, int length)
{
    // Only a negative result counts as a failure; the error code is kept for errorCode().
    if (m_socket.SendTo(m_groupAddr, data, length) < 0) {
        m_nErrorCode = m_socket.LastError();
        return false;
    }
    return true;
}

bool CMultiCastSender::SendFrame(const void* data, int length)
{
    // A null or empty frame fails with EINVAL before the counter moves, so it uses up no frame
    // number.
    if (!data || length <= 0) {
        m_nErrorCode = EINVAL;
        return false;
    }
    std::vector<unsigned char> first, second;
    SplitFrame(static_cast<const unsigned char*>(data), length, m_nFrameCount, &first, &second);
    // Incremented through uint32_t so that 2,147,483,647 wraps to -2,147,483,648 without signed
    // overflow. The number advances even if a send below fails, so a failed frame's number is not
    // reused.
    m_nFrameCount = static_cast<int32_t>(static_cast<uint32_t>(m_nFrameCount) + 1u);
    // The second packet is sent only when the first one went out.
    return Send(first.data(), static_cast<int>(first.size())) && Send(second.data(), static_cast<int>(second.size()));
}

void CMultiCastSender::Close()
{
    m_socket.Close();
    // Cleared, as in the receiver's Close, so `good` reports the socket as closed.
    good = 0;
}
