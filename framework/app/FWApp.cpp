// The application object: lists, current document, standard commands, and the program's life.
#include "framework/app/FWApp.h"

#include "framework/app/FWColor.h"

#include "framework/app/FWClipboard.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/FWShell.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWAppWindow.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/util/FWException.h"
#include "framework/util/FWFileChooser.h"
#include "framework/util/FWPlatformServices.h"
#include "framework/util/FWValueScanners.h"
#include "platform/win32/Win32Shell.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
FWApp* gApp = nullptr;
std::vector<std::string> gArguments;
int gExitStatus = 0;
FWStr<31> gShortName("OV Framework App");
FWStr<63> gLongName("Orvane Framework Application");

const FWUserAlertServices* gUserAlerts = nullptr;

// The framework's alert dialog when the controls are linked; it needs the application's frame
// window, so anything shown before that exists goes to the message box.
const FWUserAlertServices* UserAlerts() { return gUserAlerts && gApp && FW_GetFrameWindow() ? gUserAlerts : nullptr; }

void ShowAlert(const char* sentence) {
    if (const FWUserAlertServices* alerts = UserAlerts()) alerts->showSentence(sentence);
    else MessageBoxA(FW_GetFrameWindow(), sentence, "", MB_OK | MB_ICONWARNING);
}

// The picture of the question and about alerts.
constexpr int32_t kQuestionPicture = 142;

void SetStandardCursor(int16_t kind) {
    const char* name = kind == 1 ? IDC_WAIT : kind == 2 ? IDC_IBEAM : IDC_ARROW;
    SetCursor(LoadCursorA(nullptr, name));
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs an operation that may throw; failures are shown once as "Could not <action> because ...".
template <typename Operation>
bool Reported(const std::string& action, Operation operation) {
    try {
        operation();
        return true;
    } catch (FWException& failure) {
        FW_SetCursor(0);
        failure.ReportFailure(action.c_str());
    } catch (...) {
        FW_SetCursor(0);
        FWU_ReportFailure("an unexpected error occurred", action.c_str());
    }
    return false;
}

void SetEnabled(FWUserOp& item, bool enabled) { item.SetDisabled(!enabled); }
}  // namespace

// ---- program life ---------------------------------------------------------------------------------

