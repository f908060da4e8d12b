// The socket layer, the transport and the render-control commands over loopback (127.0.0.N only): the
// state machine, aborts, retries, bad responses, and the client against the node's command service.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/Comm_Modules.h"
#include "farm/comm/ControlFileTable.h"
#include "farm/comm/SKC_Service.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/IFFDispatcher.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Loopback(uint32_t n) { return (127u << 24) | n; }

// A listener at 127.0.0.N on a free port.
std::unique_ptr<Net_Connection> ListenAt(uint32_t n, Net_Address& bound) {
    auto listener = std::make_unique<Net_Connection>();
    listener->Listen(Net_Address(Loopback(n), 0));
    bound = Net_Address(Loopback(n), listener->GetLocalAddress().GetPort());
    return listener;
}

TEST(NetConnection, FollowsItsStateMachineAndRefusesCallsInTheWrongState) {
    Net_Address bound;
    auto listener = ListenAt(5, bound);
    EXPECT_EQ(listener->GetState(), Net_Connection::kListening);
    Net_Connection client;
    char byte = 0;
    EXPECT_THROW(client.Send(&byte, 1), Net_BadStateX);
    client.Open(Net_Address());
    EXPECT_EQ(client.GetState(), Net_Connection::kOpen);
    EXPECT_THROW(client.Send(&byte, 1), Net_BadStateX) << "open but not connected";
    client.Connect(bound);
    EXPECT_EQ(client.GetState(), Net_Connection::kClient);
    EXPECT_THROW(client.Connect(bound), Net_BadStateX);
    Net_Address peer;
    auto served = listener->Accept(peer);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->GetState(), Net_Connection::kServer);
    EXPECT_EQ(peer.GetAddress(), client.GetLocalAddress().GetAddress());
    EXPECT_EQ(listener->GetState(), Net_Connection::kListening);

    client.Send("", 0);   // a count of 0 touches nothing
    client.Send("abc", 3);
    char got[3];
    served->Receive(got, 3);
    EXPECT_EQ(std::string(got, 3), "abc");
    client.Disconnect();
    EXPECT_EQ(client.GetState(), Net_Connection::kOpen);
    EXPECT_THROW(served->Receive(got, 1), Net_DisconnectedX);
    EXPECT_EQ(served->GetState(), Net_Connection::kListening);
}

TEST(NetConnection, AbortsEndWaitsWithinAPeriodAndAreConsumedOnce) {
    Net_Address bound;
    auto listener = ListenAt(5, bound);
    listener->Abort();
    Net_Address peer;
    EXPECT_EQ(listener->Accept(peer), nullptr);
    EXPECT_EQ(listener->GetState(), Net_Connection::kListening);

    Net_Connection client;
    client.Open(Net_Address());
    client.Connect(bound);
    auto served = listener->Accept(peer);
    ASSERT_TRUE(served);
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        client.Abort();
    });
    char buffer[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Receive(buffer, 4), Net_AbortedX);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    aborter.join();
    served->Send("wxyz", 4);
    client.Receive(buffer, 4);   // the flag was consumed: the next receive waits normally
    EXPECT_EQ(std::string(buffer, 4), "wxyz");

    client.SetReceiveTimeout(200);
    EXPECT_THROW(client.Receive(buffer, 1), Net_TimeOutX);
}

TEST(NetConnection, ARefusedConnectFailsAndLeavesTheConnectionOpen) {
    Net_Address bound;
    { auto listener = ListenAt(6, bound); }   // closed again: nobody listens there now
    Net_Connection client;
    client.Open(Net_Address());
    EXPECT_THROW(client.Connect(bound), Net_ExceptionX);
    EXPECT_EQ(client.GetState(), Net_Connection::kOpen);
}

