// A small host for the render engine: fills the parameter block, runs one control file and prints the
// result and the error fields. Exit status 0 only when the job ran to its end without error or cancel.
//
//   rastrel_host <control file> [--budget BYTES] [--output-folder FOLDER] [--app PATH] [--cancel]
//                [--plugin-folder FOLDER] [--shader-folder FOLDER] [--frame-state]
//
// --frame-state prints each frame's scene as the engine read it, between "frame-state" and "end" lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "renderengine/Rastrel.h"

namespace {

CameraParamBlock* gHostBlock = nullptr;
bool gCancelAtFirstPoll = false;

void Poll() {
    gHostBlock->pollRequest.store(0);
    if (gCancelAtFirstPoll) gHostBlock->cancel.store(1);
}

int32_t Spare() { return 0; }

void PrintFrameState(const char* text) { std::printf("frame-state\n%send\n", text); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <control file> [--budget BYTES] [--output-folder FOLDER] [--app PATH] [--cancel] "
                             "[--plugin-folder FOLDER] [--shader-folder FOLDER] [--frame-state]\n",
                     argv[0]);
        return 2;
    }
    auto block = std::make_unique<CameraParamBlock>();
    std::memset(static_cast<void*>(block.get()), 0, sizeof(CameraParamBlock));
    gHostBlock = block.get();
    std::string application = argv[0];
    uint64_t budget = 0;
    const char* outputFolder = nullptr;
    const char* plugInFolder = nullptr;
    const char* shaderFolder = nullptr;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--budget" && i + 1 < argc) budget = std::strtoull(argv[++i], nullptr, 10);
        else if (option == "--output-folder" && i + 1 < argc) outputFolder = argv[++i];
        else if (option == "--app" && i + 1 < argc) application = argv[++i];
        else if (option == "--cancel") gCancelAtFirstPoll = true;
        else if (option == "--plugin-folder" && i + 1 < argc) plugInFolder = argv[++i];
        else if (option == "--shader-folder" && i + 1 < argc) shaderFolder = argv[++i];
        else if (option == "--frame-state") Rastrel_SetFrameObserver(PrintFrameState);
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    block->version = 1;
    for (int32_t& flag : block->infoFlags) flag = 1;
    block->previewRect[2] = 240;
    block->previewRect[3] = 180;
    block->headerOption30 = 1;
    block->headerOption31 = 1;
    block->pollRequest.store(1);
    block->progressRequest.store(1);
    block->controlFilePath = argv[1];
    block->applicationPath = application.c_str();
    block->pollCallback = Poll;
    block->spareCallback = Spare;
    block->memoryBudget = budget;
    block->outputFolder = outputFolder;
    block->plugInFolder = plugInFolder;
    block->shaderFolder = shaderFolder;

    uint8_t result = ZizeruVadi(block.get());
    uint32_t library = static_cast<uint32_t>(block->errorLibrary);
    char code[5] = {char(library >> 24), char(library >> 16), char(library >> 8), char(library), 0};
    if (library == 0) std::strcpy(code, "0");
    std::printf("result %u\nerrorNumber %d\nerrorLibrary %s\nerrorKind %d\ncancel %d\nerrorMessage %.*s\n",
                unsigned(result), block->errorNumber, code, block->errorKind, block->cancel.load(),
                int(block->errorMessage[0]), reinterpret_cast<const char*>(block->errorMessage + 1));
    bool succeeded = result == 1 && block->errorNumber == 0 && block->cancel.load() == 0;
    return succeeded ? 0 : 1;
}
