// The project windows', dialogs' and palettes' groups in project files.
//
// Sections: registries; project windows; dialogs; palettes; installation.
#include "animator/files/session/WindowChunks.h"

#include <algorithm>
#include <vector>

#include "animator/app/AppAlerts.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/session/LayoutPanelChunks.h"
#include "animator/files/session/PanelChunks.h"
#include "animator/windows/OVWindow.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

namespace {
std::vector<PrjDialogEntry> gDialogs;
std::vector<PrjPaletteEntry> gPalettes;
int32_t gViewCameraKind = 0, gViewCameraPosition = 0;
std::vector<int32_t> gRefreshPending;   // window ids

constexpr int16_t kAlertList = 25102;
constexpr int32_t kAlertUnknownPalette = 32;

int16_t ReadI16(Strm_Stream& s) { return int16_t(Strm_ReadUInt16(s)); }
int32_t ReadI32(Strm_Stream& s) { return int32_t(Strm_ReadUInt32(s)); }
double ReadReal(Strm_Stream& s) { return Chunk_ReadReal(s, Prj_FileVersion < 210); }

void WriteI16(Strm_Stream& s, uint32_t tag, int16_t v) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, uint16_t(v));
}
void WriteBool(Strm_Stream& s, uint32_t tag, bool v) {
    Chunk_WriteHeader(s, tag, 1);
    Strm_WriteUInt8(s, v ? 1 : 0);
}

FWPoint ClientSize(FWWindow& w) {
    const FWRect& r = w.GetClientRect();
    return FWPoint(int16_t(r.right - r.left), int16_t(r.bottom - r.top));
}
}  // namespace

// ---- Registries -----------------------------------------------------------------------------------------------
void Dlg_RegisterOpenDialog(const PrjDialogEntry& entry) {
    Dlg_UnregisterOpenDialog(entry.window);
    gDialogs.push_back(entry);
}
void Dlg_UnregisterOpenDialog(FWAppWindow* window) {
    std::erase_if(gDialogs, [window](const PrjDialogEntry& e) { return e.window == window; });
}
PrjDialogEntry* Prj_FindOpenDialog(int16_t id) {
    for (PrjDialogEntry& e : gDialogs)
        if (e.id == id) return &e;
    return nullptr;
}

void Pal_RegisterPalette(const PrjPaletteEntry& entry) {
    Pal_UnregisterPalette(entry.window);
    gPalettes.push_back(entry);
}
void Pal_UnregisterPalette(FWAppWindow* window) {
    std::erase_if(gPalettes, [window](const PrjPaletteEntry& e) { return e.window == window; });
}
PrjPaletteEntry* Pal_FindPalette(int32_t kindCode) {
    for (PrjPaletteEntry& e : gPalettes)
        if (e.kindCode == kindCode) return &e;
    return nullptr;
}

// ---- Project windows ------------------------------------------------------------------------------------------
void Prj_SetRefreshPending(int32_t windowId, bool on) {
    std::erase(gRefreshPending, windowId);
    if (on) gRefreshPending.push_back(windowId);
}

bool Prj_IsRefreshPending(int32_t windowId) {
    return std::find(gRefreshPending.begin(), gRefreshPending.end(), windowId) != gRefreshPending.end();
}

void Prj_GetStoredViewCamera(int32_t& kind, int32_t& position) {
    kind = gViewCameraKind;
    position = gViewCameraPosition;
}

void Prj_WriteWindow(Strm_Stream& s, int32_t windowId) {
    // Without the application there are no project windows; a group left out is read back as no change.
    OVWindow* window = FW_FindApp() ? OVWindow::Find(windowId) : nullptr;
    if (!window) return;
    ChunkWriter form;
    form.OpenForm(s, FourCC("wndw"));
    WriteI16(s, FourCC("wtpe"), int16_t(windowId));
    WriteBool(s, FourCC("visi"), window->IsShown());
    int32_t h = 0, v = 0;
    window->GetPosition(h, v);
    Chunk_WriteHeader(s, FourCC("wglc"), 4);
    Strm_WriteUInt16(s, uint16_t(h));
    Strm_WriteUInt16(s, uint16_t(v));
    const FWPoint size = ClientSize(*window);
    Chunk_WriteHeader(s, FourCC("wsze"), 4);
    Strm_WriteUInt16(s, uint16_t(size.h));
    Strm_WriteUInt16(s, uint16_t(size.v));
    // The 3D views' display words and view states follow once those views keep them.
    if (windowId == kWindowLayout) {
        if (LayoutWindowData* data = Prj_LayoutWindowData()) Prj_WriteLayoutWindow(s, *data);
    } else if (windowId == kWindowProject) {
        if (ProjectWindowData* data = Prj_ProjectWindowData()) Prj_WriteProjectWindow(s, *data);
    }
    form.Close();
}