void FW_SetProgramArguments(int argc, const char* const* argv) {
    gArguments.clear();
    for (int i = 0; i < argc; ++i) gArguments.emplace_back(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& FW_GetProgramArguments() { return gArguments; }

void FW_SetExitStatus(int status) { gExitStatus = status; }
int FW_GetExitStatus() { return gExitStatus; }

void FW_SetUserAlertServices(const FWUserAlertServices* services) { gUserAlerts = services; }

bool FW_StartFramework() {
    FW_GetClipboard();
    FWU_BuildValueScanners();
    FW_SetAlertFunction(ShowAlert);
    FW_SetCursorFunction(SetStandardCursor);
    return true;
}

void FW_RunApplication(FWApp* app) {
    gApp = app;
    app->Started();
    FW_GetEventManager()->Run();
}

FWApp* FW_GetApp() {
    if (!gApp) std::abort();
    return gApp;
}

FWApp* FW_FindApp() { return gApp; }

void FW_DeleteApplication() {
    if (gApp) {
        delete gApp;
        gApp = nullptr;
    }
    FW_DeleteEventManager();
    FW_ResetShellDocuments();
}

void FW_ReportEscapedException(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (FWException& failure) {
        failure.ReportSorry();
    } catch (const Env_ExceptionX& failure) {
        FW_ShowAlertSentence(("Sorry, " + std::string(failure.name()) + ".").c_str());
    } catch (const std::exception& failure) {
        FW_ShowAlertSentence(("Sorry, " + std::string(failure.what()) + ".").c_str());
    } catch (...) {
        FW_ShowAlertSentence("Sorry, an unexpected error occurred.");
    }
}

// ---- the application ------------------------------------------------------------------------------

FWApp::FWApp() {
    gApp = this;
    FW_Win32StartUp(this);
    FW_StartDragSupport();
    FW_InitStandardColors();
    idleTimer = new FWIdleHackTimer;
    FW_StartTimer(idleTimer, 10);
}

FWApp::~FWApp() {
    FW_HidePopupInfo();
    FW_StopTimer(idleTimer);
    delete idleTimer;
    idleTimer = nullptr;
    while (!windows.empty()) delete windows.front();
    std::vector<FWDocument*> open;
    open.swap(documents);
    currentDocument = nullptr;
    for (FWDocument* document : open) delete document;
    FW_DeleteMenuMgr();
    FW_DeleteEventDispatcher();
    FW_StopDragSupport();
    FW_Win32TearDown(this);
}

bool FWApp::KeyDown(const FWEvent& event) {
    if (!event.IsControlDown()) return false;
    if (event.GetCharCode() == kFWCharTab && !FindWindowOfKind(kFWModalDialogKind)) {
        std::vector<FWAppWindow*> shown;
        for (FWAppWindow* w = FW_FrontWindow(); w; w = w->NextShown()) shown.push_back(w);
        FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
        auto at = std::find(shown.begin(), shown.end(), dispatcher->GetActiveWindow());
        if (shown.empty()) return true;
        const size_t start = at == shown.end() ? 0 : size_t(at - shown.begin());
        const size_t n = shown.size();
        for (size_t step = 1; step < n; ++step) {
            size_t i = event.IsShiftDown() ? (start + n - step) % n : (start + step) % n;
            if (shown[i]->CanActivate()) {
                dispatcher->ActivateWindow(shown[i]);
                break;
            }
        }
        return true;
    }
    return FW_GetMenuMgr()->PerformKey(event.GetCharCode(), event.modifiers);
}

void FWApp::ShowAbout() {
    FWDynamicString text;
    GetLongName(text);
    text.AppendCString("\r\rBuilt on the framework's application core.");
    if (const FWUserAlertServices* alerts = UserAlerts()) alerts->ask(text.GetText(), kQuestionPicture, nullptr, nullptr, nullptr);
    else MessageBoxA(FW_GetFrameWindow(), text.GetText(), "", MB_OK | MB_ICONINFORMATION);
}

void FWApp::GetShortName(FWString& name) { name.AssignString(gShortName); }
void FWApp::GetLongName(FWString& name) { name.AssignString(gLongName); }
FWDocument* FWApp::MakeDocument() { return new FWDocument; }

void FWApp::OpenFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) OpenFile(path);
}

void FWApp::OpenFile(const std::string& path) {
    if (!keepsSeveralDocuments) CloseCommand();
    FW_SetCursor(1);
    FWDocument* document = nullptr;
    bool opened = Reported("open the document \"" + FileNameOf(path) + "\"", [&] {
        document = MakeDocument();
        document->InitForOpen();
        document->SetPath(FWDynamicString(path.c_str()));
        document->ReadFrom(FWDynamicString(path.c_str()));
        document->SetModified(false);
        FW_SetCursor(0);
    });
    if (!opened) delete document;
}

void FWApp::GetStandardWindowRect(int32_t index, FWRect& rect) {
    FWRect screen;
    FW_GetScreenRect(screen);
    const int16_t midH = int16_t(screen.left + screen.Width() / 2);
    const int16_t midV = int16_t(screen.top + screen.Height() / 2);
    switch (index) {
    case 0: rect = FWRect(screen.left, screen.top, int16_t(midH - 1), int16_t(midV - 1)); break;
    case 1: rect = FWRect(midH, screen.top, screen.right, int16_t(midV - 1)); break;
    case 2: rect = FWRect(midH, midV, screen.right, screen.bottom); break;
    case 3: rect = FWRect(screen.left, midV, int16_t(midH - 1), screen.bottom); break;
    default: break;
    }
}

void FWApp::GetWindowLimitRect(FWRect& rect) { FW_GetScreenRect(rect); }

void FWApp::GetPreferencesFolder(FWString& folder) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    std::string path = home && *home ? home : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
    folder.AssignCString(path.c_str());
}

