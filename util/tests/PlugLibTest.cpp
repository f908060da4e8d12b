// Plug-in client wrappers: error-word chaining, the records they send, and the error texts.
#include "util/PlugLib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A host that records each request and answers with a preset code.
struct FakeHost {
    struct Request { uint32_t code; int32_t size; };
    std::vector<Request> requests;
    int32_t answer = 0;
    void* block = nullptr;
    HostStatusRec lastStatus{};
};
FakeHost* gHost = nullptr;
int gInstanceWord = 0;   // stands for the host's instance record

int32_t HostCallback(uint32_t code, int32_t size, void* record) {
    gHost->requests.push_back({code, size});
    if (code == kPlugRequestMalloc) static_cast<HostAllocateRecord*>(record)->block = gHost->block;
    if (code == kPlugRequestStatus) {
        auto* status = static_cast<HostStatusRec*>(record);
        status->started = 1;
        gHost->lastStatus = *status;
    }
    return gHost->answer;
}

class PlugLib : public ::testing::Test {
protected:
    void SetUp() override { gHost = &host; header.callback = HostCallback; header.instance = &gInstanceWord; }
    void TearDown() override { gHost = nullptr; }
    FakeHost host;
    PlugCallHeader header{};
};

TEST_F(PlugLib, ChainsRequestsUntilTheFirstFailure) {
    int32_t block = 0;
    host.block = &block;
    int32_t error = 0;
    void* pointer = nullptr;
    PlugLib_MemMalloc(&header, &error, 100, &pointer);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(pointer, &block);
    host.answer = kPlugOutOfMemory;
    host.block = nullptr;
    PlugLib_MemMalloc(&header, &error, 200, &pointer);
    EXPECT_EQ(error, kPlugOutOfMemory);
    EXPECT_EQ(pointer, nullptr);   // copied back also after an error
    void* kept = &block;
    PlugLib_MemMalloc(&header, &error, 300, &kept);
    PlugLib_MemFree(&header, &error, kept);
    EXPECT_EQ(kept, &block);
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0].code, 0x4D4D414Cu);
    EXPECT_EQ(host.requests[0].size, int32_t(sizeof(HostAllocateRecord)));

    error = 0;
    host.answer = 0;
    PlugLib_MemFree(&header, &error, &block);
    EXPECT_EQ(host.requests.back().code, 0x4D465245u);

    PlugCallHeader noHost{};
    PlugLib_MemFree(&noHost, &error, &block);
    EXPECT_EQ(error, kPlugBadParameters);
}

TEST_F(PlugLib, StatusRecordsAreFilledAndFinished) {
    const PStr first[] = {3, 'a', 'b', 'c'}, second[] = {2, 'x', 'y'};
    HostStatusRec status;
    std::memset(&status, 0xAB, sizeof status);
    int32_t error = kPlugUserCanceled;
    PlugLib_BeginStatus(&header, &status, first, second, 1, 10, 0.0f, 1, &error);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(status.instance, &gInstanceWord);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(status.text1 + 1), status.text1[0]), "abc");
    EXPECT_EQ(status.lastValue, 10);
    EXPECT_EQ(status.started, 0);
    PlugLib_EndStatus(&header, &status, &error);
    error = 0;
    PlugLib_EndStatus(&header, &status, &error);   // never taken by the host: nothing sent
    EXPECT_TRUE(host.requests.empty());

    PlugLib_BeginStatus(&header, &status, first, second, 1, 10, 0.0f, 1, &error);
    PlugLib_SendStatus(&header, &status, 0.5f, 5, &error);
    EXPECT_EQ(host.lastStatus.currentValue, 5);
    PlugLib_EndStatus(&header, &status, &error);
    ASSERT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[2].size, int32_t(sizeof(HostStatusRec)));
    EXPECT_EQ(host.lastStatus.fraction, 1.0f);
    EXPECT_EQ(host.lastStatus.currentValue, 10);

    host.answer = kPlugUserCanceled;
    PlugLib_SendStatus(&header, &status, 0.7f, 7, &error);
    EXPECT_EQ(error, kPlugUserCanceled);
}

TEST_F(PlugLib, ErrorTexts) {
    struct Case { int32_t code; const char* text; };
    const Case cases[] = {
        {0, "No plug-in error"}, {4, "The user canceled the plug-in operation"},
        {8, "A requested plug-in feature or mode is not supported"}, {7, ""}, {9, ""}, {-1, ""},
    };
    for (const Case& k : cases) {
        PStr out[256];
        PlugLib_ErrorText(k.code, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), k.text) << k.code;
    }
    EXPECT_EQ(PlugLib_CallEntry(kPlugRequestStatus, 0, nullptr, [](uint32_t code, int32_t, void*) { return int32_t(code & 0xFF); }), 0x54);
}

} // namespace
