// The interactive tool modes of the 3D views: the current and previous tool codes, the temporary flag of a
// mode entered from a menu command, the prompt shown while a tool waits for clicks, and the highlighted
// button of the tools palette.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

struct ToolModeState {
    int16_t toolCode = 0;       // 0 is the default tool of the 3D views
    int16_t previousCode = 0;
    int16_t temporary = 0;      // 1 while the mode came from a menu command and ends after one use
    int16_t manipulation = 0;   // the views' manipulation state
    int16_t defaultVariant = 0;
    int16_t dragConstraint = 0; // item of the drag-constraint popup, 0 the first of six
    int16_t dragAngleStep = 45; // degrees
};

ToolModeState& App_ToolState();

void App_ResetToolState();
void App_EnterToolMode(int16_t code);
void App_LeaveToolMode(bool restore);
void App_EndTemporaryTool();
// False, and nothing happens, when the code is the current one.
bool App_SwitchToolMode(int16_t newCode);
void App_HighlightToolButton();

// The message palette's prompt and whether it is shown.
bool App_ToolPromptShown();
const FWString& App_ToolPrompt();

// What the tool modes ask of the palettes and of the effector tools, installed by them when they exist. Until
// then every entry is null and nothing is highlighted or reset.
struct ToolModeHooks {
    void (*highlightButton)(int32_t button, bool on) = nullptr;   // a tools-palette button
    void (*highlightCurrentTool)(bool on) = nullptr;               // the palette's button of the current tool
    void (*showPrompt)(const FWString& text) = nullptr;            // the message palette, shown with the text
    void (*hidePrompt)() = nullptr;
    void (*resetChainA)() = nullptr;                               // the effector tools' click chains
    void (*resetChainB)() = nullptr;
};
void App_SetToolModeHooks(const ToolModeHooks& hooks);
