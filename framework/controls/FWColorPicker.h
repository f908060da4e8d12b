// The colour pickers' common base: an event handler that owns a set of controls in a host window while
// it is installed, reports the colour its controls produce to its manager, and shows the colours other
// pickers report. Also the one conversion from a float colour to a 32-bit colour that pickers use.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWEvent.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <vector>

class DiskImage;
class FWAppWindow;
class FWColorPickerManager;
class FWView;
class ImageBuffer;

// Tracking codes a control reports while it is dragged, and that pickers pass on with a colour.
inline constexpr int32_t kPickerTrackStart = 0;
inline constexpr int32_t kPickerTrackChange = 1;
inline constexpr int32_t kPickerTrackEnd = 2;

// Each channel as trunc(c x 255) after clamping it to 0..1: a typed 150 % red is full red (255), not
// the low eight bits of 382; 0.999 still gives 254.
FWColor32 FW_ColorARGBToColor32(const ColorARGB& colour);
// Each byte / 255.
ColorARGB FW_Color32ToColorARGB(FWColor32 colour);

// Erases the view's bounds with the window background, offsets them by (dh, dv), gives them to the view
// and erases the new bounds.
void FW_OffsetView(FWView* view, int16_t dh, int16_t dv);

class FWColorPicker : public FWEventHandler {
public:
    explicit FWColorPicker(FWColorPickerManager* manager);
    // Releases the icon and deletes the icon image; the views belong to the window.
    ~FWColorPicker() override;
    FWColorPicker(const FWColorPicker&) = delete;
    FWColorPicker& operator=(const FWColorPicker&) = delete;

    // Shows a colour the picker did not produce itself; never reports it back.
    virtual void SetColor(const ColorARGB& colour);
    // A change reported by another picker; by default the same as SetColor.
    virtual void UpdateColor(const ColorARGB& colour);
    // Stores the window and origin, then builds the controls at (h, v).
    virtual void Install(FWAppWindow* window, int16_t h, int16_t v);
    // Unlinks and deletes every control, then lets the subclass forget its pointers to them.
    virtual void Uninstall(FWAppWindow* window);
    // Moves the origin and every control; (0, 0) does nothing, not even erasing.
    virtual void MoveBy(int16_t dh, int16_t dv);
    virtual void MoveTo(int16_t h, int16_t v);
    // The area the controls fill below and right of the origin.
    virtual void GetSize(int16_t* width, int16_t* height);
    // The icon picture; null when it could not be loaded or the picker has none.
    virtual DiskImage* GetIcon();
    // The darkened copy of the icon shown while the picker is in use; null without an icon.
    virtual ImageBuffer* GetIconImage();
    virtual void GetName(FWStr<31>& name);
    // True while the picker has controls: a picker whose BuildViews made none is not installed.
    virtual bool IsInstalled();
    // Creates the controls with AddView; nothing in the base.
    virtual void BuildViews(int16_t h, int16_t v);

    // Hands (this, colour, code) to the manager.
    void NotifyChange(const ColorARGB& colour, int32_t* code);
    // Takes the shared picture (id, type) as the icon and makes its darkened copy; without the picture
    // the picker has neither.
    void LoadIcon(int32_t resourceId, uint32_t resourceType);
    // Appends the control to the window's root view and to the picker, which becomes its next handler.
    void AddView(FWView* view);
    int32_t GetId() const { return id; }

    FWColorPickerManager* GetManager() const { return manager; }
    FWAppWindow* GetWindow() const { return window; }
    int16_t OriginH() const { return originH; }
    int16_t OriginV() const { return originV; }
    const std::vector<FWView*>& Views() const { return views; }

protected:
    // Called once the controls are deleted: a subclass clears every pointer it keeps to them.
    virtual void ForgetControls() {}

    FWColorPickerManager* manager;
    DiskImage* icon = nullptr;
    ImageBuffer* iconImage = nullptr;
    int16_t originH = 0;
    int16_t originV = 0;
    int32_t id = 0;
    std::vector<FWView*> views;  // in creation order; not owned
    FWAppWindow* window = nullptr;
};