TEST(NetNames, DottedTextAndFormattingAgree) {
    EXPECT_EQ(Net_Address("10.0.0.7", 1).GetAddress(), (10u << 24) | 7u);
    EXPECT_EQ(Net_Address("localhost", 1).GetAddress(), Net_Address("127.0.0.1", 1).GetAddress());
    std::string text;
    Net_FormatAddress((10u << 24) | 7u, text);
    EXPECT_EQ(text, "10.0.0.7");
    EXPECT_THROW(Net_Address("", 1), Net_BadNameX);   // refused without asking a name server
    std::string name;
    Net_LookupHostName((127u << 24) | 3u, name);
    EXPECT_EQ(name, "127.0.0.3");
    EXPECT_EQ(Net_GetDefaultPort(), 1616);
}

// --- Transport ---------------------------------------------------------------------------------------------------

TEST(Transport, HeadersAreBigEndianWithTheAdlerChecksum) {
    EXPECT_EQ(SKT_Adler32(nullptr, 0), 1u);
    EXPECT_EQ(SKT_Adler32(reinterpret_cast<const uint8_t*>("Wikipedia"), 9), 0x11E60398u);
    SKT_Header header;
    header.clientId = 0x01020304;
    header.sequence = 5;
    header.checksum = 1;
    header.length = 0x10;
    uint8_t raw[32];
    SKT_WriteHeader(header, raw);
    const uint8_t expected[32] = {'S', 'K', 'T', 'R', 'e', 'q', 's', 't', 1, 1, 2, 3, 4, 0, 0, 0, 5, 0, 0, 0, 1,
                                  0, 0, 0, 0x10, '1', '2', '3', '4', '5', '6', '7'};
    EXPECT_EQ(std::memcmp(raw, expected, 32), 0);
}

// A node that answers every request with the given bytes as its header (and no payload), counting requests.
struct ScriptedNode {
    explicit ScriptedNode(const uint8_t* header) {
        listener = ListenAt(7, bound);
        thread = std::thread([this, header] {
            while (!stop.load()) {
                Net_Address peer;
                listener->Abort();   // never wait long: the test's attempts come at once
                std::unique_ptr<Net_Connection> c = listener->Accept(peer);
                if (!c) c = AcceptFor(1000);
                if (!c) continue;
                try {
                    uint8_t raw[32];
                    c->SetReceiveTimeout(2000);
                    c->Receive(raw, 32);
                    SKT_Header h;
                    SKT_ReadHeader(raw, h);
                    std::vector<uint8_t> payload(h.length);
                    c->Receive(payload.data(), payload.size());
                    ++requests;
                    c->Send(header, 32);
                    c->Receive(raw, 1);   // until the client drops the connection
                } catch (const Env_ExceptionX&) {
                }
            }
        });
    }
    std::unique_ptr<Net_Connection> AcceptFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop.load() && std::chrono::steady_clock::now() < end) {
            std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                listener->Abort();
            }).detach();
            Net_Address peer;
            if (auto c = listener->Accept(peer)) return c;
        }
        return nullptr;
    }
    ~ScriptedNode() {
        stop.store(true);
        thread.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));   // the last detached aborter
    }
    Net_Address bound;
    std::unique_ptr<Net_Connection> listener;
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread thread;
};

TEST(Transport, ANodeAnsweringWithAWrongMagicUsesUpTheRetries) {
    uint8_t header[32];
    std::memcpy(header, "SKTRsXns", 8);
    ScriptedNode node(header);
    SKT_Client client(node.bound);
    const uint8_t payload[] = {1, 2, 3};
    EXPECT_THROW(client.Request(payload, 3), SKT_RetryLimitX);
    EXPECT_EQ(node.requests.load(), 3);
}

TEST(Transport, AClientThatCannotReachTheNodeFailsAtOnceAndATimeLimitOfZeroEndsAfterOneAttempt) {
    Net_Address nowhere;
    { auto listener = ListenAt(8, nowhere); }
    SKT_Client unreachable(nowhere);
    const uint8_t payload[] = {1};
    EXPECT_THROW(unreachable.Request(payload, 1), SKT_CantConnectX);

    uint8_t header[32] = {};
    ScriptedNode node(header);
    SKT_Client client(node.bound);
    client.SetTimeLimit(0);
    EXPECT_THROW(client.Request(payload, 1), SKT_TimeOutX);
    EXPECT_EQ(node.requests.load(), 1);
}

// --- Commands against the node's service -------------------------------------------------------------------------

