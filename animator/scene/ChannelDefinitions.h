// Channels that other parts of the program declare on an element at run time (deformers, morph
// targets, texture maps, plug-ins): a definition opens on one element, defines folders and value
// channels one after another under fresh ids from a base, and ends. Removal gives custom names back.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"

enum ChannelDefinitionType : int32_t {
    kDefineFolder = 1,
    kDefineCloseFolder = 2,
    kDefineReal = 3,
    kDefineNonNegative = 4,
    kDefineSigned = 5,
    kDefineUnsigned = 6,
    kDefineSwitch = 7,
    kDefineColour = 8,        // without alpha
    kDefineColourAlpha = 9,
    kDefineVector = 12,       // 10 and 11 are accepted and make nothing
};

// The velocity-curve preference (owned by the preferences; 1 lets defined channels have velocity curves).
void Elem_SetVelocityCurvesPreference(int32_t value);
// Called for every defined channel that is destroyed, before it goes: the dialog that shows it closes,
// the project window forgets it. May be null.
void Elem_SetChannelForgetHook(void (*forget)(ChannelRecord* channel));

void Elem_BeginChannelDefinition(NodeHeader* element, int32_t category, int32_t group, int32_t rootFolderId,
                                 int32_t rootNameNumber, int32_t idBase);
// Returns the new channel's id; 0 for type 2 and for types outside 1..12 (10 and 11 included).
// The default points at a double (scalar), three doubles (3-vector) or ARGB bytes (colour), or is null.
// Throws StackException when a folder is closed with none open.
int32_t Elem_DefineChannel(int32_t type, uint32_t ownerWord, const char* name, int16_t interpolation, bool customName,
                           bool withVelocity, const void* defaultValue, int32_t afterChannelId, int32_t parentFolderId);
int32_t Elem_CloseChannelFolder();
void Elem_EndChannelDefinition();

int32_t Elem_NextFreeChannelId(ChannelRecord* list, int32_t base);
// The channel must already be out of its list.
void Elem_DestroyDefinedChannel(ChannelRecord** slot);
void Elem_RemoveFolderContents(ChannelRecord** list, ChannelRecord* folder, bool alsoFolder);
void Elem_RemoveChannelSubtree(NodeHeader* element, int32_t channelId);
void Elem_RemoveChannelsOfCategory(ChannelRecord** list, int32_t category);
void Elem_FreeChannelList(ChannelRecord** list);
void Elem_ClearTransformFolder(NodeHeader* element);   // the folder with id 1970 stays, emptied

bool Chan_SameSubtreeShape(const ChannelRecord* a, const ChannelRecord* b);
void Chan_CopySubtreeIds(const ChannelRecord* from, ChannelRecord* to);
