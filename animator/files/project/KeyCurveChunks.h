// Key curves in the project file: the packed curve body (run-length key and frame-cache columns) used
// inside channel lists, the explicit curve body (plain columns) of the standalone channel FORM and the
// channel clipboard, the run-length column coders, and the exception of the key-data readers.
//
// Every reader takes a body of `size` bytes at the stream's position; callers hand it a bounded body
// (Prj_ChunkBody), so no reader ever reads past its chunk.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"
#include "framework/tarvik/Strm_Stream.h"

// Thrown by the key-data readers: 1 key columns met while the curve holds no key records; 3 a packed
// key column runs short of the keys; 4 a packed frame-cache column runs short of the entries.
class KeyIOException {
public:
    explicit KeyIOException(int32_t code) : code(code) {}
    virtual ~KeyIOException() = default;
    int32_t code;
};

// The most keys a curve holds (its key count is 16-bit); a stored count above it is damage.
inline constexpr int32_t kPrjMaxKeys = 32767;

// ---- Packed body -------------------------------------------------------------------------------------
void Prj_WriteKeyCurveForm(Strm_Stream& stream, uint32_t formType, const KeyCurve* curve);
void Prj_WriteKeyCurveBody(Strm_Stream& stream, const KeyCurve* curve);
void Prj_ReadKeyCurveBody(Strm_Stream& stream, int64_t size, KeyCurve* curve);
void Prj_WriteKeyColumnsPacked(Strm_Stream& stream, const KeyCurve* curve);
void Prj_ReadKeyColumnsPacked(Strm_Stream& stream, int64_t size, KeyCurve* curve);
void Prj_WriteFrameColumnsPacked(Strm_Stream& stream, const KeyCurve* curve);
void Prj_ReadFrameColumnsPacked(Strm_Stream& stream, int64_t size, KeyCurve* curve);

// ---- Explicit body -----------------------------------------------------------------------------------
void Prj_WriteCurveChunk(Strm_Stream& stream, uint32_t formType, const KeyCurve* curve);
void Prj_ReadCurveChunk(Strm_Stream& stream, int64_t size, KeyCurve* curve);
void Prj_WriteKeyColumns(Strm_Stream& stream, const KeyCurve* curve);
void Prj_ReadKeyColumns(Strm_Stream& stream, int64_t size, KeyCurve* curve);
void Prj_WriteFrameColumns(Strm_Stream& stream, const KeyCurve* curve);
void Prj_ReadFrameColumns(Strm_Stream& stream, int64_t size, KeyCurve* curve);

// ---- Run-length coders -------------------------------------------------------------------------------
enum KeyColumnType : int16_t { kKeyColumnFloat32 = 1, kKeyColumnFloat64 = 2 };
enum FrameColumnType : int16_t { kFrameColumnFloat64 = 2, kFrameColumnInt16 = 3, kFrameColumnInt32 = 5 };

// Runs of a uint16 count (1 to 255) and one value. Without a stream it only counts bytes.
class KeyColumnWriter {
public:
    KeyColumnWriter(Strm_Stream* stream, double first, int16_t type);
    void Add(double value);
    void Finish();
    uint32_t Bytes() const { return bytes; }

private:
    void CloseRun();
    Strm_Stream* stream;
    int16_t type;
    double runValue;
    uint32_t runCount = 1;
    uint32_t bytes = 0;
};

// The type word, then runs of a uint16 count (1 to 32766) and one value; or, in the marker form, the
// type word, 0xFFFF and one value per entry.
class FrameColumnWriter {
public:
    FrameColumnWriter(Strm_Stream* stream, double first, int16_t type);
    void Add(double value);
    void Finish();
    uint32_t Bytes() const { return bytes; }
    static void WritePlain(Strm_Stream& stream, int16_t type, const double* values, int32_t count);

private:
    void CloseRun();
    Strm_Stream* stream;
    int16_t type;
    double runValue;
    uint32_t runCount = 1;
    uint32_t bytes = 2;
};

// Readers of one column chunk: every value read comes out of the chunk's byte budget, checked before
// it is read; a column that runs out throws KeyIOException 3 (keys) or 4 (frame cache).
class KeyColumnReader {
public:
    // oldReals: the float64 values of this column are 80-bit extended reals (files before version 210).
    KeyColumnReader(Strm_Stream& stream, int64_t size, int16_t version, int16_t type, bool oldReals);
    double Next();

private:
    Strm_Stream& stream;
    int64_t budget;
    int16_t version;
    int16_t type;
    bool oldReals;
    uint32_t remaining = 0;
    double last = 0.0;
};

class FrameColumnReader {
public:
    FrameColumnReader(Strm_Stream& stream, int64_t size);
    double Next();

private:
    double ReadValue();
    Strm_Stream& stream;
    int64_t budget;
    int16_t type = 0;
    bool plain = false;
    uint32_t remaining = 0;
    double last = 0.0;
};
