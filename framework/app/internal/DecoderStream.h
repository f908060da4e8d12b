// Checked moves over a decoder's stream: a skip or seek that a damaged length would take past the end
// (or wrap around the 32-bit position) throws the stream's own exception instead.
#pragma once

#include "framework/util/FWStream.h"

#include <cstdint>

namespace diskimage_internal {

inline void Skip(FWStream& stream, int64_t n) {
    if (n <= 0) return;
    const uint32_t position = stream.GetPosition();
    if (uint64_t(n) > uint64_t(stream.GetSize()) - position) throw FWSetPositionFailedException();
    stream.SetPosition(position + uint32_t(n));
}

inline void Seek(FWStream& stream, int64_t position) {
    if (position < 0 || position > int64_t(stream.GetSize())) throw FWSetPositionFailedException();
    stream.SetPosition(uint32_t(position));
}

inline void ReadBytes(FWStream& stream, uint8_t* buffer, uint32_t n) {
    if (n && stream.Read(buffer, n) != n) throw FWReadFailedException();
}

}  // namespace diskimage_internal