namespace {
// A stored 2D view state: scale, origin and world rectangle.
struct ViewSlot {
    double scale = 1.0;
    double originX = -100.0, originY = 100.0;
    double world[4] = {-100, -100, 100, 100};
};

void ReadView2D(Strm_Stream& s, int64_t size, ViewSlot slots[3]) {
    ViewSlot view;
    view.originX = view.originY = 0;
    view.world[0] = view.world[1] = 0;
    view.world[2] = view.world[3] = 1;
    int16_t number = 0;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("2dID")) {
            number = ReadI16(b);
        } else if (it.tag == FourCC("wviw")) {
            view.scale = ReadReal(b);
            if (view.scale <= 0) view.scale = 1.0;
            view.originX = ReadReal(b);
            view.originY = ReadReal(b);
        } else if (it.tag == FourCC("wrld")) {
            for (double& w : view.world) w = ReadReal(b);
        }
    });
    if (number >= 1 && number <= 3) slots[number - 1] = view;
}

void ReadViewSet(Strm_Stream& s, int64_t size, ViewSlot slots[3]) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm && it.type == FourCC("w2dt")) ReadView2D(b, it.size, slots);
        // 'w2di' and the horizontal and vertical halves of older files only set what a view keeps.
    });
}
}  // namespace

void Prj_ReadWindow(Strm_Stream& s, int64_t size) {
    int16_t id = 1;
    int16_t x = 10, y = 50, width = 100, height = 100;
    bool shown = false;
    ViewSlot slots[3];
    bool layoutRead = false, projectRead = false;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("wwsc")) {
                ReadViewSet(b, it.size, slots);
            } else if (it.type == FourCC("pjww")) {
                if (LayoutWindowData* data = Prj_LayoutWindowData(); data && OVWindowLayout_Current()) {
                    Prj_ReadLayoutWindow(b, *data, it.size);
                    layoutRead = true;
                }
            } else if (it.type == FourCC("pedt")) {
                if (ProjectWindowData* data = Prj_ProjectWindowData(); data && OVWindowPath_Current()) {
                    Prj_ReadProjectWindow(b, it.size, *data);
                    projectRead = true;
                }
            }
            return;
        }
        switch (it.tag) {
        case FourCC("wtpe"): id = ReadI16(b); break;
        case FourCC("wglc"):
            x = ReadI16(b);
            y = ReadI16(b);
            break;
        case FourCC("wsze"):
            width = ReadI16(b);
            height = ReadI16(b);
            break;
        case FourCC("visi"): shown = Chunk_ReadFlag(b, it.size); break;
        case FourCC("vwef"):
            gViewCameraKind = ReadI32(b);
            gViewCameraPosition = ReadI32(b);
            break;
        case FourCC("wviw"):
            if (Prj_FileVersion <= 102) {
                slots[0].scale = ReadReal(b);
                if (slots[0].scale <= 0) slots[0].scale = 1.0;
                slots[0].originX = ReadReal(b);
                slots[0].originY = ReadReal(b);
            }
            break;
        case FourCC("wrld"):
            if (Prj_FileVersion <= 102)
                for (double& w : slots[0].world) w = ReadReal(b);
            break;
        default: break;   // 'metr', 'scrl' and the display words belong to views not kept yet
        }
    });
    (void)layoutRead;
    (void)projectRead;
    OVWindow* window = FW_FindApp() ? OVWindow::Find(id) : nullptr;
    if (!window) return;
    if (Prj_FileVersion <= 3002) {
        // Older files stored the frame's corner and outer size; the window is placed by its content.
        x = int16_t(x - 5);
        y = int16_t(y - 21);
        width = int16_t(width + 11);
        height = int16_t(height + 27);
    }
    window->SetSize(width, height);
    window->MoveTo(x, y);
    Prj_SetRefreshPending(id, shown);   // shown by the refresh after loading
    window->Resized();
}

