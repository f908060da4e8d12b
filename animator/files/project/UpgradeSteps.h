// Steps that bring records read from older project files up to the current model. The chunk readers
// call them, each only for files up to a given version (their callers test Prj_FileVersion).
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/NodeHeader.h"

// Channel ids of files before version 270, renumbered by the kind of the owning element; ids not in
// the table (and every id of other kinds) are kept.
int32_t Prj_MapOldChannelId(int16_t elementKind, int32_t channelId);

// Groups of version 2808 or lower: the transform channels move under folder 1970 while it is empty.
void Group_FoldTransformChannels(NodeHeader* group);
// Groups of version 2750 or lower: the older filter colour (channel 2020) is multiplied into the
// colour (channel 2010), component by component in integers (a x b / 255), and then removed.
void Group_MergeFilterColour(NodeHeader* group);
// Groups of versions 2801 to 2805: every value of the first curve of channel 2330 becomes 1 - value.
void Group_InvertChannel2330(NodeHeader* group);
// Channel 2100 of groups and materials of versions 2801 to 2811: a scalar channel's values become
// 1 - value; other kinds are left alone.
void Prj_InvertScalarChannel(ChannelRecord* channel);
