// The animated parameters of the shape plug-in: 'ICHN' declares 29 channels, 'LCHN' loads their values at the
// host's current time into the parameter block, 'UCHN' stores the parameter values as keys. The channel
// handles the host gives are kept in the instance's work block.
#pragma once

#include <cstdint>

namespace shape {

struct ChannelRow {
    int32_t id;
    const char* name;
    uint32_t type;   // 'REAL' (one float64) or 'ARGB' (four uint16)
    uint32_t offset;
};
inline constexpr int kChannelCount = 29;
const ChannelRow* ChannelTable();

// Each answers 3 for a short record, or when the record's blocks are not a checked parameter block and work
// block; otherwise the answer of the last channel request.
int32_t DeclareChannels(int32_t size, void* record);
int32_t LoadChannels(int32_t size, void* record);
int32_t StoreChannels(int32_t size, void* record);

}  // namespace shape
