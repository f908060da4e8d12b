// The render control file: its constants, a big-endian byte stream to build it in, and the field writers
// that the command and record writers share.
//
// Layout: header (14 words) | optional header words | commands ending with QUIT | file table | block C
// (empty) | record section | frame index. Every number is big-endian; readers go only by the header's offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileTable;

namespace ctl {

constexpr uint32_t FourCC(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

inline constexpr uint32_t kVersion = 22;              // low byte of header word 0
inline constexpr uint32_t kTag = FourCC("OVDC");      // header word 11, and the file type
inline constexpr int kHeaderWords = 14;
inline constexpr uint32_t kHeaderBytes = 4 * kHeaderWords;

// Header words.
enum HeaderWord : int {
    kWordVersion = 0, kWordOptions = 1, kWordBlockASize = 2, kWordBlockAOffset = 3, kWordTableSize = 4,
    kWordTableOffset = 5, kWordBlockCSize = 6, kWordBlockCOffset = 7, kWordSectionSize = 8,
    kWordSectionOffset = 9, kWordCommandsOffset = 10, kWordTag = 11, kWordIndexSize = 12, kWordIndexOffset = 13,
};

// Option bits of word 1.
inline constexpr uint32_t kOptionHeader31 = 1u << 31;
inline constexpr uint32_t kOptionHeader30 = 1u << 30;
inline constexpr uint32_t kOptionMovie = 1u << 29;
inline constexpr uint32_t kOptionPict = 1u << 28;
inline constexpr uint32_t kOptionMovieSettings = 1u << 27;
inline constexpr uint32_t kOptionQuickTimeMaps = 1u << 26;
inline constexpr uint32_t kOptionBit25 = 1u << 25;
inline constexpr uint32_t kOptionCacheSize = 1u << 24;
inline constexpr uint32_t kOptionCacheStamp = 1u << 23;
inline constexpr uint32_t kOptionQfxBlock = 1u << 21;
inline constexpr uint32_t kOptionRayDepth = 1u << 20;
inline constexpr uint32_t kOptionRawCodec = 1u << 19;

// Commands.
inline constexpr uint32_t kInit = FourCC("INIT"), kMain = FourCC("MAIN"), kBtmp = FourCC("BTMP"),
                          kGtmp = FourCC("GTMP"), kTemp = FourCC("TEMP"), kBlur = FourCC("BLUR"),
                          kBlut = FourCC("BLUT"), kGlow = FourCC("GLOW"), kGlot = FourCC("GLOT"),
                          kQtvr = FourCC("QTVR"), kQtob = FourCC("QTOB"), kQtas = FourCC("QTAS"),
                          kConv = FourCC("CONV"), kDelt = FourCC("DELT"), kMesg = FourCC("MESG"),
                          kQuit = FourCC("QUIT");

// File table.
inline constexpr uint32_t kTableTag = 1002;
inline constexpr uint32_t kEntryMainOutput = 1, kEntryFolder = 2, kEntryTemporary = 4, kEntryProject = 8,
                          kEntryPlugIn = 0x10;
inline constexpr uint32_t kUnknownFileType = FourCC("????");

// Record section.
inline constexpr uint32_t kSectionCode = 1000;
inline constexpr int32_t kSectionHeadBytes = 12;

inline constexpr uint32_t kMinimumMemoryReserve = 460300;

// A growable byte stream with a position; numbers are written big-endian. Writing past the end grows it.
class CtlStream {
public:
    void PutU8(uint8_t v);
    void PutU16(uint16_t v);
    void PutU32(uint32_t v);
    void PutI32(int32_t v) { PutU32(static_cast<uint32_t>(v)); }
    void PutF32(float v);
    void PutF64(double v);
    void PutBytes(const void* bytes, std::size_t n);
    uint64_t Position() const { return position_; }
    uint64_t Length() const { return bytes_.size(); }
    void Seek(uint64_t position) { position_ = position; }
    void SeekToEnd() { position_ = bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Writes the whole stream to a file; throws std::system_error when it cannot.
    void SaveToFile(const std::string& path) const;

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

// Header words 0 to 13: version, the option bits, zeros, the tag; then patch the offsets as they become known.
void CtlWrite_Header(CtlStream& out, uint32_t optionBits);
void CtlPatch_HeaderWord(CtlStream& out, HeaderWord word, uint32_t value);

}  // namespace ctl

// Field writers shared by the command and record writers; each writes at the stream's position.
void CtlWrite_FourCC(ctl::CtlStream& out, uint32_t code);
// Each of the four bytes, in stored order, as a u16 equal to the byte times 257.
void CtlWrite_Color16(ctl::CtlStream& out, const uint8_t colour[4]);
// The path's file-table index; a new path enters the table with these flags.
void CtlWrite_FileRef(ctl::CtlStream& out, FileTable& table, const std::string& path, uint32_t flags);
void CtlWrite_FolderRef(ctl::CtlStream& out, FileTable& table, const std::string& folder);
// Five words, then the double rounded to an f32.
void CtlWrite_FrameFormat(ctl::CtlStream& out, const uint32_t words[5], double lineThickness);
void CtlWrite_ShortPair(ctl::CtlStream& out, int16_t low, int16_t high);
void CtlWrite_FrameTime(ctl::CtlStream& out, uint32_t frame, double time, double duration);
void CtlWrite_Matrix(ctl::CtlStream& out, const double matrix[16]);
