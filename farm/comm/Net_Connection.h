// The farm's socket layer: IPv4 addresses, TCP connections in non-blocking mode with an abort flag, and the
// connection's state machine (0 closed, 1 open, 2 listening, 3 accepting, 4 connected as a client, 5
// connected as a server).
//
// A wait that would block is a readiness wait of at most 100 ms, after which the abort flag is looked at, so
// another thread's Abort is seen within one period.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/tarvik/Env_Exception.h"

#define NET_DECLARE_EXCEPTION(Class, Base)                       \
    class Class : public Base {                                  \
    public:                                                      \
        const char* name() const override { return #Class; }     \
    }
NET_DECLARE_EXCEPTION(Net_ExceptionX, Env_ExceptionX);
NET_DECLARE_EXCEPTION(Net_InitX, Net_ExceptionX);
NET_DECLARE_EXCEPTION(Net_DisconnectedX, Net_ExceptionX);
NET_DECLARE_EXCEPTION(Net_BadStateX, Net_ExceptionX);
NET_DECLARE_EXCEPTION(Net_BadNameX, Net_ExceptionX);
NET_DECLARE_EXCEPTION(Net_TimeOutX, Net_ExceptionX);
NET_DECLARE_EXCEPTION(Net_AbortedX, Net_ExceptionX);
#undef NET_DECLARE_EXCEPTION

// The period of every wait of the layer, in milliseconds.
inline constexpr uint32_t kNet_PollPeriodMs = 100;

// An IPv4 address and a TCP port, both in host order (a.b.c.d is a * 2^24 + b * 2^16 + c * 2^8 + d).
class Net_Address {
public:
    Net_Address() = default;
    Net_Address(uint32_t address, uint16_t port) : address_(address), port_(port) {}
    // Resolves the host text at once (Net_BadNameX when it is neither dotted nor a known name).
    Net_Address(const std::string& host, uint16_t port);

    uint32_t GetAddress() const { return address_; }
    void SetAddress(uint32_t address) { address_ = address; }
    void SetAddress(const std::string& host);
    uint16_t GetPort() const { return port_; }
    void SetPort(uint16_t port) { port_ = port; }
    bool operator==(const Net_Address&) const = default;

private:
    uint32_t address_ = 0;
    uint16_t port_ = 0;
};

void Net_ResolveName(const std::string& host, Net_Address& address);
// The reverse lookup's host name, or the dotted form when there is none.
void Net_LookupHostName(uint32_t address, std::string& name);
void Net_FormatAddress(uint32_t address, std::string& text);
// The address that the local host name resolves to.
uint32_t Net_GetLocalAddress();
uint16_t Net_GetDefaultPort();

// One socket handle and its abort flag; owned by one connection. Closes its handle when destroyed.
class Net_Socket {
public:
    Net_Socket() = default;
    Net_Socket(int handle, const Net_Address& address) : handle_(handle), address_(address) {}
    ~Net_Socket();
    Net_Socket(const Net_Socket&) = delete;
    Net_Socket& operator=(const Net_Socket&) = delete;

    int handle_ = -1;
    Net_Address address_;
    std::atomic<bool> abort_{false};
};

class Net_Connection {
public:
    enum State : int32_t { kClosed = 0, kOpen = 1, kListening = 2, kAccepting = 3, kClient = 4, kServer = 5 };
    static constexpr uint32_t kDefaultConnectLimitMs = 10000;

    Net_Connection();
    ~Net_Connection();
    Net_Connection(const Net_Connection&) = delete;
    Net_Connection& operator=(const Net_Connection&) = delete;

    void Open(const Net_Address& local);
    // Binds to the address (0: every interface) and its port (0: any free one) and listens, backlog 5.
    void Listen(const Net_Address& address);
    void Close();
    // Connects within the connect time limit; Net_ExceptionX when refused, unreachable or too slow.
    void Connect(const Net_Address& remote);
    void Disconnect();
    void DisconnectAndClose();
    // Sends or receives exactly count bytes. Net_AbortedX when Abort was called meanwhile (a receive then
    // leaves no partial result to use); Net_TimeOutX when a receive time-out is set and nothing arrived for
    // that long; Net_DisconnectedX when the peer closed the connection.
    void Send(const void* bytes, uint64_t count);
    void Receive(void* buffer, uint64_t count);
    // Waits for one connection; none when the wait was aborted.
    std::unique_ptr<Net_Connection> Accept(Net_Address& peer);
    // From any thread: the running or next wait of this connection ends.
    void Abort() { socket_->abort_.store(true); }
    // From any thread: shuts the connection down in both directions, so a wait on it ends at once.
    void Shutdown();
    State GetState() const { return state_.load(); }

    // Milliseconds without data after which a receive gives up; 0 waits without limit.
    void SetReceiveTimeout(uint32_t milliseconds) { receiveTimeoutMs_ = milliseconds; }
    void SetConnectLimit(uint32_t milliseconds) { connectLimitMs_ = milliseconds; }
    // The local side of the socket (the port a listener got, the address a client connected from).
    Net_Address GetLocalAddress() const;
    // The peer of a connection made by Accept.
    const Net_Address& GetPeerAddress() const { return peer_; }

private:
    Net_Connection(std::unique_ptr<Net_Socket> socket, const Net_Address& peer);
    void Require(bool allowed) const;
    bool TakeAbort();
    void Lost();

    std::unique_ptr<Net_Socket> socket_;
    std::atomic<State> state_{kClosed};
    Net_Address peer_;
    uint32_t receiveTimeoutMs_ = 0;
    uint32_t connectLimitMs_ = kDefaultConnectLimitMs;
};