// The node's command service on threads of its own at 127.0.0.N, serving from a temporary folder.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env_Initialize();
        SKC_Initialize();
        root = fs::temp_directory_path() / ("skc-service-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "node");
        fs::create_directories(root / "local");
        FS_Path folder;
        FS_SetFromNativePath(folder, (root / "node").c_str());
        SKC_SetServiceFolder(folder);
        SKC_ClearReservation();
        listener = ListenAt(9, bound);
        server = std::thread([this] { Serve(); });
    }
    void TearDown() override {
        stop.store(true);
        listener->Abort();
        server.join();
        for (auto& t : connections) t.join();
        SKC_ClearReservation();
        fs::remove_all(root);
        SKC_Terminate();
        Env_Terminate();
    }

    void Serve() {
        while (!stop.load()) {
            Net_Address peer;
            std::unique_ptr<Net_Connection> c = listener->Accept(peer);
            if (!c) continue;
            c->SetReceiveTimeout(20000);
            Net_Connection* raw = c.release();
            connections.emplace_back([this, peer, raw] { Run(std::unique_ptr<Net_Connection>(raw), peer.GetAddress()); });
        }
    }

    // One connection, as a node serves it: a bounded number of requests, each answered by the dispatcher.
    void Run(std::unique_ptr<Net_Connection> connection, uint32_t peer) {
        SKT_Server server(std::move(connection));
        try {
            for (int i = 0; i < 200 && !stop.load(); ++i) {
                auto request = server.ReceiveRequest();
                SKC_CommandHeader header;
                uint8_t code = 0;
                try {
                    code = SKC_ParseCommand(*request, header, nullptr);
                } catch (const SKC_BadRequestX&) {
                    SKC_ReplyCode(server, *request, kSKC_BadRequest);
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(countLock);
                    ++counts[code];
                }
                SKC_Dispatch(server, *request, code, header, peer);
            }
        } catch (const Env_ExceptionX&) {
        }
    }

    int Count(uint8_t code) {
        std::lock_guard<std::mutex> lock(countLock);
        return counts[code];
    }

    fs::path root;
    Net_Address bound;
    std::unique_ptr<Net_Connection> listener;
    std::thread server;
    std::vector<std::thread> connections;
    std::atomic<bool> stop{false};
    std::mutex countLock;
    std::map<uint8_t, int> counts;
};

class RecordingControl : public SKC_RenderControl {
public:
    using SKC_RenderControl::SKC_RenderControl;
    std::vector<std::pair<uint64_t, uint64_t>> progress;

protected:
    void ReportProgress(const std::string&, uint8_t, uint64_t done, uint64_t total) override {
        progress.emplace_back(done, total);
    }
};

