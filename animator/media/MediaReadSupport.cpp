// Failure texts of the media readers.
#include "animator/media/MediaReadSupport.h"

#include <cstdio>

namespace VideoImage {

std::string Vid_Where(const std::string& file, uint64_t offset, const char* what) {
    char at[32];
    std::snprintf(at, sizeof at, " at 0x%llx: ", static_cast<unsigned long long>(offset));
    return file + at + what;
}

}  // namespace VideoImage
