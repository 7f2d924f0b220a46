// UDP sockets over POSIX calls.
#include "platform/net/Socket.h"
#include "platform/net/Addresses.h"
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <utility>

namespace platform::net {
UdpSocket::~UdpSocket()
{
    Close();
}

// The descriptor is taken and `other` is left at -1, so only one object closes it.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_nLastError(other.m_nLastError)
{
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    // Without the self check, Close would shut the socket and then take back -1.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_nLastError = other.m_nLastError;
    }
    return *this;
}

// Records the error and returns false so callers can `return Fail(...)`. The int-returning methods
// use the comma form to return -1 instead.
bool UdpSocket::Fail(int error)
{
    m_nLastError = error;
    return false;
}

bool UdpSocket::Open()
{
    // Any earlier socket is closed first. SOCK_CLOEXEC keeps the descriptor from being inherited
    // across exec. A successful open clears the last error.
    Close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_fd < 0)
        return Fail(errno);
    m_nLastError = 0;
    return true;
}

void UdpSocket::Close()
{
    // Setting -1 makes Close idempotent, which the destructor and the move assignment rely on.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool UdpSocket::SetIntOption(int level, int name, int value)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (::setsockopt(m_fd, level, name, &value, sizeof value) != 0)
        return Fail(errno);
    return true;
}

bool UdpSocket::SetReuseAddress(bool on)
{
    return SetIntOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

bool UdpSocket::Bind(uint32_t address, int port)
{
    if (m_fd < 0)
        return Fail(EBADF);
    // The range is checked before narrowing to uint16_t, where 65536 would otherwise wrap to port
    // 0.
    if (port < 0 || port > 65535)
        return Fail(EINVAL);
    sockaddr_in sa = ToSockaddr(address, static_cast<uint16_t>(port));
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        return Fail(errno);
    return true;
}

int UdpSocket::LocalPort()
{
    if (m_fd < 0) {
        Fail(EBADF);
        return -1;
    }
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        Fail(errno);
        return -1;
    }
    // The port is converted from network order. After binding to port 0, this is the port the
    // system chose.
    return ntohs(sa.sin_port);
}

bool UdpSocket::JoinGroup(uint32_t group, uint32_t interfaceAddress)
{
    if (m_fd < 0)
        return Fail(EBADF);
    // Addresses arrive in host order and are converted with htonl for ip_mreq.
    auto join = [this, group](uint32_t iface) {
        ip_mreq req{};
        req.imr_multiaddr.s_addr = htonl(group);
        req.imr_interface.s_addr = htonl(iface);
        return ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req) == 0;
    };
    if (join(interfaceAddress))
        return true;
    // errno is saved before the fallback attempt can overwrite it, so a failure reports the first
    // error.
    int error = errno;
    // No route for the group (no default route either): try the first real interface.
    if (interfaceAddress == kAnyAddress && error == ENODEV) {
        uint32_t fallback = FirstNonLoopbackAddress();
        if (fallback != 0 && join(fallback))
            return true;
    }
    return Fail(error);
}

bool UdpSocket::SetMulticastAll(bool on)
{
#ifdef IP_MULTICAST_ALL
    return SetIntOption(IPPROTO_IP, IP_MULTICAST_ALL, on ? 1 : 0);
#else
    // Elsewhere a socket receives only the groups it joined.
    (void)on;
    // Succeeds whenever the socket is open; there is nothing to set.
    return m_fd >= 0 || Fail(EBADF);
#endif
}

bool UdpSocket::SetMulticastTtl(int ttl)
{
    // TTL is limited to 0–255; out-of-range values fail with EINVAL before any call.
    if (ttl < 0 || ttl > 255)
        return Fail(EINVAL);
    return SetIntOption(IPPROTO_IP, IP_MULTICAST_TTL, ttl);
}

bool UdpSocket::SetMulticastInterface(uint32_t interfaceAddress)
{
    if (m_fd < 0)
        return Fail(EBADF);
    in_addr addr{};
    addr.s_addr = htonl(interfaceAddress);
    if (::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &addr, sizeof addr) != 0)
        return Fail(errno);
    return true;
}

bool UdpSocket::SetReceiveTimeout(int milliseconds)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (milliseconds < 0)
        return Fail(EINVAL);
    timeval tv{};
    // Splits milliseconds: 2500 gives 2 s and 500000 µs. A value of 0 gives a zero timeval, which
    // SO_RCVTIMEO treats as no timeout.
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return Fail(errno);
    return true;
}

bool UdpSocket::SetReceiveBufferSize(int bytes)
{
    if (bytes <= 0)
        return Fail(EINVAL);
    // The kernel may adjust the size; ReceiveBufferSize reads back the value actually in force.
    return SetIntOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

int UdpSocket::ReceiveBufferSize()
{
    if (m_fd < 0)
        return Fail(EBADF), -1;
    int bytes = 0;
    socklen_t len = sizeof bytes;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, &len) != 0)
        return Fail(errno), -1;
    return bytes;
}

