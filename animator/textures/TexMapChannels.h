// The animation channels of a map: folders and value channels on the owner element under the shared
// texture folder (id 1000000), their removal, key copies between maps and the folder order.
#pragma once

#include "animator/scene/Channel.h"
#include "animator/textures/TexMapRecord.h"

inline constexpr int16_t kTexMapChannelNameList = 26000;

// Replaces the map's channels by new ones (start values: the map's values). False when the definition
// threw; the channels made so far stay.
bool TexMap_CreateChannels(TexMapRecord* map, bool withUndo);
// Empties or makes the parameter folder and defines the projection's channels (and a shader's).
bool TexMap_CreateProjectionChannels(TexMapRecord* map, bool withUndo);
// One channel per animatable parameter; false without a shader instance.
bool TexMap_CreateShaderParameterChannels(TexMapRecord* map);
// Removes the map folder (and the shared root once it is empty) and clears the ids.
void TexMap_DeleteChannels(TexMapRecord* map, bool withUndo);
void TexMap_DeleteProjectionChannels(TexMapRecord* map, bool withUndo);
void TexMap_DeleteShaderParameterChannels(TexMapRecord* map, bool withUndo);
// Keys of every channel both maps have; destinationChannels null: the destination owner's list.
void TexMap_CopyChannelKeys(TexMapRecord* destination, const TexMapRecord* source, ChannelRecord* destinationChannels);
// Puts the map folders right behind the root folder in the order of the list (from the given map on).
void TexMap_OrderChannelFolders(NodeHeader* list);
// Deletes a map that is out of its list: its channels without undo, then the record.
void TexMap_DeleteWithChannels(TexMapRecord* map);
