// The controller program "Skeldar": its application with the main window, the window model, the
// controller and the status block; the slave list kept between runs; the program's start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farm/comm/Comm_SharedMem.h"
#include "farm/controller/Fwg_WindowModel.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWIdleProcess.h"
#include "framework/tarvik/FS_Path.h"

class Fwg_Window;
class Sm_SkeldarControl;

// The slave list kept in "SkeldarPrefs" of the preferences folder. Big-endian: version (32 bits, 2 when
// written); the local slave's enabled byte (version 2 and later); the count of remote slaves (16 bits);
// per slave the address as typed (16-bit length and the bytes) and its enabled byte.
struct Fwg_Prefs {
    bool localEnabled = true;
    std::vector<std::string> addresses;
    std::vector<uint8_t> enabled;

    // A missing file leaves the record as it is; a damaged or short one throws.
    void Read(const FS_Path& file);
    // Replaces the file only once the new content is complete; failures are swallowed.
    void Write(const FS_Path& file) const;
    static void GetPath(FS_Path& path);
};

// How the program is started. The controller takes no command line of its own; these serve scripts and
// tests that run it without a display.
struct Fwg_Options {
    bool go = false;             // press Go once the slaves are restored
    std::string logFile;         // every log line is appended there too
    std::string stateFile;       // the job and slave rows with their check marks, rewritten at each refresh
};
// "--go", "--log-file FILE", "--state-file FILE". False on anything else.
bool Fwg_ParseOptions(const std::vector<std::string>& arguments, Fwg_Options& options, std::string& error);

class Fwg_App : public FWApp, public FWIdleProcess {
public:
    explicit Fwg_App(const Fwg_Options& options = Fwg_Options());
    // Opens the window, attaches to the status block as its node side, creates the controller and adds the
    // saved slaves. Throws when the controller cannot run (a renderer of another format is attached, after
    // telling the user); the application is then deleted by the framework like any other.
    void Open();
    ~Fwg_App() override;

    void Started() override {}
    void ShowAbout() override;
    void GetShortName(FWString& name) override;
    void GetLongName(FWString& name) override;
    void GetPreferencesFolder(FWString&) override {}
    // Quits when asked to from outside (Fwg_RequestQuit).
    void Idle() override;

    void GoStop();
    void Quit();
    void RemoveJob(int32_t row);
    void ToggleJob(int32_t row);
    void AddSlaveDialog();
    void RemoveSlave(int32_t row);
    void ToggleSlave(int32_t row);

    Fwg_Window* Window() const { return window_; }
    Fwg_WindowModel& Model() { return *model_; }
    Sm_SkeldarControl* Controller() const { return controller_; }
    Ss_StatusBlock& Block() { return block_; }

private:
    void RestoreSlaves();
    void SavePreferences();

    Fwg_Window* window_ = nullptr;
    std::unique_ptr<Fwg_WindowModel> model_;
    Sm_SkeldarControl* controller_ = nullptr;
    Ss_StatusBlock block_;
    Fwg_Options options_;
};

// Asks a running controller to quit at its next idle time (from a signal handler too).
void Fwg_RequestQuit();

// Counted start-up of the controller module: the job files, the commands and the socket layer, the file
// types the controller names files by, and the table of error texts.
void Sm_Initialize();
void Sm_Terminate();

// The program: module start-up, the application and its event loop, and the shut-down; the exit status.
int Fwg_Main(const Fwg_Options& options);