// ---- Dialogs --------------------------------------------------------------------------------------------------
void Prj_WriteDialogPosition(Strm_Stream& s, const PrjDialogEntry& d) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("diag"));
    WriteI16(s, FourCC("dlid"), d.id);
    int32_t h = 0, v = 0;
    d.window->GetPosition(h, v);
    const FWPoint size = ClientSize(*d.window);
    WriteBool(s, FourCC("dlmv"), h != d.home.h || v != d.home.v);
    WriteBool(s, FourCC("dlsz"), !(size == d.minimumSize));
    Chunk_WriteHeader(s, FourCC("floc"), 4);
    Strm_WriteUInt16(s, uint16_t(h));
    Strm_WriteUInt16(s, uint16_t(v));
    Chunk_WriteHeader(s, FourCC("dsze"), 4);
    Strm_WriteUInt16(s, uint16_t(size.h));
    Strm_WriteUInt16(s, uint16_t(size.v));
    form.Close();
}

namespace {
void ReadDialogPosition(Strm_Stream& s, int64_t size) {
    uint16_t id = 0;
    bool move = false, resize = false;
    int16_t h = 0, v = 0, width = 0, height = 0;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("dlid"): id = Strm_ReadUInt16(b); break;
        case FourCC("dlmv"): move = Chunk_ReadFlag(b, it.size); break;
        case FourCC("dlsz"): resize = Chunk_ReadFlag(b, it.size); break;
        case FourCC("dloc"):
            h = ReadI16(b);
            v = ReadI16(b);
            break;
        case FourCC("floc"):
            h = ReadI16(b);
            v = ReadI16(b);
            move = true;
            break;
        case FourCC("dsze"):
            width = ReadI16(b);
            height = ReadI16(b);
            resize = true;
            break;
        default: break;
        }
    });
    PrjDialogEntry* dialog = Prj_FindOpenDialog(int16_t(id));
    if (!dialog && id == 1000) dialog = Prj_FindOpenDialog(8100);   // the dialog that took over from 1000
    if (!dialog) return;
    if (move) dialog->window->MoveTo(h, v);
    if (resize) {
        dialog->window->SetSize(std::max(width, dialog->minimumSize.h), std::max(height, dialog->minimumSize.v));
        dialog->window->Resized();
    }
}
}  // namespace

void Prj_ReadDialogPositionList(Strm_Stream& s, int64_t size) {
    Prj_WalkBody(s, size, [](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm && it.type == FourCC("diag")) ReadDialogPosition(b, it.size);
    });
}

// ---- Palettes -------------------------------------------------------------------------------------------------
namespace {
struct PaletteTag {
    int32_t kindCode;
    uint32_t tag;
};
constexpr PaletteTag kPaletteTags[] = {
    {1000, FourCC("spal")}, {1001, FourCC("lpal")}, {1004, FourCC("tpal")}, {1100, FourCC("ppal")},
    {1101, FourCC("ipal")}, {1102, FourCC("cpal")}, {1103, FourCC("epal")}, {1104, FourCC("hpal")},
};
constexpr int32_t kPaletteVersion = 1002;
constexpr uint32_t kPaletteChunkBytes = 14;

uint32_t TagOfPalette(int32_t kindCode) {
    for (const PaletteTag& p : kPaletteTags)
        if (p.kindCode == kindCode) return p.tag;
    return 0;
}
const PaletteTag* PaletteOfTag(uint32_t tag) {
    for (const PaletteTag& p : kPaletteTags)
        if (p.tag == tag) return &p;
    return nullptr;
}

void ReadPaletteChunk(Strm_Stream& s, int32_t version, PrjPaletteEntry& palette) {
    palette.showAtStart = Strm_ReadUInt8(s) != 0;
    palette.refreshPending = palette.showAtStart;
    (void)Strm_ReadUInt8(s);
    palette.stateWord = ReadI16(s);
    const bool placed = Strm_ReadUInt8(s) != 0;
    int16_t h = ReadI16(s), v = ReadI16(s);
    if (version < 1002 && palette.window->drawingFrame) {
        // These versions stored the frame's corner.
        const int16_t border = palette.window->borderWidth;
        h = int16_t(h + 2 * border);
        v = int16_t(v + palette.window->titleHeight + border);
    }
    int16_t width = 0, height = 0;
    bool sized = false;
    if (version >= 1001) {
        (void)Strm_ReadUInt8(s);
        width = ReadI16(s);
        height = ReadI16(s);
        sized = true;
    }
    if (placed) palette.window->MoveTo(h, v);
    if (sized && palette.takesStoredSize) palette.window->SetSize(width, height);
    if (palette.afterPlacement) palette.afterPlacement(palette.window);
}
}  // namespace

