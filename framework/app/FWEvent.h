// Events as the framework sees them (one record per translated message) and the handlers that take them.
#pragma once

#include "framework/util/FWRect.h"

#include <cstdint>

class FWAppWindow;
class FWView;

enum FWEventType : int32_t {
    kFWNullEvent = 0,
    kFWTitleClickEvent = 1,
    kFWResizedEvent = 2,
    kFWMovedEvent = 3,
    kFWCloseEvent = 4,
    kFWZoomEvent = 5,
    kFWPaintEvent = 6,
    kFWActivateEvent = 7,
    kFWMouseDownEvent = 8,
    kFWMouseUpEvent = 9,
    kFWMouseMovedEvent = 10,
    kFWKeyDownEvent = 11,
    kFWKeyUpEvent = 12,
    kFWAutoKeyEvent = 13,
    kFWEditCutEvent = 14,
    kFWEditCopyEvent = 15,
    kFWEditPasteEvent = 16,
    kFWEditClearEvent = 17,
    kFWEditSelectAllEvent = 18,
    kFWEditSelectNoneEvent = 19,
};

// Modifier word bits; the mask covers the keys that menu key equivalents compare.
inline constexpr uint16_t kFWModSpace = 0x0002, kFWModControl = 0x0100, kFWModShift = 0x0200,
                          kFWModCapsLock = 0x0400, kFWModAlt = 0x0800, kFWModContext = 0x1000,
                          kFWModifierMask = 0x1F00;

// Fixed character codes of the navigation keys (the rest carry their text character).
inline constexpr uint8_t kFWCharHome = 1, kFWCharEnd = 4, kFWCharTab = 9, kFWCharPageUp = 11,
                         kFWCharPageDown = 12, kFWCharReturn = 13, kFWCharEscape = 27, kFWCharLeft = 28,
                         kFWCharRight = 29, kFWCharUp = 30, kFWCharDown = 31, kFWCharDelete = 127,
                         kFWCharCancel = 'C';

struct FWEvent {
    int32_t type = kFWNullEvent;
    int32_t time = 0;             // ticks of 1/60 s when the message was translated
    FWAppWindow* window = nullptr;
    int32_t message = 0;          // by type: hit code, active flag, click count, key codes
    FWPoint localPoint;           // in the window's content
    FWPoint framePoint;           // in the frame window's client area
    uint16_t modifiers = 0;

    FWEvent() = default;
    FWEvent(int32_t type, FWAppWindow* window, uint16_t modifiers) : type(type), window(window), modifiers(modifiers) {}

    bool IsControlDown() const { return modifiers & kFWModControl; }
    bool IsShiftDown() const { return modifiers & kFWModShift; }
    bool IsCapsLockDown() const { return modifiers & kFWModCapsLock; }
    bool IsAltDown() const { return modifiers & kFWModAlt; }
    bool IsContextClick() const { return modifiers & kFWModContext; }
    uint8_t GetCharCode() const { return uint8_t(message & 0xFF); }
    uint8_t GetKeyCode() const { return uint8_t((message >> 8) & 0xFF); }
    uint16_t GetModifiers() const { return modifiers & kFWModifierMask; }
};

// An object that takes events. Each operation answers true when it took the event; one that does
// not take it answers false and leaves the next handler to the dispatcher.
class FWEventHandler {
public:
    virtual ~FWEventHandler() = default;

    virtual bool MouseDown(const FWEvent&) { return false; }
    virtual bool MouseUp(const FWEvent&) { return false; }
    virtual bool Reserved(void*, void*) { return false; }
    virtual bool KeyDown(const FWEvent&) { return false; }
    virtual bool AutoKey(const FWEvent&) { return false; }
    virtual bool KeyUp(const FWEvent&) { return false; }
    // A right click or a click with the help key: by default an ordinary click.
    virtual bool ContextMouseDown(const FWEvent& event) { return MouseDown(event); }
    virtual void SetNextHandler(FWEventHandler* handler) { nextHandler = handler; }
    virtual FWEventHandler* GetNextHandler() { return nextHandler; }
    virtual bool HandleControlTracking(FWView*, const FWEvent&) { return false; }
    virtual bool HandleControlHit(FWView*) { return false; }
    virtual bool HandleControlContextHit(FWView*) { return false; }
    // A null event counts as a plain hit.
    virtual bool HandleControlHitEvent(FWView* control, const FWEvent* event) {
        if (event && event->IsContextClick()) return HandleControlContextHit(control);
        return HandleControlHit(control);
    }
    virtual FWEventHandler* GetTarget(const FWEvent&) { return this; }
    // The dispatcher's next handler of the chain; null ends it.
    virtual FWEventHandler* GetNextHandlerFor(const FWEvent&) { return nullptr; }

protected:
    FWEventHandler* nextHandler = nullptr;
};