void FWApp::GetOpenFileTypes(FWFileChooser& request) {
    request.ClearFileTypes();
    request.SetAnyFile();
}

void FWApp::UpdateNewCommand(FWUserOp& item) { SetEnabled(item, true); }

FWDocument* FWApp::NewCommand() {
    FWDocument* document = MakeDocument();
    document->InitNew();
    document->MakeWindows();
    document->SetModified(false);
    return document;
}

void FWApp::UpdateOpenCommand(FWUserOp& item) { SetEnabled(item, true); }

void FWApp::OpenCommand() {
    FWStr<31> title("Open project:");
    FWFileChooser request(&title);
    GetOpenFileTypes(request);
    if (!request.RunOpen()) return;
    if (!keepsSeveralDocuments) {
        CloseCommand();
        if (currentDocument) return;
    }
    FWDynamicString path;
    request.GetPath(path);
    OpenFile(path.GetText());
}

void FWApp::UpdateCloseCommand(FWUserOp& item) { SetEnabled(item, currentDocument != nullptr); }

bool FWApp::CloseCommand() {
    FWDocument* document = currentDocument;
    if (!document) return true;
    if (document->IsModified()) {
        FWDynamicString title;
        document->GetTitle(title);
        std::string question = "Save changes to \"" + std::string(title.GetText()) + "\"?";
        int answer;
        if (const FWUserAlertServices* alerts = UserAlerts()) {
            const int32_t pressed = alerts->ask(question.c_str(), kQuestionPicture, "Save", "Cancel", "Don't Save");
            answer = pressed == 2 ? IDYES : pressed == 4 ? IDNO : IDCANCEL;
        } else {
            answer = MessageBoxA(FW_GetFrameWindow(), question.c_str(), "", MB_YESNOCANCEL | MB_ICONWARNING);
        }
        switch (answer) {
        case IDYES:
            // The changes are kept unless they reached the file.
            if (!SaveCommand()) return false;
            break;
        case IDNO: break;
        default: return false;
        }
    }
    CloseCurrentDocument();
    return true;
}

void FWApp::CloseCurrentDocument() {
    FWDocument* document = currentDocument;
    delete document;
}

void FWApp::UpdateSaveCommand(FWUserOp& item) {
    SetEnabled(item, currentDocument && !(currentDocument->GetPath().Exists() && !currentDocument->IsModified()));
}

bool FWApp::SaveCommand() {
    FWDocument* document = currentDocument;
    if (!document) return false;
    if (!document->GetPath().Exists()) return SaveAsCommand();
    const FWFilePath path = document->GetPath();
    FW_SetCursor(1);
    bool saved = Reported("save the document \"" + std::string(path.GetText()) + "\"", [&] {
        document->WriteTo(path);
        document->SetModified(false);
        FW_SetCursor(0);
    });
    return saved;
}

void FWApp::UpdateSaveAsCommand(FWUserOp& item) { SetEnabled(item, currentDocument != nullptr); }

bool FWApp::SaveAsCommand() {
    FWDocument* document = currentDocument;
    if (!document) return false;
    FWStr<31> title("Save project as:");
    FWFileChooser request(&title);
    if (document->GetPath().Exists()) {
        FWStr<31> name;
        document->GetPath().GetName(name);
        request.SetDefaultName(name);
    }
    GetOpenFileTypes(request);
    if (!request.RunSave()) return false;
    FWDynamicString chosen;
    request.GetPath(chosen);
    FW_SetCursor(1);
    return Reported("save the document \"" + std::string(chosen.GetText()) + "\"", [&] {
        document->WriteTo(chosen);
        document->SetPath(chosen);
        document->SetModified(false);
        FW_SetCursor(0);
    });
}

void FWApp::UpdateSaveACopyCommand(FWUserOp& item) { UpdateSaveAsCommand(item); }

