// Map channels: definitions on the owner, removal, key copies and folder order.
#include "animator/textures/TexMapChannels.h"

#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/textures/TexMapFiles.h"
#include "framework/util/FWString.h"
#include "util/StringLists.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kCategory = 100;
constexpr int32_t kGroup = 1;
constexpr int32_t kRootNameNumber = 162;
constexpr int16_t kInterpolation = 0;

std::string NameText(int32_t n) {
    FWDynamicString text;
    MacRes_GetString(text, kTexMapChannelNameList, n);
    return std::string(text.GetText(), text.GetLength());
}

int32_t Define(int32_t type, int32_t nameNumber, const void* value, int32_t after = 0) {
    const std::string name = NameText(nameNumber);
    return Elem_DefineChannel(type, 0, name.c_str(), kInterpolation, false, true, value, after, 0);
}

// The projection blocks that have parameter channels.
bool MakesParameterFolder(const TexMapRecord* map) {
    const int16_t p = map->projection;
    if (map->mapClass == kMapClassTexture) return (p >= 1 && p <= 4) || p == kProjectionShader;
    if (map->mapClass == kMapClassReflection) return (p >= 1 && p <= 3) || p == kProjectionShader;
    return false;
}

bool KeepsEmptiedParameterFolder(const TexMapRecord* map) {
    const int16_t p = map->projection;
    return (map->mapClass == kMapClassTexture || map->mapClass == kMapClassReflection) &&
           ((p >= 1 && p <= 4) || p == kProjectionShader);
}

ChannelRecord* Channels(const TexMapRecord* map) { return Scene_ElementChannels(map->owner); }

void DestroySubtree(TexMapRecord* map, int32_t id, bool withUndo) {
    ChannelRecord* folder = Chan_Find(Channels(map), id);
    if (!folder) return;
    if (withUndo) Undo_RecordChannelFolder(folder, true, 11);
    Elem_RemoveChannelSubtree(map->owner, id);
    ChannelRecord* list = Channels(map);
    Chan_RebuildFolderCounts(list);
}

int32_t ParameterCount(const TexMapRecord* map) {
    if (map->projection == kProjectionSphere) return 4;
    return 3;
}

double* ParameterValues(TexMapRecord* map) {
    // Every block with channels keeps its first value right after four id slots.
    switch (map->projection) {
    case kProjectionCylinder: return &map->parameters.cylinder.cylinderSize;
    case kProjectionSphere: return &map->parameters.sphere.sphereSize;
    case kProjectionShader: return &map->parameters.shader.scaleX;
    default: return &map->parameters.flat.scaleX;
    }
}

int32_t* ParameterIds(TexMapRecord* map) {
    switch (map->projection) {
    case kProjectionCylinder: return map->parameters.cylinder.parameterChannels;
    case kProjectionSphere: return map->parameters.sphere.parameterChannels;
    case kProjectionShader: return map->parameters.shader.parameterChannels;
    default: return map->parameters.flat.parameterChannels;
    }
}

}  // namespace

