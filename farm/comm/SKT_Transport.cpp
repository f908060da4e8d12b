// The request/response transport.
#include "farm/comm/SKT_Transport.h"

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

constexpr char kRequestMagic[8] = {'S', 'K', 'T', 'R', 'e', 'q', 's', 't'};
constexpr char kResponseMagic[8] = {'S', 'K', 'T', 'R', 's', 'p', 'n', 's'};

std::mutex gClientCounterLock;
uint32_t gNextClientId = 1;

void PutU32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

uint32_t GetU32(const uint8_t* in) {
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

std::vector<uint8_t> BuildMessage(const SKT_Header& header, const uint8_t* payload, size_t length) {
    std::vector<uint8_t> message(kSKT_HeaderBytes + length);
    SKT_WriteHeader(header, message.data());
    if (length != 0) std::memcpy(message.data() + kSKT_HeaderBytes, payload, length);
    return message;
}

}  // namespace

uint32_t SKT_Adler32(const uint8_t* bytes, size_t count) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < count; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void SKT_WriteHeader(const SKT_Header& header, uint8_t out[kSKT_HeaderBytes]) {
    std::memcpy(out, header.isRequest ? kRequestMagic : kResponseMagic, 8);
    out[8] = 1;
    PutU32(out + 9, header.clientId);
    PutU32(out + 13, header.sequence);
    PutU32(out + 17, header.checksum);
    PutU32(out + 21, header.length);
    std::memcpy(out + 25, "1234567", 7);
}

bool SKT_ReadHeader(const uint8_t in[kSKT_HeaderBytes], SKT_Header& header) {
    if (std::memcmp(in, kRequestMagic, 8) == 0) header.isRequest = true;
    else if (std::memcmp(in, kResponseMagic, 8) == 0) header.isRequest = false;
    else return false;
    header.clientId = GetU32(in + 9);
    header.sequence = GetU32(in + 13);
    header.checksum = GetU32(in + 17);
    header.length = GetU32(in + 21);
    return true;
}

// --- Client ------------------------------------------------------------------------------------------------------

SKT_Client::SKT_Client(const Net_Address& remote) : remote_(remote) {
    {
        std::lock_guard<std::mutex> lock(gClientCounterLock);
        clientId_ = gNextClientId++;
    }
    connection_.SetReceiveTimeout(kDefaultReceiveTimeoutMs);
    try {
        connection_.Open(Net_Address());
    } catch (const Net_ExceptionX&) {
        // Shows later as SKT_CantConnectX.
    }
}

SKT_Client::~SKT_Client() {
    if (IsConnected()) {
        try {
            connection_.Disconnect();
        } catch (const Env_ExceptionX&) {
        }
    }
}

void SKT_Client::EnsureConnected() {
    if (IsConnected()) return;
    try {
        connection_.Connect(remote_);
    } catch (const Env_ExceptionX&) {
        throw SKT_CantConnectX();
    }
}

SKT_Payload SKT_Client::Attempt(const uint8_t* payload, size_t length) {
    if (connection_.GetState() != Net_Connection::kClient) connection_.Connect(remote_);
    const uint32_t sequence = nextSequence_++;
    SKT_Header header;
    header.isRequest = true;
    header.clientId = clientId_;
    header.sequence = sequence;
    header.checksum = SKT_Adler32(payload, length);
    header.length = uint32_t(length);
    const std::vector<uint8_t> message = BuildMessage(header, payload, length);
    connection_.Send(message.data(), message.size());

    uint8_t raw[kSKT_HeaderBytes];
    connection_.Receive(raw, sizeof raw);
    SKT_Header response;
    if (!SKT_ReadHeader(raw, response) || response.isRequest) throw SKT_ResponseX();
    if (response.length == 0) return {};
    if (response.length > kSKT_MaxPayload) throw SKT_ResponseX();
    SKT_Payload data(response.length);
    connection_.Receive(data.data(), data.size());
    if (response.clientId != clientId_ || response.sequence != sequence ||
        SKT_Adler32(data.data(), data.size()) != response.checksum)
        throw SKT_ResponseX();
    return data;
}

SKT_Payload SKT_Client::Request(const uint8_t* payload, size_t length) {
    if (length == 0 || length > kSKT_MaxPayload) throw SKT_ExceptionX();
    uint32_t attemptsLeft = retryCount_;
    const auto start = std::chrono::steady_clock::now();
    if (!IsConnected()) EnsureConnected();
    for (;;) {
        try {
            return Attempt(payload, length);
        } catch (const Net_AbortedX&) {
            if (IsConnected()) connection_.DisconnectAndClose();
            throw;
        } catch (...) {
            // Whatever was left half-read or half-sent must not be read as the next answer: drop the
            // connection, and the next attempt connects afresh.
            if (IsConnected()) connection_.DisconnectAndClose();
            if (connection_.GetState() == Net_Connection::kClosed) {
                try {
                    connection_.Open(Net_Address());
                } catch (const Env_ExceptionX&) {
                }
            }
        }
        if (attemptsLeft <= 1) throw SKT_RetryLimitX();
        --attemptsLeft;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= std::chrono::seconds(timeLimit_)) throw SKT_TimeOutX();
    }
}

// --- Server ------------------------------------------------------------------------------------------------------

std::unique_ptr<SKT_Request> SKT_Server::ReceiveRequest() {
    uint8_t raw[kSKT_HeaderBytes];
    connection_->Receive(raw, sizeof raw);
    SKT_Header header;
    if (!SKT_ReadHeader(raw, header) || !header.isRequest || header.length == 0 || header.length > kSKT_MaxPayload)
        throw SKT_RequestX();
    std::vector<uint8_t> payload(header.length);
    connection_->Receive(payload.data(), payload.size());
    const bool intact = SKT_Adler32(payload.data(), payload.size()) == header.checksum;
    return std::make_unique<SKT_Request>(header.clientId, header.sequence, std::move(payload), intact);
}

void SKT_Server::Respond(const SKT_Request& request, const uint8_t* payload, size_t length) {
    SKT_Header header;
    header.isRequest = false;
    header.clientId = request.GetClientId();
    header.sequence = request.GetSequence();
    header.checksum = SKT_Adler32(payload, length);
    header.length = uint32_t(length);
    const std::vector<uint8_t> message = BuildMessage(header, payload, length);
    connection_->Send(message.data(), message.size());
}
