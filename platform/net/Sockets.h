// TCP over IPv4 on BSD sockets: non-blocking stream sockets, short readiness waits, name resolution.
//
// Addresses and ports are in host byte order (the first octet of the dotted form is the most significant
// byte). Every call answers a result code instead of throwing; the farm's socket layer turns codes into its
// own exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

enum class Result {
    Ok,
    WouldBlock,   // nothing could be done now; wait for readiness and try again
    Closed,       // the peer closed the connection (a receive of zero bytes)
    TimedOut,     // a wait with a time limit ran out
    Failed,       // any other error
};

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// A non-blocking TCP socket over IPv4; kNoHandle when none can be made.
Handle CreateStreamSocket();
void CloseSocket(Handle handle);
// Binds to the address and port (address 0: every interface; port 0: any free port), with address reuse so
// that a node restarted at once binds again, and listens with the backlog.
Result BindAndListen(Handle handle, uint32_t address, uint16_t port, int backlog);
// Accepts one waiting connection (non-blocking itself); fills the peer's address and port.
Result Accept(Handle listener, Handle* accepted, uint32_t* peerAddress, uint16_t* peerPort);
// Connects within the time limit in milliseconds; the socket stays non-blocking.
Result Connect(Handle handle, uint32_t address, uint16_t port, uint32_t limitMs);
// Sends or receives at most n bytes once; done is the count moved. A send never raises SIGPIPE.
Result Send(Handle handle, const void* data, size_t n, size_t* done);
Result Receive(Handle handle, void* data, size_t n, size_t* done);
// Waits at most limitMs until the socket can be read (or accepted on) or written: Ok when it can, TimedOut.
Result WaitReadable(Handle handle, uint32_t limitMs);
Result WaitWritable(Handle handle, uint32_t limitMs);
// Shuts the sending direction down (the peer reads the end of data); errors are ignored.
void ShutdownSend(Handle handle);
// Shuts both directions down, which also wakes a thread waiting on the socket; errors are ignored.
void ShutdownBoth(Handle handle);
// The address the socket is bound to (its local side) and the peer's.
Result LocalAddress(Handle handle, uint32_t* address, uint16_t* port);

// A dotted address is taken as it is; a name is looked up (thread-safe), the first IPv4 address kept.
Result ResolveName(const std::string& host, uint32_t* address);
// The host name for the address, or the dotted form when none is known (always for a loopback address).
std::string LookupHostName(uint32_t address);
// "a.b.c.d", most significant octet first, without leading zeros.
std::string FormatAddress(uint32_t address);
Result GetHostName(std::string* name);

}  // namespace net
