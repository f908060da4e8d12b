// The render farm controller program "Skeldar": reads the options that scripts may give, quits cleanly
// (saving its slave list) when asked to by a signal, and runs the controller.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "farm/controller/Fwg_App.h"

namespace {

void OnQuitSignal(int) { Fwg_RequestQuit(); }

}  // namespace

int main(int argc, char** argv) {
    FW_SetProgramArguments(1, argv);
    Fwg_Options options;
    std::string error;
    if (!Fwg_ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "Skeldar: %s\nusage: Skeldar [--go] [--log-file FILE] [--state-file FILE]\n",
                     error.c_str());
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return Fwg_Main(options);
}