void WriteFile(const fs::path& path, size_t size, char fill) {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

FS_Path Local(const fs::path& path) {
    FS_Path result;
    FS_SetFromNativePath(result, path.c_str());
    return result;
}

TEST_F(ServiceTest, FilesTravelInBlocksAndAnUnchangedFileIsSentOnce) {
    RecordingControl control(bound);
    control.Reserve("Shot1_20261217190000", "Shot1");
    const fs::path job = root / "node" / "127_0_0_1" / "Shot1";

    WriteFile(root / "local" / "big.bin", 25000, 'b');
    control.PutFile(Local(root / "local" / "big.bin"), "big.bin");
    EXPECT_EQ(Count(kSKC_PutBlock), 3);
    EXPECT_EQ(control.progress, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 25000}, {10240, 25000}, {20480, 25000}, {25000, 25000}}));
    EXPECT_EQ(ReadFile(job / "big.bin"), std::string(25000, 'b'));
    control.PutFile(Local(root / "local" / "big.bin"), "big.bin");
    EXPECT_EQ(Count(kSKC_PutBlock), 3) << "stamped with the sender's date-time, so only checked";
    EXPECT_EQ(Count(kSKC_CheckFile), 2);

    // Another file of the same size and date under the same name is only sent when asked to be.
    WriteFile(root / "local" / "other.bin", 25000, 'o');
    fs::last_write_time(root / "local" / "other.bin", fs::last_write_time(root / "local" / "big.bin"));
    control.PutFile(Local(root / "local" / "other.bin"), "big.bin");
    EXPECT_EQ(ReadFile(job / "big.bin"), std::string(25000, 'b'));
    control.PutFile(Local(root / "local" / "other.bin"), "big.bin", true);
    EXPECT_EQ(ReadFile(job / "big.bin"), std::string(25000, 'o'));
    EXPECT_EQ(Count(kSKC_CheckFile), 3);

    // An empty file empties the node's older copy.
    WriteFile(root / "local" / "big.bin", 0, 'x');
    control.PutFile(Local(root / "local" / "big.bin"), "big.bin");
    EXPECT_TRUE(fs::exists(job / "big.bin"));
    EXPECT_EQ(fs::file_size(job / "big.bin"), 0u);

    // Fetching 10240 bytes takes a full block and an empty one.
    WriteFile(job / "Skeldar_Output.img", 10240, 'i');
    const int before = Count(kSKC_GetBlock);
    FS_Path image = Local(root / "local" / "frame.img");
    control.GetFile(image, "Skeldar_Output.img");
    EXPECT_EQ(Count(kSKC_GetBlock) - before, 2);
    EXPECT_EQ(ReadFile(root / "local" / "frame.img"), std::string(10240, 'i'));
    EXPECT_THROW(control.GetFile(image, "missing.img"), FS_FileNotFoundX);
    control.Release();
    EXPECT_EQ(SKC_GetOwnerId(), 0u);
}

TEST_F(ServiceTest, NamesThatAreNotOnePathComponentAreBadRequestsAndTouchNothing) {
    WriteFile(root / "sentinel", 5, 's');
    WriteFile(root / "local" / "f", 5, 'f');
    RecordingControl control(bound);
    control.Reserve("folder", "Shot1");
    for (const char* name : {"../x", "a/b", "..", ".", "", "../../sentinel"}) {
        EXPECT_THROW(control.PutFile(Local(root / "local" / "f"), name), SKC_BadRequestX) << name;
        EXPECT_THROW(control.GetFile(Local(root / "local" / "g"), name), SKC_BadRequestX) << name;
    }
    EXPECT_EQ(ReadFile(root / "sentinel"), "sssss");
    EXPECT_FALSE(fs::exists(root / "node" / "127_0_0_1" / "x"));
    control.Release();

    // A job name is one component too; a plain file where a job folder belongs is not deleted.
    RecordingControl other(bound);
    EXPECT_THROW(other.Reserve("folder", "../escape"), SKC_BadRequestX);
    fs::create_directories(root / "node" / "127_0_0_1");
    WriteFile(root / "node" / "127_0_0_1" / "Blocked", 3, 'p');
    other.Reserve("folder", "Blocked");
    EXPECT_THROW(other.PutFile(Local(root / "local" / "f"), "f"), SKC_ExceptionX);
    EXPECT_EQ(ReadFile(root / "node" / "127_0_0_1" / "Blocked"), "ppp");
    other.Release();
}

TEST_F(ServiceTest, AnotherMasterGetsTheOwnersDataAndCannotReleaseOrUseTheNode) {
    // A second master: another loopback address as this side of its connection.
    SKC_TryReserve(Loopback(77), "theirs", "TheirJob", nullptr, nullptr, nullptr);
    RecordingControl control(bound);
    try {
        control.Reserve("mine", "MyJob");
        ADD_FAILURE() << "reserved a node another master holds";
    } catch (const SKC_SlaveIsBusyX& busy) {
        EXPECT_EQ(busy.GetOwnerId(), Loopback(77));
        EXPECT_EQ(busy.GetJobName(), "TheirJob");
    }
    EXPECT_THROW(control.Release(), SKC_SlaveIsBusyX);
    EXPECT_EQ(SKC_GetOwnerId(), Loopback(77)) << "a release by another master changes nothing";
    WriteFile(root / "local" / "f", 5, 'f');
    EXPECT_THROW(control.PutFile(Local(root / "local" / "f"), "f"), SKC_SlaveIsBusyX);
    uint8_t rendering = 0;
    uint16_t progress = 0;
    control.GetStatus(rendering, progress);   // the shared default status
    EXPECT_EQ(progress, 500);
    SKC_ClearReservation();
    control.Reserve("mine", "MyJob");
    control.Reserve("mine2", "MyJob2");   // the owner again: replaces the strings
    std::string job;
    SKC_GetOwnerJobName(job);
    EXPECT_EQ(job, "MyJob2");
    control.Release();
}

