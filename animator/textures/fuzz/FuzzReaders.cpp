// libFuzzer entry for the readers of outside files of the texture module: the ELF dynamic symbol
// reader of the shader-library test. Refusal is the expected outcome of bad input.
#include "animator/textures/ElfSymbols.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    std::string error;
    Elf_ReadDynamicSymbols(data, size, names, &error);
    return 0;
}
