// The farm's socket layer over the platform's sockets.
#include "farm/comm/Net_Connection.h"

#include <chrono>

#include "platform/net/Sockets.h"

namespace {

uint64_t NowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

Net_Address::Net_Address(const std::string& host, uint16_t port) : port_(port) { SetAddress(host); }

void Net_Address::SetAddress(const std::string& host) {
    if (net::ResolveName(host, &address_) != net::Result::Ok) throw Net_BadNameX();
}

void Net_ResolveName(const std::string& host, Net_Address& address) { address.SetAddress(host); }

void Net_LookupHostName(uint32_t address, std::string& name) { name = net::LookupHostName(address); }

void Net_FormatAddress(uint32_t address, std::string& text) { text = net::FormatAddress(address); }

uint32_t Net_GetLocalAddress() {
    std::string host;
    if (net::GetHostName(&host) != net::Result::Ok) throw Net_ExceptionX();
    Net_Address address;
    Net_ResolveName(host, address);
    return address.GetAddress();
}

uint16_t Net_GetDefaultPort() { return 1616; }

Net_Socket::~Net_Socket() { net::CloseSocket(handle_); }

Net_Connection::Net_Connection() : socket_(std::make_unique<Net_Socket>()) {}

Net_Connection::Net_Connection(std::unique_ptr<Net_Socket> socket, const Net_Address& peer)
    : socket_(std::move(socket)), state_(kServer), peer_(peer) {}

Net_Connection::~Net_Connection() = default;

void Net_Connection::Require(bool allowed) const {
    if (!allowed) throw Net_BadStateX();
}

bool Net_Connection::TakeAbort() { return socket_->abort_.exchange(false); }

void Net_Connection::Lost() { state_.store(state_.load() == kClient ? kOpen : kListening); }

void Net_Connection::Open(const Net_Address& local) {
    Require(GetState() == kClosed);
    const int handle = net::CreateStreamSocket();
    if (handle == net::kNoHandle) throw Net_ExceptionX();
    socket_->handle_ = handle;
    socket_->address_ = local;
    state_.store(kOpen);
}

void Net_Connection::Listen(const Net_Address& address) {
    Require(GetState() == kClosed);
    const int handle = net::CreateStreamSocket();
    if (handle == net::kNoHandle) throw Net_ExceptionX();
    if (net::BindAndListen(handle, address.GetAddress(), address.GetPort(), 5) != net::Result::Ok) {
        net::CloseSocket(handle);
        throw Net_ExceptionX();
    }
    socket_->handle_ = handle;
    socket_->address_ = address;
    state_.store(kListening);
}

void Net_Connection::Close() {
    Require(GetState() == kOpen || GetState() == kListening);
    net::CloseSocket(socket_->handle_);
    socket_->handle_ = net::kNoHandle;
    state_.store(kClosed);
}

void Net_Connection::Connect(const Net_Address& remote) {
    Require(GetState() == kOpen);
    // A socket that was connected before cannot connect again: each connect takes a fresh one.
    const int handle = net::CreateStreamSocket();
    if (handle == net::kNoHandle) throw Net_ExceptionX();
    if (net::Connect(handle, remote.GetAddress(), remote.GetPort(), connectLimitMs_) != net::Result::Ok) {
        net::CloseSocket(handle);
        throw Net_ExceptionX();
    }
    net::CloseSocket(socket_->handle_);
    socket_->handle_ = handle;
    state_.store(kClient);
}

void Net_Connection::Disconnect() {
    Require(GetState() == kClient || GetState() == kServer);
    net::ShutdownSend(socket_->handle_);
    Lost();
}

void Net_Connection::DisconnectAndClose() {
    Require(GetState() == kClient || GetState() == kServer);
    net::CloseSocket(socket_->handle_);
    socket_->handle_ = net::kNoHandle;
    if (GetState() == kClient) {
        // Back to open: a fresh handle, so the client may connect again.
        socket_->handle_ = net::CreateStreamSocket();
    }
    Lost();
}

void Net_Connection::Shutdown() {
    if (socket_->handle_ != net::kNoHandle) net::ShutdownBoth(socket_->handle_);
}

void Net_Connection::Send(const void* bytes, uint64_t count) {
    Require(GetState() == kClient || GetState() == kServer);
    const auto* data = static_cast<const uint8_t*>(bytes);
    uint64_t done = 0;
    while (done < count) {
        if (TakeAbort()) throw Net_AbortedX();
        size_t moved = 0;
        const net::Result result = net::Send(socket_->handle_, data + done, size_t(count - done), &moved);
        if (result == net::Result::WouldBlock) {
            net::WaitWritable(socket_->handle_, kNet_PollPeriodMs);
            continue;
        }
        if (result != net::Result::Ok) {
            Lost();
            throw Net_DisconnectedX();
        }
        done += moved;
    }
}

void Net_Connection::Receive(void* buffer, uint64_t count) {
    Require(GetState() == kClient || GetState() == kServer);
    auto* data = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    uint64_t lastData = NowMs();
    while (done < count) {
        if (TakeAbort()) throw Net_AbortedX();
        size_t moved = 0;
        const net::Result result = net::Receive(socket_->handle_, data + done, size_t(count - done), &moved);
        if (result == net::Result::WouldBlock) {
            if (receiveTimeoutMs_ != 0 && NowMs() - lastData >= receiveTimeoutMs_) throw Net_TimeOutX();
            net::WaitReadable(socket_->handle_, kNet_PollPeriodMs);
            continue;
        }
        if (result == net::Result::Closed) {
            Lost();
            throw Net_DisconnectedX();
        }
        if (result != net::Result::Ok) {
            Lost();
            throw Net_ExceptionX();
        }
        done += moved;
        lastData = NowMs();
    }
}

std::unique_ptr<Net_Connection> Net_Connection::Accept(Net_Address& peer) {
    Require(GetState() == kListening);
    state_.store(kAccepting);
    struct BackToListening {
        Net_Connection* connection;
        ~BackToListening() { connection->state_.store(kListening); }
    } back{this};
    for (;;) {
        if (TakeAbort()) return nullptr;
        int handle = net::kNoHandle;
        uint32_t address = 0;
        uint16_t port = 0;
        const net::Result result = net::Accept(socket_->handle_, &handle, &address, &port);
        if (result == net::Result::Ok) {
            peer = Net_Address(address, port);
            auto socket = std::make_unique<Net_Socket>(handle, socket_->address_);
            return std::unique_ptr<Net_Connection>(new Net_Connection(std::move(socket), peer));
        }
        if (result != net::Result::WouldBlock) throw Net_InitX();
        net::WaitReadable(socket_->handle_, kNet_PollPeriodMs);
    }
}

Net_Address Net_Connection::GetLocalAddress() const {
    uint32_t address = 0;
    uint16_t port = 0;
    if (net::LocalAddress(socket_->handle_, &address, &port) != net::Result::Ok) throw Net_ExceptionX();
    return Net_Address(address, port);
}