bool TexMap_CreateChannels(TexMapRecord* map, bool withUndo) {
    if (!map || !map->owner) return false;
    if (map->channelFolder) TexMap_DeleteChannels(map, withUndo);
    try {
        FWDynamicString display;
        TexMap_DisplayName(display, map);
        const std::string displayName(display.GetText(), display.GetLength());
        Elem_BeginChannelDefinition(map->owner, kCategory, kGroup, kTexMapRootFolderId, kRootNameNumber,
                                    kTexMapRootFolderId);
        map->channelFolder =
            Elem_DefineChannel(kDefineFolder, 0, displayName.c_str(), kInterpolation, true, false, nullptr, 0, 0);
        if (map->channelFolder) {
            map->placementFolder = Define(kDefineFolder, 164, nullptr);
            if (map->placementFolder) {
                map->offsetChannel = Define(kDefineVector, 16, map->offset);
                map->offsetChannelX = map->offsetChannelY = map->offsetChannelZ = 0;
                map->rotationChannelX = Define(kDefineReal, 25, &map->rotation[0]);
                map->rotationChannelY = Define(kDefineReal, 26, &map->rotation[1]);
                map->rotationChannelZ = Define(kDefineReal, 27, &map->rotation[2]);
                Elem_CloseChannelFolder();
                map->surfaceFolder = Define(kDefineFolder, 163, nullptr);
                const double mmap = map->mmapFactor;
                map->surfaceChannels[0] = Define(kDefineReal, 166, &map->opacity);
                map->surfaceChannels[1] = Define(kDefineReal, 167, &mmap);
                map->surfaceChannels[2] = Define(kDefineReal, 176, &map->falloff[0]);
                map->surfaceChannels[3] = Define(kDefineReal, 177, &map->falloff[1]);
                map->surfaceChannels[4] = Define(kDefineReal, 178, &map->falloff[2]);
                map->surfaceChannels[5] = Define(kDefineReal, 168, &map->bScale);
                map->surfaceChannels[6] = Define(kDefineReal, 169, &map->dScale);
                Elem_CloseChannelFolder();
            }
            Elem_CloseChannelFolder();
        }
        Elem_EndChannelDefinition();
        if (withUndo && map->channelFolder)
            if (ChannelRecord* folder = Chan_Find(Channels(map), map->channelFolder))
                Undo_RecordChannelFolder(folder, true, 10);
        return TexMap_CreateProjectionChannels(map, withUndo);
    } catch (...) {
        Elem_EndChannelDefinition();
        return false;
    }
}

bool TexMap_CreateProjectionChannels(TexMapRecord* map, bool withUndo) {
    if (!map || !map->channelFolder) return true;
    if (map->parameterFolder) {
        ChannelRecord* list = Channels(map);
        if (ChannelRecord* folder = Chan_Find(list, map->parameterFolder)) {
            if (KeepsEmptiedParameterFolder(map)) {
                if (withUndo) Undo_RecordChannelFolder(folder, false, 11);
                Elem_RemoveFolderContents(&list, folder, false);
                Chan_RebuildFolderCounts(list);
                Scene_SetElementChannels(map->owner, list);
            } else {
                DestroySubtree(map, map->parameterFolder, withUndo);
                map->parameterFolder = 0;
            }
        } else {
            map->parameterFolder = 0;
        }
    }
    if (!map->parameterFolder && MakesParameterFolder(map)) {
        Elem_BeginChannelDefinition(map->owner, kCategory, kGroup, map->channelFolder, 0, kTexMapRootFolderId);
        map->parameterFolder = Define(kDefineFolder, 165, nullptr);
        Elem_EndChannelDefinition();
    }
    if (!map->parameterFolder) return true;
    // A reflection map with the environment projection keeps an emptied folder without channels.
    if (map->mapClass == kMapClassReflection && map->projection == kProjectionCubic) return true;
    Elem_BeginChannelDefinition(map->owner, kCategory, kGroup, map->parameterFolder, 0, kTexMapRootFolderId);
    int32_t* ids = ParameterIds(map);
    double* values = ParameterValues(map);
    switch (map->projection) {
    case kProjectionCylinder:
        ids[0] = Define(kDefineNonNegative, 174, &values[0]);
        ids[1] = Define(kDefineReal, 171, &values[1]);
        ids[2] = Define(kDefineReal, 170, &values[2]);
        break;
    case kProjectionSphere:
        ids[0] = Define(kDefineNonNegative, 174, &values[0]);
        ids[1] = Define(kDefineReal, 171, &values[1]);
        ids[2] = Define(kDefineReal, 172, &values[2]);
        ids[3] = Define(kDefineReal, 173, &values[3]);
        break;
    default:
        ids[0] = Define(kDefineReal, 32, &values[0]);
        ids[1] = Define(kDefineReal, 33, &values[1]);
        ids[2] = Define(kDefineReal, 34, &values[2]);
        break;
    }
    Elem_EndChannelDefinition();
    if (map->projection == kProjectionShader) TexMap_CreateShaderParameterChannels(map);
    return true;
}

