// The renderer front end's program: starts the portability layer and the framework, runs the application
// until it quits, and shuts down in reverse order, also when a step fails.
#include <cstdio>
#include <exception>

#include "framework/app/FWApp.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/tarvik/Env_Init.h"
#include "renderer/CamApp.h"

int main(int argc, char** argv) {
    FW_SetProgramArguments(argc, argv);
    try {
        Env_Initialize();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Zedivu could not start: %s\n", failure.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "Zedivu could not start.\n");
        return 1;
    }
    // The plug-ins the engine loads find their files through the interface's home directory: the plug-in folder,
    // registered once for the program's life.
    static FS_Path plugInFolder;
    try {
        Cam_PlugInFolderRef(plugInFolder);
        Api_SetHomeDirectoryRef(&plugInFolder);
    } catch (...) {
        Api_SetHomeDirectoryRef(nullptr);
    }
    try {
        if (FW_StartFramework()) FW_RunApplication(new Cam_App);
        else FW_SetExitStatus(1);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Zedivu stopped: %s\n", failure.what());
        FW_SetExitStatus(1);
    } catch (...) {
        std::fprintf(stderr, "Zedivu stopped after an unexpected error.\n");
        FW_SetExitStatus(1);
    }
    try {
        FW_DeleteApplication();
    } catch (...) {
    }
    Env_Terminate();
    return FW_GetExitStatus();
}
