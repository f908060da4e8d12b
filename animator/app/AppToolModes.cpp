// Tool-mode bookkeeping: entering, leaving, ending temporary modes and switching between them.
#include "animator/app/AppToolModes.h"

#include "util/StringLists.h"

namespace {
ToolModeState gState;
ToolModeHooks gHooks;
FWStr<255> gPrompt;
bool gPromptShown = false;

constexpr int16_t kPromptList = 25101;

struct ToolInfo {
    int16_t code;
    int16_t prompt;        // entry of list 25101, 0 for none
    int16_t entryButton;   // highlighted on entry, un-highlighted on leaving; 0 for none
};
constexpr ToolInfo kTools[] = {
    {70, 2, 18}, {80, 4, 16}, {90, 5, 24}, {100, 6, 24}, {120, 8, 0}, {130, 9, 0}, {150, 3, 20}, {160, 10, 0},
    {170, 11, 0}, {180, 7, 0}, {210, 12, 0}, {220, 13, 0}, {230, 15, 0}, {240, 16, 0},
};

const ToolInfo* Find(int16_t code) {
    for (const ToolInfo& tool : kTools)
        if (tool.code == code) return &tool;
    return nullptr;
}

void Button(int32_t button, bool on) {
    if (gHooks.highlightButton) gHooks.highlightButton(button, on);
}
void CurrentTool(bool on) {
    if (gHooks.highlightCurrentTool) gHooks.highlightCurrentTool(on);
}
void ResetChains() {
    if (gHooks.resetChainA) gHooks.resetChainA();
    if (gHooks.resetChainB) gHooks.resetChainB();
}
}  // namespace

ToolModeState& App_ToolState() { return gState; }
void App_SetToolModeHooks(const ToolModeHooks& hooks) { gHooks = hooks; }
bool App_ToolPromptShown() { return gPromptShown; }
const FWString& App_ToolPrompt() { return gPrompt; }

void App_ResetToolState() {
    gState = ToolModeState{};
    ResetChains();
}

void App_EnterToolMode(int16_t code) {
    gState.previousCode = gState.toolCode;
    gState.toolCode = code;
    ResetChains();
    const ToolInfo* tool = Find(code);
    if (tool && tool->prompt > 0) {
        MacRes_GetString(gPrompt, kPromptList, tool->prompt);
        gPromptShown = true;
        if (gHooks.showPrompt) gHooks.showPrompt(gPrompt);
    }
    if (tool && tool->entryButton > 0) Button(tool->entryButton, true);
}

void App_LeaveToolMode(bool restore) {
    gPromptShown = false;
    if (gHooks.hidePrompt) gHooks.hidePrompt();
    switch (gState.toolCode) {
    case 70: Button(18, false); break;
    case 80: Button(16, false); break;
    case 90:
    case 100: Button(24, false); break;
    case 150: Button(20, false); break;
    default: break;
    }
    ResetChains();
    if (restore) {
        gState.toolCode = gState.previousCode;
        CurrentTool(true);
    }
}

void App_EndTemporaryTool() {
    if (gState.temporary != 1) return;
    const int16_t code = gState.toolCode;
    auto endWith = [](int32_t button) {
        App_LeaveToolMode(false);
        if (button > 0) Button(button, false);
        gState.toolCode = gState.previousCode;
        gState.temporary = 0;
        CurrentTool(true);
    };
    switch (code) {
    case 0:
        App_LeaveToolMode(false);
        CurrentTool(false);
        gState.temporary = 0;
        CurrentTool(true);
        break;
    case 110: endWith(4); break;
    case 140: endWith(5); break;
    case 60:
    case 120:
    case 130:
    case 160:
    case 170: endWith(0); break;
    case 210:
        if (gHooks.resetChainA) gHooks.resetChainA();
        endWith(0);
        break;
    case 220:
        if (gHooks.resetChainB) gHooks.resetChainB();
        endWith(0);
        break;
    default: break;
    }
}

bool App_SwitchToolMode(int16_t newCode) {
    if (newCode == gState.toolCode) return false;
    switch (gState.toolCode) {
    case 0: CurrentTool(false); break;
    case 60: case 120: case 130: case 160: case 170: case 210: case 220: App_LeaveToolMode(false); break;
    case 70: case 80: case 90: case 100: case 150: case 180: case 200: case 230: case 240:
        App_LeaveToolMode(true);
        break;
    case 110: Button(4, false); break;
    case 140: Button(5, false); break;
    case 250: Button(8, false); break;
    default: break;
    }
    return true;
}

void App_HighlightToolButton() {
    switch (gState.toolCode) {
    case 0: CurrentTool(true); break;
    case 70: Button(18, true); break;
    case 80: Button(16, true); break;
    case 90:
    case 100: Button(24, true); break;
    case 110: Button(4, true); break;
    case 140: Button(5, true); break;
    case 150: Button(20, true); break;
    default: break;
    }
}