void FWApp::SaveACopyCommand() {
    FWDocument* document = currentDocument;
    if (!document) return;
    FWStr<31> title("Save a copy of project as:");
    FWFileChooser request(&title);
    if (!request.RunSave()) return;
    FWDynamicString chosen;
    request.GetPath(chosen);
    FW_SetCursor(1);
    Reported("save the document \"" + std::string(chosen.GetText()) + "\"", [&] {
        document->WriteTo(chosen);
        FW_SetCursor(0);
    });
}

void FWApp::UpdateQuitCommand(FWUserOp& item) { SetEnabled(item, CanQuit()); }

void FWApp::QuitCommand() {
    while (FWDocument* document = currentDocument) {
        if (!CloseCommand() || currentDocument == document) return;
    }
    FW_GetEventDispatcher()->Quit();
}

bool FWApp::CanQuit() {
    FWAppWindow* front = FW_FrontWindow();
    if (front && front->GetKind() == kFWModalDialogKind) {
        MessageBeep(0);
        return false;
    }
    return true;
}

void FWApp::AddDocument(FWDocument* document) { documents.push_back(document); }

void FWApp::RemoveDocument(FWDocument* document) {
    std::erase(documents, document);
    if (currentDocument == document) currentDocument = documents.empty() ? nullptr : documents.front();
}

void FWApp::AddWindow(FWAppWindow* window) {
    windows.push_back(window);
    FW_GetEventDispatcher()->WindowListChanged();
}

void FWApp::RemoveWindow(FWAppWindow* window) {
    std::erase(windows, window);
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    if (dispatcher->GetActiveWindow() == window) dispatcher->ActivateWindow(nullptr);
    dispatcher->WindowListChanged();
}

void FWApp::SetCurrentDocument(FWDocument* document) {
    if (currentDocument) currentDocument->Activate(false);
    currentDocument = document;
    if (document) document->Activate(true);
}

FWAppWindow* FWApp::FindWindowOfKind(int32_t kind) {
    for (FWAppWindow* w = FW_FrontWindow(); w; w = w->NextShown())
        if (w->GetKind() == kind) return w;
    return nullptr;
}

FWAppWindow* FWApp::FindLastWindowOfKind(int32_t kind) {
    FWAppWindow* last = FindWindowOfKind(kind);
    while (last && last->NextShown() && last->NextShown()->GetKind() == kind) last = last->NextShown();
    return last;
}

bool FWApp::IsFrameworkWindow(void* nativeHandle) { return FW_AppWindowFromHandle(static_cast<HWND>(nativeHandle)); }

void FWApp::Suspend() {
    SuspendHook();
    FW_GetClipboard()->ExportToSystem();
}

void FWApp::Resume() {
    FW_GetClipboard()->ImportFromSystem();
    ResumeHook();
}

// ---- command functions ----------------------------------------------------------------------------

void FW_UpdateNewCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateNewCommand(*item); }
void FW_NewCommand(FWUserOp*) { FW_GetApp()->NewCommand(); }
void FW_UpdateOpenCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateOpenCommand(*item); }
void FW_OpenCommand(FWUserOp*) { FW_GetApp()->OpenCommand(); }
void FW_UpdateCloseCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateCloseCommand(*item); }
void FW_CloseCommand(FWUserOp*) { FW_GetApp()->CloseCommand(); }
void FW_UpdateSaveCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateSaveCommand(*item); }
void FW_SaveCommand(FWUserOp*) { FW_GetApp()->SaveCommand(); }
void FW_UpdateSaveAsCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateSaveAsCommand(*item); }
void FW_SaveAsCommand(FWUserOp*) { FW_GetApp()->SaveAsCommand(); }
void FW_UpdateSaveACopyCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateSaveAsCommand(*item); }
void FW_SaveACopyCommand(FWUserOp*) { FW_GetApp()->SaveACopyCommand(); }
void FW_UpdateQuitCommand(FWUserOp* item) { if (item) FW_GetApp()->UpdateQuitCommand(*item); }
void FW_QuitCommand(FWUserOp*) {
    FWApp* app = FW_GetApp();
    if (app->CanQuit()) app->QuitCommand();
}
