// A controller's side of one frame, for the node's program tests: prepares a control file to render a single
// native image named "Skeldar_Output.img", and drives a node through reserve, put, render, status polls,
// get and release with the project's own client.
//
//   node_client prepare <control file>
//   node_client render <node address> <port> <control file> <image to write> <input file>...
//   node_client status <node address> <port> <job name> <polls>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "farm/comm/Comm_Modules.h"
#include "farm/comm/ControlFileTable.h"
#include "farm/comm/SKC_Commands.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

class Control : public SKC_RenderControl {
public:
    using SKC_RenderControl::SKC_RenderControl;

protected:
    void ReportProgress(const std::string& name, uint8_t sending, uint64_t done, uint64_t total) override {
        std::printf("progress %s %u %llu %llu\n", name.c_str(), unsigned(sending), (unsigned long long)done,
                    (unsigned long long)total);
    }
};

FS_Path PathOf(const char* text) {
    FS_Path path;
    FS_SetFromNativePath(path, text);
    return path;
}

std::string LastName(const char* text) {
    const char* slash = std::strrchr(text, '/');
    return slash ? slash + 1 : text;
}

// Movie output off (one native image per frame) and the main output named "Skeldar_Output.img".
int Prepare(const char* file) {
    FS_Path path = PathOf(file);
    Strm_FileStream stream(path, kStrm_ReadWrite);
    stream.SetPosition(4);
    const uint32_t options = Strm_ReadUInt32(stream) & ~(1u << 29);
    stream.SetPosition(4);
    Strm_WriteUInt32(stream, options);
    std::vector<ControlFileEntry> entries;
    ControlFileTable_Read(stream, entries);
    for (ControlFileEntry& entry : entries) {
        if (entry.GetFlags() != 1) continue;
        std::vector<std::string> names = entry.SecondNames().empty() ? entry.FirstNames() : entry.SecondNames();
        names.back() = "Skeldar_Output.img";
        entry.SetFirstNames(names);
        entry.SetSecondNames({});
        entry.SetFileType(0x4F564449);   // 'OVDI'
    }
    ControlFileTable_Write(stream, entries);
    return 0;
}

int Render(const char* host, const char* port, const char* control, const char* image, int inputs, char** input) {
    Control client(Net_Address(host, uint16_t(std::stoul(port))));
    client.Reserve("Cube_20261217000000", "Cube");
    for (int i = 0; i < inputs; ++i) client.PutFile(PathOf(input[i]), LastName(input[i]));
    FS_Path controlPath = PathOf(control);
    controlPath.SetFileType(0x4F564443);   // 'OVDC'
    client.PutFile(controlPath, "Camera_temp");
    client.Render();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    uint8_t rendering = 0;
    uint16_t progress = 0;
    while (std::chrono::steady_clock::now() < end) {
        client.GetStatus(rendering, progress);
        std::printf("status %u %u\n", unsigned(rendering), unsigned(progress));
        if (progress == 1000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (progress != 1000) return 3;
    FS_Path imagePath = PathOf(image);
    imagePath.SetFileType(0x4F564449);
    client.GetFile(imagePath, "Skeldar_Output.img");
    client.Release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Env_Initialize();
    SKC_Initialize();
    int status = 2;
    try {
        if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) status = Prepare(argv[2]);
        else if (argc >= 6 && std::strcmp(argv[1], "render") == 0)
            status = Render(argv[2], argv[3], argv[4], argv[5], argc - 6, argv + 6);
        else std::fprintf(stderr, "usage: see the file's head\n");
    } catch (const Env_ExceptionX& failure) {
        std::printf("failed %s\n", failure.name());
        status = 1;
    }
    std::fflush(stdout);
    SKC_Terminate();
    Env_Terminate();
    return status;
}