void Prj_WritePaletteChunk(Strm_Stream& s, const PrjPaletteEntry& palette) {
    const uint32_t tag = TagOfPalette(palette.kindCode);
    if (!tag) return;   // not a palette projects keep
    Chunk_WriteHeader(s, FourCC("vers"), 4);
    Strm_WriteUInt32(s, uint32_t(kPaletteVersion));
    Chunk_WriteHeader(s, tag, kPaletteChunkBytes);
    Strm_WriteUInt8(s, palette.window->IsShown() ? 1 : 0);
    Strm_WriteUInt8(s, 0);
    Strm_WriteUInt16(s, uint16_t(palette.stateWord));
    Strm_WriteUInt8(s, 1);
    int32_t h = 0, v = 0;
    palette.window->GetPosition(h, v);
    Strm_WriteUInt16(s, uint16_t(h));
    Strm_WriteUInt16(s, uint16_t(v));
    Strm_WriteUInt8(s, 1);
    const FWPoint size = ClientSize(*palette.window);
    Strm_WriteUInt16(s, uint16_t(size.h));
    Strm_WriteUInt16(s, uint16_t(size.v));
}

void Prj_ReadPaletteList(Strm_Stream& s, int64_t size) {
    int32_t version = 1000;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("vers")) {
            version = ReadI32(b);
            return;
        }
        const PaletteTag* tag = PaletteOfTag(it.tag);
        if (!tag) return;
        if (PrjPaletteEntry* palette = Pal_FindPalette(tag->kindCode)) ReadPaletteChunk(b, version, *palette);
        else Prj_ShowAlert(3, kAlertList, kAlertUnknownPalette);
    });
}

// ---- Installation ---------------------------------------------------------------------------------------------
namespace {
void WriteDialogs(Strm_Stream& s) {
    for (const PrjDialogEntry& d : gDialogs) Prj_WriteDialogPosition(s, d);
}
void WritePalettes(Strm_Stream& s) {
    for (const PrjPaletteEntry& p : gPalettes) Prj_WritePaletteChunk(s, p);
}
// The layout window's panels go with the project only while a layout window is open and keeps them.
void WriteLayoutPanels(Strm_Stream& s) {
    LayoutPanelsData* data = Prj_LayoutPanelsData();
    if (data && data->keepWithProject && FW_FindApp() && OVWindowLayout_Current()) Prj_WriteLayoutPanels(s, *data);
}
bool ReadLayoutPanels(Strm_Stream& s, int64_t size) {
    LayoutPanelsData* data = Prj_LayoutPanelsData();
    if (!data || !FW_FindApp() || !OVWindowLayout_Current()) return false;
    data->panelsRestored = Prj_ReadLayoutPanels(s, *data, size);
    return data->panelsRestored;
}

const Prj_WindowGroups kGroups{Prj_WriteWindow, Prj_ReadWindow,      WriteDialogs,      Prj_ReadDialogPositionList,
                               WritePalettes,   Prj_ReadPaletteList, WriteLayoutPanels, ReadLayoutPanels};
}  // namespace

void Prj_InstallWindowGroups() { Prj_SetWindowGroups(&kGroups); }
