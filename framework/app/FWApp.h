// The application object, the program's life around it, and the standard document commands.
#pragma once

#include "framework/app/FWEvent.h"
#include "framework/util/FWString.h"

#include <cstdint>

class FWDrawContext;
class FWWindow;
struct FWRect;
#include <exception>
#include <string>
#include <vector>

class FWDocument;
class FWFileChooser;
class FWIdleHackTimer;
class FWAppWindow;

// The state record of a menu item that update operations change: bit 0x10 of flags is "disabled".
class FWUserOp;

class FWApp : public FWEventHandler {
public:
    // Starts the platform side (resource file, window classes, frame window, menu bar), drag support
    // and the 10 ms idle timer. A failed start leaves the object in place and a quit request pending.
    FWApp();
    ~FWApp() override;
    FWApp(const FWApp&) = delete;
    FWApp& operator=(const FWApp&) = delete;

    bool KeyDown(const FWEvent& event) override;

    virtual void Started() {}
    virtual void Hook() {}
    virtual void ShowAbout();
    virtual void GetShortName(FWString& name);
    virtual void GetLongName(FWString& name);
    virtual FWDocument* MakeDocument();
    virtual void OpenFiles(const std::vector<std::string>& paths);
    virtual void OpenFile(const std::string& path);
    virtual void GetStandardWindowRect(int32_t index, FWRect& rect);
    virtual void GetWindowLimitRect(FWRect& rect);
    virtual void WindowClosing(FWAppWindow*) {}
    virtual void SuspendHook() {}
    virtual void ResumeHook() {}
    virtual void GetPreferencesFolder(FWString& folder);
    virtual void GetOpenFileTypes(FWFileChooser& request);
    virtual void UpdateNewCommand(FWUserOp& item);
    virtual FWDocument* NewCommand();
    virtual void UpdateOpenCommand(FWUserOp& item);
    virtual void OpenCommand();
    virtual void UpdateCloseCommand(FWUserOp& item);
    // Closes the current document; a modified one only after the user chose "Don't Save" or its save
    // succeeded. True when the document was closed (or there was none).
    virtual bool CloseCommand();
    virtual void UpdateSaveCommand(FWUserOp& item);
    // True when the document was written.
    virtual bool SaveCommand();
    virtual void UpdateSaveAsCommand(FWUserOp& item);
    virtual bool SaveAsCommand();
    virtual void UpdateSaveACopyCommand(FWUserOp& item);
    virtual void SaveACopyCommand();
    virtual void UpdateQuitCommand(FWUserOp& item);
    virtual void QuitCommand();
    virtual bool CanQuit();

    // Lists and the current document.
    void AddDocument(FWDocument* document);
    void RemoveDocument(FWDocument* document);
    void AddWindow(FWAppWindow* window);
    void RemoveWindow(FWAppWindow* window);
    FWDocument* GetCurrentDocument() const { return currentDocument; }
    void SetCurrentDocument(FWDocument* document);
    const std::vector<FWAppWindow*>& GetWindows() const { return windows; }
    const std::vector<FWDocument*>& GetDocuments() const { return documents; }
    void SetKeepsSeveralDocuments(bool on) { keepsSeveralDocuments = on; }

    // Window queries over the shown windows, front to back.
    FWAppWindow* FindWindowOfKind(int32_t kind);
    FWAppWindow* FindLastWindowOfKind(int32_t kind);
    bool InfoPopupsSuppressed() { return false; }
    bool IsFrameworkWindow(void* nativeHandle);
    // A small modal loop with the application as the target handler: every event is dispatched until
    // the first mouse-down, which answers the window under it (null for none), or the first key-down,
    // which answers null. The pick's own event is not dispatched.
    FWAppWindow* PickWindow();
    // While the button is down the rectangle follows the mouse (by its offset from the start point, in
    // the window's local coordinates) with an inverted outline redrawn after each move; the rectangle
    // is left where the mouse was released and the outline is taken away.
    void TrackOutline(FWRect& rect, FWPoint start, FWWindow* window);
    // A map of the screen area and of every shown window, scaled to 160 pixels of height, from the
    // context's origin: each window a framed rectangle with a 5-pixel title bar in grey 82.
    void DrawWindowMap(FWDrawContext& context);

    // Background and foreground: the framework clipboard follows the system's.
    void Suspend();
    void Resume();

private:
    void CloseCurrentDocument();

    std::vector<FWAppWindow*> windows;
    std::vector<FWDocument*> documents;
    FWDocument* currentDocument = nullptr;
    bool keepsSeveralDocuments = false;
    FWIdleHackTimer* idleTimer = nullptr;
};

// ---- program life ---------------------------------------------------------------------------------
// The program's arguments as main received them: argv[0] finds the resource file, the rest are
// documents to open, each path as given.
void FW_SetProgramArguments(int argc, const char* const* argv);
const std::vector<std::string>& FW_GetProgramArguments();

// The framework's alert box as the application core reaches it. The controls fill these in during
// static initialisation; without them (or before the frame window exists) the window layer's
// message box stands in. Null goes back to the message box.
struct FWUserAlertServices {
    // Shows the sentence as it is, with one "OK" button and the standard picture.
    void (*showSentence)(const char* sentence);
    // Shows the sentence with the picture and up to three buttons (null first label: "OK"; null or
    // empty second or third label: no such button). Answers 2, 3 or 4 for the button pressed.
    int32_t (*ask)(const char* sentence, int32_t pictureId, const char* first, const char* second, const char* third);
};
void FW_SetUserAlertServices(const FWUserAlertServices* services);
bool FW_StartFramework();
void FW_RunApplication(FWApp* app);
FWApp* FW_GetApp();                   // ends the program when there is none
FWApp* FW_FindApp();                  // null when there is none
void FW_DeleteApplication();
// What the program answers its caller when it ends: 0 unless a start-up step or the program's work failed.
void FW_SetExitStatus(int status);
int FW_GetExitStatus();

// The sentence of an exception that reached the main loop: "Sorry, " + message + "."; for the
// portability layer's exceptions the message is the class's name.
void FW_ReportEscapedException(std::exception_ptr exception);

// Command functions for menu items: each calls the application's command of the same name.
void FW_UpdateNewCommand(FWUserOp* item);
void FW_NewCommand(FWUserOp* item);
void FW_UpdateOpenCommand(FWUserOp* item);
void FW_OpenCommand(FWUserOp* item);
void FW_UpdateCloseCommand(FWUserOp* item);
void FW_CloseCommand(FWUserOp* item);
void FW_UpdateSaveCommand(FWUserOp* item);
void FW_SaveCommand(FWUserOp* item);
void FW_UpdateSaveAsCommand(FWUserOp* item);
void FW_SaveAsCommand(FWUserOp* item);
void FW_UpdateSaveACopyCommand(FWUserOp* item);
void FW_SaveACopyCommand(FWUserOp* item);
void FW_UpdateQuitCommand(FWUserOp* item);
void FW_QuitCommand(FWUserOp* item);  // quits only when CanQuit allows it; the item may be null
