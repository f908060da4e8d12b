// Dynamic symbol table reader: every offset and count is checked against the bytes before it is used.
#include "animator/textures/ElfSymbols.h"

#include <cstdio>
#include <memory>

namespace {

constexpr uint16_t kTypeShared = 3;          // ET_DYN
constexpr uint32_t kSectionDynSym = 11;      // SHT_DYNSYM
constexpr uint16_t kUndefinedSection = 0;    // SHN_UNDEF
constexpr std::size_t kMaxFileBytes = std::size_t(512) << 20;

struct Reader {
    const uint8_t* bytes;
    std::size_t size;
    bool bigEndian;

    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    uint64_t Get(uint64_t offset, int width) const {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            const uint64_t b = bytes[offset + uint64_t(bigEndian ? i : width - 1 - i)];
            v = v << 8 | b;
        }
        return v;
    }
};

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool Elf_ReadDynamicSymbols(const uint8_t* bytes, std::size_t size, std::vector<std::string>& names,
                            std::string* error) {
    names.clear();
    if (!bytes || size < 16) return Fail(error, "shorter than an ELF identification");
    if (bytes[0] != 0x7F || bytes[1] != 'E' || bytes[2] != 'L' || bytes[3] != 'F') return Fail(error, "no ELF magic");
    const int elfClass = bytes[4];
    if (elfClass != 1 && elfClass != 2) return Fail(error, "unknown ELF class");
    if (bytes[5] != 1 && bytes[5] != 2) return Fail(error, "unknown byte order");
    const bool wide = elfClass == 2;
    const Reader r{bytes, size, bytes[5] == 2};
    const uint64_t headerBytes = wide ? 64 : 52;
    if (!r.Has(0, headerBytes)) return Fail(error, "ELF header cut short");
    if (r.Get(16, 2) != kTypeShared) return Fail(error, "not a shared object");
    const int word = wide ? 8 : 4;
    const uint64_t shoff = r.Get(wide ? 40 : 32, word);
    const uint64_t shentsize = r.Get(wide ? 58 : 46, 2);
    const uint64_t shnum = r.Get(wide ? 60 : 48, 2);
    const uint64_t minEntry = wide ? 64 : 40;
    if (shnum == 0 || shoff == 0) return Fail(error, "no section headers");
    if (shentsize < minEntry) return Fail(error, "section header entries too small");
    if (!r.Has(shoff, shnum * shentsize)) return Fail(error, "section headers outside the file");

    auto section = [&](uint64_t index) { return shoff + index * shentsize; };
    auto sectionOffset = [&](uint64_t at) { return r.Get(at + (wide ? 24 : 16), word); };
    auto sectionSize = [&](uint64_t at) { return r.Get(at + (wide ? 32 : 20), word); };
    for (uint64_t i = 0; i < shnum; ++i) {
        const uint64_t at = section(i);
        if (r.Get(at + 4, 4) != kSectionDynSym) continue;
        const uint64_t symOffset = sectionOffset(at);
        const uint64_t symSize = sectionSize(at);
        const uint64_t link = r.Get(at + (wide ? 40 : 24), 4);
        const uint64_t entry = wide ? 24 : 16;
        if (!r.Has(symOffset, symSize)) return Fail(error, "symbol table outside the file");
        if (link == 0 || link >= shnum) return Fail(error, "symbol table without a string table");
        const uint64_t strAt = section(link);
        const uint64_t strOffset = sectionOffset(strAt);
        const uint64_t strSize = sectionSize(strAt);
        if (!r.Has(strOffset, strSize)) return Fail(error, "string table outside the file");
        for (uint64_t s = entry; s + entry <= symSize; s += entry) {   // entry 0 is the null symbol
            const uint64_t sym = symOffset + s;
            const uint64_t nameIndex = r.Get(sym, 4);
            const uint8_t info = bytes[sym + (wide ? 4 : 12)];
            const uint64_t shndx = r.Get(sym + (wide ? 6 : 14), 2);
            const int bind = info >> 4;
            if ((bind != 1 && bind != 2 && bind != 10) || shndx == kUndefinedSection) continue;
            if (nameIndex >= strSize) return Fail(error, "symbol name outside the string table");
            const uint8_t* start = bytes + strOffset + nameIndex;
            const uint8_t* end = bytes + strOffset + strSize;
            const uint8_t* p = start;
            while (p < end && *p) ++p;
            if (p == end) return Fail(error, "symbol name without a terminator");
            names.emplace_back(reinterpret_cast<const char*>(start), std::size_t(p - start));
        }
        return true;
    }
    return Fail(error, "no dynamic symbol table");
}

bool Elf_ReadDynamicSymbolsOfFile(const char* path, std::vector<std::string>& names, std::string* error) {
    names.clear();
    if (!path) return Fail(error, "no path");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return Fail(error, "cannot open the file");
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return Fail(error, "cannot seek the file");
    const long length = std::ftell(file.get());
    if (length < 0 || std::size_t(length) > kMaxFileBytes) return Fail(error, "file too large or unreadable");
    std::rewind(file.get());
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return Fail(error, "cannot read the file");
    return Elf_ReadDynamicSymbols(bytes.data(), bytes.size(), names, error);
}