bool TexMap_CreateShaderParameterChannels(TexMapRecord* map) {
    ShaderInstance* instance = TexMap_GetShaderInstance(map);
    if (!instance) return false;
    Elem_BeginChannelDefinition(map->owner, kCategory, kGroup, map->parameterFolder, 0, kTexMapRootFolderId);
    int32_t after = map->parameters.shader.parameterChannels[2];
    if (!after) after = map->parameterFolder;
    for (ShaderParameter& p : instance->parameters) {
        if (!(p.flags & kShaderParameterAnimatable)) continue;
        int32_t type = 0;
        double real = 0;
        uint8_t colour[4] = {};
        const void* value = &real;
        switch (p.type) {
        case TexMapFourCC("REAL"): type = kDefineReal; real = p.value.real; break;
        case TexMapFourCC("UREL"): type = kDefineNonNegative; real = p.value.real; break;
        case TexMapFourCC("SINT"): type = kDefineSigned; real = p.value.integer; break;
        case TexMapFourCC("UINT"): type = kDefineUnsigned; real = p.value.integer; break;
        case TexMapFourCC("BOOL"): type = kDefineSwitch; real = p.value.bytes[0] ? 1.0 : 0.0; break;
        case TexMapFourCC("CRGB"):
        case TexMapFourCC("ARGB"):
            type = p.type == TexMapFourCC("CRGB") ? kDefineColour : kDefineColourAlpha;
            for (int i = 0; i < 4; ++i) colour[i] = p.value.bytes[i];
            value = colour;
            break;
        default: continue;
        }
        const int length = p.name[0] < 32 ? p.name[0] : 31;
        const std::string name(reinterpret_cast<const char*>(p.name + 1), std::size_t(length));
        p.channelId = Elem_DefineChannel(type, 0, name.c_str(), kInterpolation, true, true, value, after, 0);
        if (p.channelId) after = p.channelId;
    }
    Elem_EndChannelDefinition();
    return true;
}

void TexMap_DeleteChannels(TexMapRecord* map, bool withUndo) {
    if (!map || !map->owner) return;
    if (map->channelFolder) DestroySubtree(map, map->channelFolder, withUndo);
    if (ChannelRecord* root = Chan_Find(Channels(map), kTexMapRootFolderId); root && root->childCount == 0) {
        if (withUndo) Undo_RecordChannelDeletion(map->owner, kTexMapRootFolderId);
        ChannelRecord* list = Channels(map);
        Chan_Remove(&list, root);
        Elem_DestroyDefinedChannel(&root);
        Chan_RebuildFolderCounts(list);
        Scene_SetElementChannels(map->owner, list);
    }
    map->channelFolder = map->surfaceFolder = map->placementFolder = 0;
    for (int32_t& id : map->surfaceChannels) id = 0;
    map->offsetChannel = map->offsetChannelX = map->offsetChannelY = map->offsetChannelZ = 0;
    map->rotationChannelX = map->rotationChannelY = map->rotationChannelZ = 0;
    TexMap_DeleteProjectionChannels(map, withUndo);
}

void TexMap_DeleteProjectionChannels(TexMapRecord* map, bool withUndo) {
    if (!map) return;
    if (map->parameterFolder && map->owner) DestroySubtree(map, map->parameterFolder, withUndo);
    map->parameterFolder = 0;
    if (map->mapClass != kMapClassTexture && map->mapClass != kMapClassReflection) return;
    if (map->projection == kProjectionShader) {
        if (ShaderInstance* instance = TexMap_GetShaderInstance(map))
            for (ShaderParameter& p : instance->parameters) p.channelId = 0;
        return;
    }
    if (map->projection == kProjectionCameraRendered) return;
    int32_t* ids = ParameterIds(map);
    for (int i = 0; i < ParameterCount(map); ++i) ids[i] = 0;
}

void TexMap_DeleteShaderParameterChannels(TexMapRecord* map, bool withUndo) {
    ShaderInstance* instance = TexMap_GetShaderInstance(map);
    if (!instance || !map->owner) return;
    ChannelRecord* list = Channels(map);
    for (ShaderParameter& p : instance->parameters) {
        if (ChannelRecord* channel = p.channelId ? Chan_Find(list, p.channelId) : nullptr) {
            if (withUndo) Undo_RecordChannelDeletion(map->owner, p.channelId);
            Chan_Remove(&list, channel);
            Elem_DestroyDefinedChannel(&channel);
        }
        p.channelId = 0;
    }
    Chan_RebuildFolderCounts(list);
    Scene_SetElementChannels(map->owner, list);
}