int UdpSocket::SendTo(const SocketAddress& to, const void* data, int length)
{
    if (m_fd < 0)
        return Fail(EBADF), -1;
    // A zero length is allowed with null data and sends an empty datagram.
    if (length < 0 || (length > 0 && data == nullptr))
        return Fail(EINVAL), -1;
    sockaddr_in sa = ToSockaddr(to.address, to.port);
    // MSG_NOSIGNAL makes a failing send return an error rather than raise SIGPIPE.
    ssize_t sent = ::sendto(m_fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (sent < 0)
        return Fail(errno), -1;
    return static_cast<int>(sent);
}

int UdpSocket::ReceiveFrom(void* buffer, int size, SocketAddress* from)
{
    if (m_fd < 0)
        return Fail(EBADF), -1;
    if (size < 0 || (size > 0 && buffer == nullptr))
        return Fail(EINVAL), -1;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // MSG_TRUNC makes the call return the datagram's whole length, so a cut one shows.
    ssize_t got =
        ::recvfrom(m_fd, buffer, static_cast<size_t>(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    if (got < 0)
        return Fail(errno), -1;
    if (from) {
        from->address = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    // When the datagram was longer than `size`, the bytes that fit are in `buffer` and `from` is
    // filled, but the call still returns -1 with EMSGSIZE.
    if (got > size)
        return Fail(EMSGSIZE), -1;
    return static_cast<int>(got);
}

namespace {

// A wait's limit for ppoll: none for a negative time.
timespec* TimeLimit(int64_t timeoutMicroseconds, timespec* ts)
{
    if (timeoutMicroseconds < 0)
        return nullptr;
    // For example, 1500000 µs gives 1 s and 500000000 ns.
    ts->tv_sec = static_cast<time_t>(timeoutMicroseconds / 1000000);
    ts->tv_nsec = static_cast<long>((timeoutMicroseconds % 1000000) * 1000);
    return ts;
}

} // namespace

WaitResult UdpSocket::WaitReadable(int64_t timeoutMicroseconds)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return WaitResult::Error;
    }
    pollfd pfd{};
    pfd.fd = m_fd;
    pfd.events = POLLIN | POLLPRI;
    timespec ts{};
    timespec* limit = TimeLimit(timeoutMicroseconds, &ts);
    // An EINTR is not retried here and comes back as Error; WaitReadableOr retries it instead.
    int n = ::ppoll(&pfd, 1, limit, nullptr);
    if (n < 0) {
        Fail(errno);
        return WaitResult::Error;
    }
    if (n == 0)
        return WaitResult::TimedOut;
    // Checks run in this order: invalid descriptor, pending error, urgent data, then plain
    // readiness. A hang-up with none of these counts as Ready.
    if (pfd.revents & POLLNVAL) {
        Fail(EBADF);
        return WaitResult::Error;
    }
    if (pfd.revents & POLLERR) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        Fail(soError ? soError : EIO);
        return WaitResult::Error;
    }
    // POLLPRI reports Exception even when normal data is also waiting.
    if (pfd.revents & POLLPRI)
        return WaitResult::Exception;
    return WaitResult::Ready;
}

WaitResult UdpSocket::WaitReadableOr(int wake, int64_t timeoutMicroseconds, bool* woken)
{
    *woken = false;
    // A negative `wake` means there is no wake descriptor, so this is a plain wait.
    if (wake < 0)
        return WaitReadable(timeoutMicroseconds);
    if (m_fd < 0) {
        Fail(EBADF);
        return WaitResult::Error;
    }
    pollfd pfd[2] = {};
    // `wake` sits in slot 0 and is tested first, so a wake wins over a socket that is ready at the
    // same time.
    pfd[0].fd = wake;
    pfd[0].events = POLLIN;
    pfd[1].fd = m_fd;
    pfd[1].events = POLLIN | POLLPRI;
    timespec ts{};
    timespec* limit = TimeLimit(timeoutMicroseconds, &ts);
    int n;
    // A signal handler that wakes the wait through `wake` interrupts it too: the wait goes on and sees `wake`.
    while ((n = ::ppoll(pfd, 2, limit, nullptr)) < 0 && errno == EINTR) {
    }
    if (n < 0) {
        Fail(errno);
        return WaitResult::Error;
    }
    if (n == 0)
        return WaitResult::TimedOut;
    // A wake returns Ready with `woken` set, without looking at the socket.
    if (pfd[0].revents != 0) {
        *woken = true;
        return WaitResult::Ready;
    }
    // The socket alone: its own wait tells what it is, without waiting.
    return WaitReadable(0);
}

} // namespace platform::net
