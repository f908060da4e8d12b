// The render node program "Skeldar Slave": reads its options, passes the status block's id on to the
// renderer it will start, and runs the node until it is asked to quit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "farm/node/Sg_App.h"

namespace {

void OnQuitSignal(int) { Sg_RequestQuit(); }

}  // namespace

int main(int argc, char** argv) {
    FW_SetProgramArguments(1, argv);
    Sg_Options options;
    std::string error;
    if (!Sg_ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "Skeldar Slave: %s\n"
                             "usage: Skeldar Slave [--listen HOST[:PORT]] [--block-id N] [--idle-seconds N]"
                             " [--window-png FILE]\n",
                     error.c_str());
        return 2;
    }
    setenv(kSs_BlockIdVariable, std::to_string(options.blockId).c_str(), 1);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return Sg_Main(options);
}
