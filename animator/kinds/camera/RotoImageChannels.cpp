// Rotoscope image channels.
#include "animator/kinds/camera/RotoImageChannels.h"

#include <vector>

#include "animator/media/ImageFile.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/UndoChannelRecords.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

namespace {

constexpr int16_t kFolderNames = 25516;
constexpr int16_t kChannelNames = 26000;

NodeHeader* CameraOf(const RotoImage* image) { return image && image->camera ? &image->camera->full.head.header : nullptr; }

int32_t* ChannelSlots(RotoImage* i, int k) {
    int32_t* slots[6] = {&i->offsetXChannel, &i->offsetYChannel, &i->scaleXChannel, &i->scaleYChannel, &i->opacityChannel,
                         &i->blurChannel};
    return slots[k];
}

void ClearIds(RotoImage* i) {
    i->folderChannel = 0;
    for (int k = 0; k < 6; ++k) *ChannelSlots(i, k) = 0;
}

RotoImage* NextOf(const RotoImage* i) { return reinterpret_cast<RotoImage*>(i->header.next); }

}  // namespace

void RotoImage_ChannelFolderName(const RotoImage* image, FWString& out) {
    out.SetLength(0);
    if (!image || image->file.GetNumNames() == 0) return;
    MacRes_GetString(out, kFolderNames, image->type == 2 ? 2 : 1);
    Str_ReplaceParam(out, image->file.LastName(), 0);
}

void RotoImage_RemoveChannels(RotoImage* image, bool withUndo) {
    NodeHeader* camera = CameraOf(image);
    if (!camera) return;
    if (image->folderChannel && Chan_Find(Elem_GetChannels(camera), image->folderChannel)) {
        if (withUndo) Undo_RecordChannelDeletion(camera, image->folderChannel);
        Elem_RemoveChannelSubtree(camera, image->folderChannel);
        Chan_RebuildFolderCounts(Elem_GetChannels(camera));
    }
    ChannelRecord* folder = Chan_Find(Elem_GetChannels(camera), kImageFolderChannel);
    if (folder && folder->childCount == 0) {
        if (withUndo) Undo_RecordChannelDeletion(camera, kImageFolderChannel);
        Elem_RemoveChannelSubtree(camera, kImageFolderChannel);
        Chan_RebuildFolderCounts(Elem_GetChannels(camera));
    }
    ClearIds(image);
}

bool RotoImage_DefineChannels(RotoImage* image, bool removeOldWithUndo) {
    NodeHeader* camera = CameraOf(image);
    if (!camera) return false;
    if (image->folderChannel) RotoImage_RemoveChannels(image, removeOldWithUndo);
    FWStr<255> folderName;
    RotoImage_ChannelFolderName(image, folderName);
    const int16_t items[6] = {17, 18, 32, 33, 166, 167};
    const int32_t types[6] = {kDefineReal, kDefineReal, kDefineReal, kDefineReal, kDefineNonNegative, kDefineNonNegative};
    const double values[6] = {image->offsetX, image->offsetY, image->scaleX, image->scaleY, image->opacity, image->blur};
    try {
        Elem_BeginChannelDefinition(camera, 101, 1, kImageFolderChannel, 192, kImageFolderChannel);
        image->folderChannel = Elem_DefineChannel(kDefineFolder, 0, folderName.GetText(), 0, true, false, nullptr, 0, 0);
        for (int k = 0; k < 6; ++k) {
            FWStr<255> name;
            MacRes_GetString(name, kChannelNames, items[k]);
            *ChannelSlots(image, k) = Elem_DefineChannel(types[k], 0, name.GetText(), 0, false, true, &values[k], 0, 0);
        }
        Elem_CloseChannelFolder();
        Elem_EndChannelDefinition();
    } catch (...) {
        Elem_EndChannelDefinition();
        RotoImage_RemoveChannels(image, false);
        return false;
    }
    return true;
}

void RotoImage_SortChannels(RotoImage* first) {
    NodeHeader* camera = first ? CameraOf(first) : nullptr;
    if (!camera) return;
    ChannelRecord* list = Elem_GetChannels(camera);
    ChannelRecord* folder = Chan_Find(list, kImageFolderChannel);
    if (!folder) return;
    // Cut every image's folder out, then link them back in list order right after folder 3030.
    std::vector<ChannelRecord*> chains;
    for (RotoImage* i = first; i; i = NextOf(i)) {
        ChannelRecord* own = i->folderChannel ? Chan_Find(list, i->folderChannel) : nullptr;
        chains.push_back(own ? Chan_DetachFolder(&list, own) : nullptr);
    }
    ChannelRecord* after = folder;
    for (ChannelRecord* chain : chains) {
        if (!chain) continue;
        ChannelRecord* last = chain;
        while (Chan_GetNext(last)) last = Chan_GetNext(last);
        Chan_InsertChain(&list, chain, after);
        after = last;
    }
    Elem_SetChannels(camera, list);
    Chan_RebuildFolderCounts(list);
}

void RotoImage_CopyChannelKeys(const RotoImage* source, RotoImage* destination, ChannelRecord* sourceChannels) {
    if (!source || !destination || !CameraOf(destination)) return;
    ChannelRecord* from = sourceChannels ? sourceChannels : Elem_GetChannels(CameraOf(source));
    ChannelRecord* to = Elem_GetChannels(CameraOf(destination));
    for (int k = 0; k < 6; ++k) {
        const int32_t s = *ChannelSlots(const_cast<RotoImage*>(source), k), d = *ChannelSlots(destination, k);
        ChannelRecord* a = s ? Chan_Find(from, s) : nullptr;
        ChannelRecord* b = d ? Chan_Find(to, d) : nullptr;
        if (a && b && a->kind == b->kind) Chan_CopyData(a, b);
    }
}

void RotoImage_RefreshFrameCount(RotoImage* image) {
    if (!image) return;
    int32_t frames = 0;
    if (image->file.GetNumNames() == 0 || !Image_GetFileInfo(image->file, nullptr, nullptr, nullptr, nullptr, &frames))
        frames = 0;
    image->sequence.count = frames;
}

void Camera_PasteRotoImages(NodeHeader* camera, const RotoImage* images, ChannelRecord* channels, int32_t type) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    for (const RotoImage* source = images; source; source = NextOf(source)) {
        RotoImage* image = RotoImage_Create(c, 0);
        RotoImage_Copy(source, image, c, false);
        if (type) image->type = type;
        if (!RotoImage_Insert(&c->imageList, image)) {
            RotoImage_Free(&image);
            continue;
        }
        // The journal has no record kind for images yet, so a paste is not undone image by image.
        RotoImage_DefineChannels(image, true);
        RotoImage_CopyChannelKeys(source, image, channels);
    }
    RotoImage_SortChannels(c->imageList);
    Notify_Post(6, 4, 0x7ffff000);
    Elem_UpdateChannels(camera, Time_Settings().positionMode);
}
