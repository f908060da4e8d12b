// BSD sockets behind the calls of the farm's socket layer.
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

Result FromErrno(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == EINPROGRESS) return Result::WouldBlock;
    return Result::Failed;
}

Result WaitFor(Handle handle, short events, uint32_t limitMs) {
    pollfd p{handle, events, 0};
    const int n = poll(&p, 1, int(limitMs));
    if (n < 0) return errno == EINTR ? Result::TimedOut : Result::Failed;
    if (n == 0) return Result::TimedOut;
    return Result::Ok;   // readiness or an error: the next call reports which
}

}  // namespace

Handle CreateStreamSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd < 0 ? kNoHandle : fd;
}

void CloseSocket(Handle handle) {
    if (handle != kNoHandle) close(handle);
}

Result BindAndListen(Handle handle, uint32_t address, uint16_t port, int backlog) {
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = MakeAddress(address, port);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return Result::Failed;
    if (listen(handle, backlog) != 0) return Result::Failed;
    return Result::Ok;
}

Result Accept(Handle listener, Handle* accepted, uint32_t* peerAddress, uint16_t* peerPort) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    *accepted = fd;
    *peerAddress = ntohl(a.sin_addr.s_addr);
    *peerPort = ntohs(a.sin_port);
    return Result::Ok;
}

Result Connect(Handle handle, uint32_t address, uint16_t port, uint32_t limitMs) {
    const sockaddr_in a = MakeAddress(address, port);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return Result::Ok;
    if (errno != EINPROGRESS && errno != EINTR) return Result::Failed;
    const Result waited = WaitFor(handle, POLLOUT, limitMs);
    if (waited != Result::Ok) return waited;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Result::Failed;
    return Result::Ok;
}

Result Send(Handle handle, const void* data, size_t n, size_t* done) {
    *done = 0;
    const ssize_t sent = send(handle, data, n, MSG_NOSIGNAL);
    if (sent < 0) return FromErrno(errno);
    *done = size_t(sent);
    return Result::Ok;
}

Result Receive(Handle handle, void* data, size_t n, size_t* done) {
    *done = 0;
    const ssize_t got = recv(handle, data, n, 0);
    if (got < 0) return FromErrno(errno);
    if (got == 0 && n != 0) return Result::Closed;
    *done = size_t(got);
    return Result::Ok;
}

Result WaitReadable(Handle handle, uint32_t limitMs) { return WaitFor(handle, POLLIN, limitMs); }
Result WaitWritable(Handle handle, uint32_t limitMs) { return WaitFor(handle, POLLOUT, limitMs); }

void ShutdownSend(Handle handle) { shutdown(handle, SHUT_WR); }
void ShutdownBoth(Handle handle) { shutdown(handle, SHUT_RDWR); }

Result LocalAddress(Handle handle, uint32_t* address, uint16_t* port) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&a), &length) != 0) return Result::Failed;
    *address = ntohl(a.sin_addr.s_addr);
    *port = ntohs(a.sin_port);
    return Result::Ok;
}

Result ResolveName(const std::string& host, uint32_t* address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
        *address = ntohl(parsed.s_addr);
        return Result::Ok;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return Result::Failed;
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return Result::Ok;
}

std::string LookupHostName(uint32_t address) {
    // The loopback range is this machine: no name service knows it better, and no query leaves the machine.
    if ((address >> 24) == 127) return FormatAddress(address);
    const sockaddr_in a = MakeAddress(address, 0);
    char name[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, name, sizeof name, nullptr, 0, NI_NAMEREQD) == 0)
        return name;
    return FormatAddress(address);
}

std::string FormatAddress(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

Result GetHostName(std::string* name) {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return Result::Failed;
    *name = buffer;
    return Result::Ok;
}

}  // namespace net
