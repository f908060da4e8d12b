// The control-file reader: header and options, QFX settings, the record section, and the command loop.
//
// Sections: state; header; QFX settings; record section; commands; the frame render sequence.
#include "renderengine/control/Ctrl.h"

#include <cstring>
#include <string>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/services/PStr.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/services/Tok.h"

CtrlState gCtrl;

namespace {

constexpr uint32_t kOptionHeader31 = 1u << 31, kOptionHeader30 = 1u << 30, kOptionMovie = 1u << 29,
                   kOptionPict = 1u << 28, kOptionMovieSettings = 1u << 27, kOptionQuickTimeMaps = 1u << 26,
                   kOptionCacheSize = 1u << 24, kOptionCacheStamp = 1u << 23, kOptionQfxBlock = 1u << 21,
                   kOptionRayDepth = 1u << 20, kOptionRawCodec = 1u << 19;

bool Failed() { return Err_Aborted(); }
uint32_t ReadWord() { return BFIO_ReadInt32(gCtrl.stream); }

int32_t NativeInt32(const unsigned char* bytes, int at) {
    int32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

template <typename T>
void PutNative(unsigned char* record, int at, T value) {
    std::memcpy(record + at, &value, sizeof value);
}

void SetClampToFrame() {
    gCtrl.qfxClamp = {0.0f, float(gCtrl.qfxWidth - 1), 0.0f, float(gCtrl.qfxHeight - 1)};
}

// --- QFX settings ------------------------------------------------------------------------------------------------

// Without a device the frames go to the output files; the host is told once in the job's status line.
void NoQfxDevice() {
    static const unsigned char kText[] = "\x1dQFX device unavailable: files";
    static const unsigned char kNoun[] = "\x05" "Frame";
    Stat_SetSimpleStatus(kText, kNoun, 0, 0, 0, 1, 1);
}

void ReadQfxBlock() {
    uint32_t n = ReadWord();
    if (Failed()) return;
    auto* block = static_cast<unsigned char*>(Arena_Allocate(n));
    if (n != 0 && block == nullptr) {
        Err_ReportOutOfMemory(kCtrlCode, kCtrlQfxMemory, n, gCtrl.stream);
        return;
    }
    BFIO_ReadBlock(gCtrl.stream, block, n);
    if (!Failed() && n < kQfxBlockMinimumBytes) Err_ReportInternal(kCtrlCode, kCtrlQfxBlockShort, n, gCtrl.stream);
    if (!Failed()) {
        gCtrl.qfxOutput = true;
        gCtrl.qfxFormat = NativeInt32(block, 608);
        gCtrl.qfxSelector1 = NativeInt32(block, 544);
        gCtrl.qfxSelector2 = NativeInt32(block, 548);
        gCtrl.qfxSelector3 = NativeInt32(block, 552);
        gCtrl.qfxWidth = NativeInt32(block, 536);
        gCtrl.qfxHeight = NativeInt32(block, 532);
        if (!Qfx_CreateDevice(block, n)) {
            if (Qfx_DeviceMissing()) NoQfxDevice();
            else Err_ReportInternal(kCtrlCode, kCtrlQfxRefused, 0, nullptr);
            gCtrl.qfxOutput = false;
        }
    }
    Arena_Free(block);
    SetClampToFrame();
}

struct QfxFormat {
    int32_t code, format, selector1, selector2, selector3;
    bool selector1FromLine6;
};

constexpr QfxFormat kQfxFormats[] = {
    {1, 0, -1, -1, -1, false}, {2, 1, -1, -1, -1, false}, {3, 2, -1, -1, -1, false}, {4, 3, 0, -1, -1, true},
    {5, 6, 0, -1, -1, false},  {6, 8, 0, -1, -1, true},   {7, 9, 0, -1, -1, true},   {8, 10, 0, -1, -1, true},
    {9, 11, 0, -1, -1, true},  {42, 4, 1, 2, -1, false},  {43, 5, 0, 1, 2, false},   {52, 7, 0, 1, -1, false},
};

void ReadQfxSettingsFile() {
    std::string path = std::string(ANIO_ApplicationFolder()) + "QFXSettings.txt";
    bool exists = false;
    EngineFile* file = ANIO_OpenByName(path.c_str(), &exists);
    if (file == nullptr || !exists) {
        ANIO_DisposeFile(file);
        return;
    }
    gCtrl.qfxOutput = true;
    unsigned char record[628] = {0};
    Tok_Begin(file);
    char text[kCountedStringBytes];
    PStr_ToCStringInto(Tok_ReadRestThenNextLine(file), text);
    std::memcpy(record + 8, text, std::strlen(text) + 1);
    PStr_ToCStringInto(Tok_ReadRestThenNextLine(file), text);
    std::memcpy(record + 268, text, std::strlen(text) + 1);
    int32_t line3 = Tok_ReadIntThenNextLine(file);
    int32_t pal = Tok_ReadIntThenNextLine(file);
    int32_t line5 = Tok_ReadIntThenNextLine(file);
    int32_t line6 = Tok_ReadIntThenNextLine(file);
    double line7 = Tok_ReadRealThenNextLine(file);
    int32_t code = Tok_ReadIntThenNextLine(file);
    int32_t line9 = Tok_ReadIntThenNextLine(file);
    int32_t line10 = Tok_AtEnd(file) ? pal : Tok_ReadIntThenNextLine(file);
    double clamp[4] = {0.0, 1.0, 0.0, 1.0};
    for (double& value : clamp)
        if (!Tok_AtEnd(file)) value = Tok_ReadRealThenNextLine(file);
    Tok_End(file);
    ANIO_DisposeFile(file);
    if (Failed()) return;

    const QfxFormat* format = nullptr;
    for (const QfxFormat& f : kQfxFormats)
        if (f.code == code) format = &f;
    if (format == nullptr) {
        Err_ReportInternal(kCtrlCode, kCtrlQfxFormat, 0, nullptr);
        return;
    }
    gCtrl.qfxFormat = format->format;
    gCtrl.qfxSelector1 = format->selector1FromLine6 ? (line6 != 0 ? 1 : 0) : format->selector1;
    gCtrl.qfxSelector2 = format->selector2;
    gCtrl.qfxSelector3 = format->selector3;
    gCtrl.qfxWidth = 720;
    gCtrl.qfxHeight = pal != 0 ? 576 : 486;
    int32_t f = gCtrl.qfxFormat;
    PutNative(record, 4, pal);
    PutNative(record, 528, line3);
    PutNative(record, 532, gCtrl.qfxHeight);
    PutNative(record, 536, gCtrl.qfxWidth);
    record[540] = line5 != 0;
    record[541] = f >= 9;
    record[542] = f < 9 || line5 != 0;
    PutNative(record, 544, gCtrl.qfxSelector1);
    PutNative(record, 548, gCtrl.qfxSelector2);
    PutNative(record, 552, gCtrl.qfxSelector3);
    PutNative(record, 560, 1.0);
    PutNative(record, 568, 1.0);
    PutNative(record, 592, line7);
    PutNative(record, 608, f);
    PutNative(record, 612, int16_t(line9));
    record[615] = gCtrl.qfxSelector1 != -1;
    record[617] = gCtrl.qfxSelector2 != -1;
    record[619] = gCtrl.qfxSelector3 != -1;
    record[620] = f == 1 || f == 2 || f == 6 || f == 7 || f == 8 || f == 11;
    record[621] = f == 0 || f == 2;
    record[622] = f >= 3;
    PutNative(record, 624, int16_t(line10));
    gCtrl.qfxClamp = {float(clamp[0] * (gCtrl.qfxWidth - 1)), float(clamp[1] * (gCtrl.qfxWidth - 1)),
                      float(clamp[2] * (gCtrl.qfxHeight - 1)), float(clamp[3] * (gCtrl.qfxHeight - 1))};
    if (Qfx_CreateDevice(record, sizeof record)) return;
    if (!Qfx_DeviceMissing()) {
        Err_ReportInternal(kCtrlCode, kCtrlQfxFileRefused, 0, nullptr);
        return;
    }
    NoQfxDevice();
    gCtrl.qfxOutput = false;
}

}  // namespace

void CTRL_ResetState() {
    std::memset(&gCtrl, 0, sizeof gCtrl);
    gCtrl.firstFrame = 1;
    gCtrl.frameIncrement = 1;
}

void QTUT_InitMovieSettings(MovieSettings* settings, bool rawCodec) {
    const uint32_t defaults[10] = {rawCodec ? FourCC("raw ") : FourCC("rle "), 24, 1024, 0, 30u << 16, 0, 0, 33,
                                   256, 256};
    std::memcpy(settings->words, defaults, sizeof defaults);
}

// --- Header ------------------------------------------------------------------------------------------------------

void CTRL_ReadHeader() {
    EngineFile* f = gCtrl.stream;
    gCtrl.headerWord0 = ReadWord();
    if (Failed()) return;
    if ((gCtrl.headerWord0 & 0xFF) != 22) {
        Err_ReportInternal(0, 1, gCtrl.headerWord0, f);
        return;
    }
    const uint64_t length = uint64_t(BFIO_Length(f));
    const uint32_t options = ReadWord();
    if (gBlock != nullptr) {
        gBlock->headerOption30 = (gBlock->headerOption30 != 0 || (options & kOptionHeader30) != 0) ? 1 : 0;
        gBlock->headerOption31 = (gBlock->headerOption31 != 0 || (options & kOptionHeader31) != 0) ? 1 : 0;
    }
    gCtrl.movieOutput = (options & kOptionMovie) != 0;
    gCtrl.pictOutput = !gCtrl.movieOutput && (options & kOptionPict) != 0;
    gCtrl.rawMovieCodec = gCtrl.movieOutput && (options & kOptionRawCodec) != 0;
    gCtrl.movieSettingsGiven = (options & kOptionMovieSettings) != 0;
    gCtrl.quickTimeMapImport = (options & kOptionQuickTimeMaps) != 0;

    uint32_t words[14] = {gCtrl.headerWord0, options};
    for (int i = 2; i < 14; ++i) words[i] = ReadWord();
    gCtrl.sectionSize = words[8];
    gCtrl.sectionOffset = words[9];

    if (!Failed()) {
        if ((options & kOptionQfxBlock) != 0) ReadQfxBlock();
        else ReadQfxSettingsFile();
    }
    if (!Failed()) {
        if ((options & kOptionMovieSettings) != 0)
            for (uint32_t& word : gCtrl.movieSettings.words) word = ReadWord();
        else
            QTUT_InitMovieSettings(&gCtrl.movieSettings, gCtrl.rawMovieCodec);
    }
    if (!Failed() && (options & kOptionRayDepth) != 0) {
        uint32_t depth = ReadWord();
        gSettings.rayLevels = depth == 0 ? 1 : depth;
    }
    if (!Failed() && (options & kOptionCacheSize) != 0) gSettings.cacheMemory = int32_t(ReadWord());
    gSettings.pageFileStamp = 0;
    if (!Failed() && (options & kOptionCacheStamp) != 0) gSettings.pageFileStamp = int32_t(ReadWord());

    // Blocks: A (2, 3), file table (4, 5), C (6, 7), record section (8, 9); sums are taken without wrapping.
    for (int block = 0; block < 4 && !Failed(); ++block) {
        uint32_t size = words[2 + 2 * block], offset = words[3 + 2 * block];
        int32_t number = kCtrlBlockAOffset + 2 * block;
        if (offset > length) Err_ReportInternal(kCtrlCode, number, offset, f);
        else if (uint64_t(offset) + size > length) Err_ReportInternal(kCtrlCode, number + 1, size, f);
    }
    if (!Failed() && words[10] > length) Err_ReportInternal(kCtrlCode, kCtrlCommandsOffset, words[10], f);
    if (!Failed() && words[11] != kControlFileTag) Err_ReportInternal(kCtrlCode, kCtrlTag, int32_t(words[11]), f);
    if (!Failed()) BFIO_Seek(f, words[10]);
}

void CTRL_LoadRecordSection() {
    Arena_Free(gCtrl.sectionData);
    gCtrl.sectionData = static_cast<uint8_t*>(Arena_Allocate(gCtrl.sectionSize));
    if (gCtrl.sectionData == nullptr) return;
    int64_t resume = BFIO_Position(gCtrl.stream);
    BFIO_Seek(gCtrl.stream, gCtrl.sectionOffset);
    uint32_t done = 0;
    while (done < gCtrl.sectionSize && !Failed()) {
        uint32_t piece = gCtrl.sectionSize - done;
        if (piece > gSettings.readPieceSize) piece = gSettings.readPieceSize;
        BFIO_ReadBlock(gCtrl.stream, gCtrl.sectionData + done, piece);
        done += piece;
        CMRA_Poll();
    }
    BFIO_Seek(gCtrl.stream, resume);
}
