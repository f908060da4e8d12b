// The program's colour icons kept for the run.
#include "util/ui/IconCache.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWDrawContext.h"

#include <new>
#include <vector>

namespace {
std::vector<IconRecord> gIcons;   // process-wide, user-interface thread only; in loading order
}  // namespace

bool Icon_Load(int16_t id) {
    IconRecord record;
    record.id = id;
    record.image = DiskImage::Acquire(id, FW_FourCC("cicn"));
    if (!record.image) record.image = DiskImage::Acquire(id, FW_FourCC("PICT"));
    try {
        gIcons.push_back(record);
    } catch (const std::bad_alloc&) {
        DiskImage::Release(record.image);
        return false;
    }
    return true;
}

const IconRecord* Icon_Find(int16_t id) {
    for (const IconRecord& r : gIcons)
        if (r.id == id) return &r;
    return nullptr;
}

DiskImage* Icon_GetImage(int16_t id) {
    if (id == 0) return nullptr;
    const IconRecord* r = Icon_Find(id);
    return r ? r->image : nullptr;
}

void Icon_GetBounds(int16_t id, FWRect& rect) {
    const DiskImage* image = Icon_GetImage(id);
    rect = image ? image->bounds : FWRect();
}

int32_t Icon_Count() { return int32_t(gIcons.size()); }

void Icon_FreeAll() {
    for (IconRecord& r : gIcons) DiskImage::Release(r.image);
    gIcons.clear();
}

void MacRes_DrawColorIcon(int16_t id, FWDrawContext& context, const FWRect& rect) {
    DiskImage* icon = DiskImage::Acquire(id, FW_FourCC("cicn"));
    if (!icon) return;
    context.DrawImage(icon, rect, 0);
    DiskImage::Release(icon);
}
