// The request/response transport: every message is a 32-byte header (magic, version, client id, sequence
// number, Adler-32 of the payload, payload length, filler) followed by its payload; big-endian.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "farm/comm/Net_Connection.h"

#define SKT_DECLARE_EXCEPTION(Class, Base)                       \
    class Class : public Base {                                  \
    public:                                                      \
        const char* name() const override { return #Class; }     \
    }
SKT_DECLARE_EXCEPTION(SKT_ExceptionX, Env_ExceptionX);
SKT_DECLARE_EXCEPTION(SKT_CantConnectX, SKT_ExceptionX);
SKT_DECLARE_EXCEPTION(SKT_RetryLimitX, SKT_ExceptionX);
SKT_DECLARE_EXCEPTION(SKT_TimeOutX, SKT_ExceptionX);
SKT_DECLARE_EXCEPTION(SKT_RequestX, SKT_ExceptionX);
SKT_DECLARE_EXCEPTION(SKT_ResponseX, SKT_ExceptionX);
#undef SKT_DECLARE_EXCEPTION

inline constexpr size_t kSKT_HeaderBytes = 32;
// The largest payload either side accepts: a file block of 10240 bytes with its command fits well inside.
inline constexpr uint32_t kSKT_MaxPayload = 16 * 1024;

// Adler-32 (start value 1; an empty buffer gives 1).
uint32_t SKT_Adler32(const uint8_t* bytes, size_t count);

struct SKT_Header {
    bool isRequest = true;   // magic "SKTReqst", else "SKTRspns"
    uint32_t clientId = 0;
    uint32_t sequence = 0;
    uint32_t checksum = 1;
    uint32_t length = 0;
};
void SKT_WriteHeader(const SKT_Header& header, uint8_t out[kSKT_HeaderBytes]);
// False when the magic is neither form; the version byte and the filler are not checked.
bool SKT_ReadHeader(const uint8_t in[kSKT_HeaderBytes], SKT_Header& header);

// A request as the server received it. A request whose payload does not match its checksum is still
// returned, marked damaged, so that it can be answered as a bad request.
class SKT_Request {
public:
    SKT_Request(uint32_t clientId, uint32_t sequence, std::vector<uint8_t> payload, bool intact)
        : clientId_(clientId), sequence_(sequence), payload_(std::move(payload)), intact_(intact) {}
    uint32_t GetClientId() const { return clientId_; }
    uint32_t GetSequence() const { return sequence_; }
    size_t GetPayloadSize() const { return payload_.size(); }
    const uint8_t* GetPayloadData() const { return payload_.data(); }
    bool IsIntact() const { return intact_; }

private:
    uint32_t clientId_;
    uint32_t sequence_;
    std::vector<uint8_t> payload_;
    bool intact_;
};

using SKT_Payload = std::vector<uint8_t>;

class SKT_Client {
public:
    static constexpr uint32_t kDefaultReceiveTimeoutMs = 60000;

    explicit SKT_Client(const Net_Address& remote);
    ~SKT_Client();
    SKT_Client(const SKT_Client&) = delete;
    SKT_Client& operator=(const SKT_Client&) = delete;

    bool IsConnected() const { return connection_.GetState() == Net_Connection::kClient; }
    // Connects when not connected; any failure is SKT_CantConnectX.
    void EnsureConnected();
    void SetTimeLimit(uint32_t seconds) { timeLimit_ = seconds; }
    uint32_t GetTimeLimit() const { return timeLimit_; }
    void SetRetryCount(uint32_t count) { retryCount_ = count; }
    uint32_t GetRetryCount() const { return retryCount_; }
    void SetReceiveTimeout(uint32_t milliseconds) { connection_.SetReceiveTimeout(milliseconds); }
    void SetConnectLimit(uint32_t milliseconds) { connection_.SetConnectLimit(milliseconds); }
    uint32_t GetClientId() const { return clientId_; }
    // The address this side connects from (valid while connected).
    Net_Address GetLocalAddress() const { return connection_.GetLocalAddress(); }

    // Sends the payload (at least one byte, at most kSKT_MaxPayload) and returns the response's payload
    // (empty when the response has none). Only SKT_CantConnectX (not connected and the node cannot be
    // reached), SKT_RetryLimitX, SKT_TimeOutX and Net_AbortedX (Abort was called) leave it; a failed attempt
    // drops the connection, and the next attempt connects again.
    SKT_Payload Request(const uint8_t* payload, size_t length);
    // From another thread: the running request ends with Net_AbortedX.
    void Abort() { connection_.Abort(); }

private:
    SKT_Payload Attempt(const uint8_t* payload, size_t length);

    uint32_t clientId_;
    Net_Connection connection_;
    Net_Address remote_;
    uint32_t nextSequence_ = 1;
    uint32_t timeLimit_ = 300;
    uint32_t retryCount_ = 3;
};

class SKT_Server {
public:
    explicit SKT_Server(std::unique_ptr<Net_Connection> connection) : connection_(std::move(connection)) {}
    // Reads the next request. A header with a wrong magic, an empty or oversized payload length cannot be
    // answered safely and throws SKT_RequestX (the connection must be closed); socket-layer exceptions pass.
    std::unique_ptr<SKT_Request> ReceiveRequest();
    void Respond(const SKT_Request& request, const uint8_t* payload, size_t length);
    Net_Connection& Connection() { return *connection_; }

private:
    std::unique_ptr<Net_Connection> connection_;
};