void TexMap_CopyChannelKeys(TexMapRecord* destination, const TexMapRecord* source, ChannelRecord* destinationChannels) {
    if (!destination || !source) return;
    ChannelRecord* to = destinationChannels ? destinationChannels : Scene_ElementChannels(destination->owner);
    ChannelRecord* from = Scene_ElementChannels(source->owner);
    auto copy = [&](int32_t destinationId, int32_t sourceId) {
        if (!destinationId || !sourceId) return;
        ChannelRecord* d = Chan_Find(to, destinationId);
        ChannelRecord* s = Chan_Find(from, sourceId);
        if (d && s && d->kind == s->kind) Chan_CopyData(s, d);
    };
    copy(destination->offsetChannel, source->offsetChannel);
    copy(destination->offsetChannelX, source->offsetChannelX);
    copy(destination->offsetChannelY, source->offsetChannelY);
    copy(destination->offsetChannelZ, source->offsetChannelZ);
    copy(destination->rotationChannelX, source->rotationChannelX);
    copy(destination->rotationChannelY, source->rotationChannelY);
    copy(destination->rotationChannelZ, source->rotationChannelZ);
    for (int i = 0; i < 7; ++i) copy(destination->surfaceChannels[i], source->surfaceChannels[i]);
    if ((destination->mapClass != kMapClassTexture && destination->mapClass != kMapClassReflection) ||
        destination->projection != source->projection)
        return;
    const int16_t p = destination->projection;
    int count = 0;
    if (p == kProjectionFlat || p == kProjectionCylinder || p == kProjectionShader) count = 3;
    else if (p == kProjectionCubic && destination->mapClass == kMapClassTexture) count = 3;
    else if (p == kProjectionSphere) count = 4;
    auto* d = const_cast<TexMapRecord*>(destination);
    auto* s = const_cast<TexMapRecord*>(source);
    for (int i = 0; i < count; ++i) copy(ParameterIds(d)[i], ParameterIds(s)[i]);
    if (p == kProjectionShader) {
        ShaderInstance* di = TexMap_GetShaderInstance(destination);
        ShaderInstance* si = TexMap_GetShaderInstance(source);
        const int32_t n = std::min(ShaderInstance_Count(di), ShaderInstance_Count(si));
        for (int32_t i = 0; i < n; ++i) copy(di->parameters[size_t(i)].channelId, si->parameters[size_t(i)].channelId);
    }
}

void TexMap_OrderChannelFolders(NodeHeader* list) {
    TexMapRecord* first = TexMap_FromNode(list);
    if (!first || !first->owner) return;
    NodeHeader* owner = first->owner;
    ChannelRecord* channels = Scene_ElementChannels(owner);
    if (!Chan_Find(channels, kTexMapRootFolderId)) return;
    for (TexMapRecord* m = first; m; m = TexMap_FromNode(m->header.next)) {
        m->reorderLink = nullptr;
        if (ChannelRecord* folder = m->channelFolder ? Chan_Find(channels, m->channelFolder) : nullptr)
            m->reorderLink = Chan_DetachFolder(&channels, folder);
    }
    ChannelRecord* after = Chan_Find(channels, kTexMapRootFolderId);
    for (TexMapRecord* m = first; m; m = TexMap_FromNode(m->header.next)) {
        ChannelRecord* chain = m->reorderLink;
        m->reorderLink = nullptr;
        if (!chain) continue;
        Chan_InsertChain(&channels, chain, after);
        after = Chan_WalkSkip(chain, chain->descendantCount);
    }
    Chan_RebuildFolderCounts(channels);
    Scene_SetElementChannels(owner, channels);
}

void TexMap_DeleteWithChannels(TexMapRecord* map) {
    if (!map) return;
    TexMap_DeleteChannels(map, false);
    TexMap_Free(&map);
}