TEST_F(ServiceTest, TheSharedRenderRelocatesPlainEntriesOnlyAndNeedsTheRenderer) {
    RecordingControl control(bound);
    control.Reserve("folder", "Shot1");
    const fs::path file = root / "local" / "job.ccn";
    std::ofstream(file, std::ios::binary) << std::string(24, '\0');
    FS_Path path = Local(file);
    {
        ControlFileEntry plain, plugIn;
        plain.SetFirstNames({"", "there", "model.fac"});
        plugIn.SetFlags(0x10);
        plugIn.SetFirstNames({"", "libs", "plug.plm"});
        Strm_FileStream stream(path, kStrm_ReadWrite);
        ControlFileTable_Write(stream, {plain, plugIn});
    }
    path.SetFileType(FW_FourCC("OVDC"));
    control.PutFile(path, "Camera_temp");
    EXPECT_THROW(control.Render(), SKC_CameraNotFoundX);
    Strm_FileStream work(Local(root / "node" / "Zedivu.ccn"), kStrm_Read);
    std::vector<ControlFileEntry> entries;
    ControlFileTable_Read(work, entries);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_FALSE(entries[0].SecondNames().empty());
    EXPECT_EQ(entries[0].SecondNames().back(), "model.fac");
    EXPECT_EQ(entries[0].SecondNames()[entries[0].SecondNames().size() - 2], "Shot1");
    EXPECT_TRUE(entries[1].SecondNames().empty()) << "a plug-in entry keeps its place";
    control.Release();
}

TEST(ResultCheck, CodesBecomeTheirExceptionsAndMalformedResultsAreBadResponses) {
    auto result = [](uint16_t code, std::vector<uint8_t> data = {}) {
        SKC_Writer out;
        SKC_WriteResultHeader(out, code);
        out.Bytes(data.data(), data.size());
        return out.bytes;
    };
    EXPECT_EQ(SKC_CheckResult(result(0)), 11u);
    EXPECT_THROW(SKC_CheckResult(result(1)), SKC_ExceptionX);
    EXPECT_THROW(SKC_CheckResult(result(14)), SKC_ExceptionX);
    EXPECT_THROW(SKC_CheckResult(result(65535)), SKC_ExceptionX);
    EXPECT_THROW(SKC_CheckResult(result(4)), FS_FileNotFoundX);
    EXPECT_THROW(SKC_CheckResult(result(12)), SKC_CameraErrorX);
    EXPECT_THROW(SKC_CheckResult(result(13)), SKC_CameraWasAbortedX);
    const std::vector<uint8_t> ok = result(0);
    EXPECT_THROW(SKC_CheckResult(std::vector<uint8_t>(ok.begin(), ok.begin() + 10)), SKC_BadResponseX);
    std::vector<uint8_t> wrongMagic = result(0);
    std::memcpy(wrongMagic.data(), "SKC Cmnd", 8);
    EXPECT_THROW(SKC_CheckResult(wrongMagic), SKC_BadResponseX);
    // A busy answer whose job name runs past the payload is a bad response, not a read past the end.
    EXPECT_THROW(SKC_CheckResult(result(3, {0, 0, 0, 9, 0, 0, 1, 0, 'a'})), SKC_BadResponseX);
    try {
        SKC_CheckResult(result(3, {10, 0, 0, 7, 0, 0, 0, 5, 'S', 'h', 'o', 't', '1'}));
        ADD_FAILURE();
    } catch (const SKC_SlaveIsBusyX& busy) {
        EXPECT_EQ(busy.GetOwnerId(), (10u << 24) | 7u);
        EXPECT_EQ(busy.GetJobName(), "Shot1");
    }
}

}  // namespace
