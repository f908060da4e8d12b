// The deformers' modal settings dialogs (Bend, Bulge, Taper, WaveLinear, WaveCircular, Stretch), opened by
// 'DINT'. Each is built from the layout with the deformer's resource number, filled from the command
// record's settings, and on OK writes them back and sets the record's changed byte.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "animator/deform/host/DeformRegistry.h"
#include "framework/app/FWModalDialog.h"

class DiskImage;
class FWDocument;

// Thrown when a dialog's layout cannot be opened.
struct DeformDialogLayoutX {
    int32_t layout;
};

class DeformFWModal : public FWModalDialog {
public:
    DeformFWModal(FWDocument* document, int32_t layout);
    ~DeformFWModal() override;
    // Remembers the record, puts the settings into the controls and clears the changed byte.
    void SetUp(DeformDialogRecord& record);
    // OK: the controls into the settings, the changed byte set.
    bool Validate(FWView* view) override;

protected:
    virtual void Fill() = 0;
    virtual void Store() = 0;
    // Acquires the 'cicn' icons the dialog draws (missing ones are drawn as nothing).
    void AcquireIcons(std::initializer_list<int32_t> ids);
    void DrawIcon(FWDrawContext& context, FWView* view, int index);
    void Redraw(int32_t id);
    DeformerSettings& Settings() { return *record->settings; }

    DeformDialogRecord* record = nullptr;

private:
    DiskImage* icons[4] = {};
    int iconCount = 0;
};

// Bend (8108): item 3 the centred mode, item 4 its icon (8008 from the low end, 8009 centred).
class DeformFWModalBend final : public DeformFWModal {
public:
    explicit DeformFWModalBend(FWDocument* document);
    void DrawUserItem(FWDrawContext& context, FWView* item) override;
    bool HandleControlHit(FWView* view) override;

protected:
    void Fill() override;
    void Store() override;
    bool shownMode = false;
};

// Bulge (8103): item 3 the raised-cosine mode, item 4 its icon (8006, 8007).
class DeformFWModalBulge final : public DeformFWModal {
public:
    explicit DeformFWModalBulge(FWDocument* document);
    void DrawUserItem(FWDrawContext& context, FWView* item) override;
    bool HandleControlHit(FWView* view) override;

protected:
    void Fill() override;
    void Store() override;
    bool shownMode = false;
};

// Taper (8102): items 4 and 5 ease in and out, item 6 the icon of ease in + 2 ease out (8002-8005).
class DeformFWModalTaper final : public DeformFWModal {
public:
    explicit DeformFWModalTaper(FWDocument* document);
    void DrawUserItem(FWDrawContext& context, FWView* item) override;
    bool HandleControlHit(FWView* view) override;

protected:
    void Fill() override;
    void Store() override;
    int shownIndex = 0;
};

// WaveLinear (8104): item 3 waves (not negative), item 4 phase, item 6 the mode.
class DeformFWModalWaveLinear final : public DeformFWModal {
public:
    explicit DeformFWModalWaveLinear(FWDocument* document);

protected:
    void Fill() override;
    void Store() override;
};

// WaveCircular (8105): item 3 the wave count (not negative).
class DeformFWModalWaveCircular final : public DeformFWModal {
public:
    explicit DeformFWModalWaveCircular(FWDocument* document);

protected:
    void Fill() override;
    void Store() override;
};

// Stretch (8106): item 3 the softness, item 4 captures the region box as it is now.
class DeformFWModalStretch final : public DeformFWModal {
public:
    explicit DeformFWModalStretch(FWDocument* document);
    bool HandleControlHit(FWView* view) override;

protected:
    void Fill() override;
    void Store() override;
};

// Runs the type's dialog on the record: 0 when it ran (the changed byte tells whether the user accepted),
// 1 when the type has no dialog here or the dialog could not be built.
int32_t Deform_RunSettingsDialog(int16_t type, DeformDialogRecord& record);
// Registers the dialogs and the alert with the deformer registry; called at start-up.
void Deform_RegisterDialogs();
