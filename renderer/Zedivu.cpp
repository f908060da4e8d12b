// The renderer front end's program: starts the portability layer and the framework, runs the application
// until it quits, and shuts down in reverse order, also when a step fails.
#include "framework/app/FWApp.h"
#include "framework/tarvik/Env_Init.h"
#include "renderer/CamApp.h"

int main(int argc, char** argv) {
    FW_SetProgramArguments(argc, argv);
    try {
        Env_Initialize();
    } catch (...) {
        return 1;
    }
    try {
        if (FW_StartFramework()) FW_RunApplication(new Cam_App);
    } catch (...) {
        // Whatever escaped the run ends the program quietly.
    }
    try {
        FW_DeleteApplication();
    } catch (...) {
    }
    Env_Terminate();
    return 0;
}
