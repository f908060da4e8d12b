// Scene records: primitives over the three sources, extended reals, fixed layouts, record readers and defaults.
//
// Sections: sources; conversions; fixed layouts; the length-limited field reader; defaults; record readers.
#include "renderengine/control/Rec.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"

GroupInfoRecord gDefaultGroupInfo;
GroupBlurRecord gDefaultGroupBlur;
AttributeRecord gDefaultAttributes;
MapRecord gDefaultMap;

// --- Sources ------------------------------------------------------------------------------------------------

void Rec_MemReadBytes(const uint8_t** cursor, void* destination, int64_t n) {
    if (n <= 0) return;
    std::memcpy(destination, *cursor, size_t(n));
    *cursor += n;
}

void Rec_MemReadReversed(const uint8_t** cursor, void* destination, int64_t n) {
    auto* out = static_cast<uint8_t*>(destination);
    for (int64_t i = 0; i < n; ++i) out[i] = (*cursor)[n - 1 - i];
    if (n > 0) *cursor += n;
}

void Rec_ReadBytes(const RecSource& source, void* destination, int64_t n) {
    switch (source.kind) {
        case RecSourceKind::Buffered: BFIO_ReadBytes(source.file, destination, n); break;
        case RecSourceKind::Plain: ANIO_Read(source.file, destination, uint64_t(n)); break;
        case RecSourceKind::Memory: Rec_MemReadBytes(source.cursor, destination, n); break;
    }
}

void Rec_ReadReversed(const RecSource& source, void* destination, int64_t n) {
    switch (source.kind) {
        case RecSourceKind::Buffered: BFIO_ReadBytesReversed(source.file, destination, n); break;
        case RecSourceKind::Plain: ANIO_ReadReversed(source.file, destination, uint64_t(n)); break;
        case RecSourceKind::Memory: Rec_MemReadReversed(source.cursor, destination, n); break;
    }
}

void Rec_Skip(const RecSource& source, int64_t n) {
    if (n <= 0) return;
    switch (source.kind) {
        case RecSourceKind::Buffered: BFIO_Skip(source.file, n); break;
        case RecSourceKind::Plain: ANIO_Seek(source.file, ANIO_Position(source.file) + n); break;
        case RecSourceKind::Memory: *source.cursor += n; break;
    }
}

// --- Conversions --------------------------------------------------------------------------------------------

double Rec_ExtendedToDouble(const uint8_t ext[10]) {
    uint64_t mantissa;
    uint16_t signExponent;
    std::memcpy(&mantissa, ext, 8);
    std::memcpy(&signExponent, ext + 8, 2);
    bool negative = (signExponent & 0x8000) != 0;
    int e = signExponent & 0x7FFF;
    uint32_t high = uint32_t(mantissa >> 32), low = uint32_t(mantissa);
    double magnitude;
    if (e == 0 && high == 0 && low == 0) {
        magnitude = 0.0;
    } else if (e == 0x7FFF) {
        magnitude = std::numeric_limits<double>::infinity();
    } else {
        // Both products are exact (32-bit factors); the sum is the one rounding of the 64-bit mantissa.
        double upper = std::ldexp(double(high), e - 16414);
        double lower = std::ldexp(double(low), e - 16446);
        magnitude = upper + lower;
    }
    return negative ? -magnitude : magnitude;
}

double Rec_Extended96ToDouble(const uint8_t bytes[12]) {
    uint8_t ext[10];
    std::memcpy(ext, bytes, 8);          // mantissa
    std::memcpy(ext + 8, bytes + 10, 2); // sign and exponent; bytes 8 and 9 are the padding
    return Rec_ExtendedToDouble(ext);
}

namespace {

double ReadExtended(const RecSource& source) {
    uint8_t bytes[12];
    Rec_ReadReversed(source, bytes, 12);
    return Rec_Extended96ToDouble(bytes);
}

template <typename T>
T ReadValue(const RecSource& source) {
    T value;
    Rec_ReadReversed(source, &value, sizeof value);
    return value;
}

}  // namespace

// --- Fixed layouts --------------------------------------------------------------------------------------------

void Rec_ReadRect16(const RecSource& source, int16_t rect[4]) {
    for (int i = 0; i < 4; ++i) rect[i] = ReadValue<int16_t>(source);
}

void Rec_ReadFileHeader(const RecSource& source, ImageFileHeader* header) {
    header->version = ReadValue<int16_t>(source);
    header->imageCount = ReadValue<int32_t>(source);
}

void Rec_ReadImageHeader(const RecSource& source, ImageHeader* header) {
    header->time = ReadValue<int32_t>(source);
    Rec_ReadRect16(source, header->rect);
    header->depth = ReadValue<uint8_t>(source);
    header->kind = ReadValue<uint8_t>(source);
    Rec_ReadRect16(source, header->secondRect);
    header->compression = ReadValue<uint8_t>(source);
    header->alphaBits = ReadValue<uint8_t>(source);
    header->dataLength = ReadValue<int32_t>(source);
    header->colourCount = ReadValue<int16_t>(source);
    header->backgroundIndex = ReadValue<int16_t>(source);
}

void Rec_ReadVector3f(const RecSource& source, float v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = ReadValue<float>(source);
}
void Rec_ReadVector3d(const RecSource& source, double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = ReadValue<double>(source);
}
void Rec_ReadMatrix3f(const RecSource& source, float m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = ReadValue<float>(source);
}
void Rec_ReadWords16(const RecSource& source, uint32_t words[16]) {
    for (int i = 0; i < 16; ++i) words[i] = ReadValue<uint32_t>(source);
}
void Rec_ReadWords6(const RecSource& source, uint32_t words[6]) {
    for (int i = 0; i < 6; ++i) words[i] = ReadValue<uint32_t>(source);
}
void Rec_ReadMatrix3d(const RecSource& source, double m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = ReadValue<double>(source);
}
void Rec_ReadMatrix4d(const RecSource& source, double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = ReadValue<double>(source);
}
void Rec_ReadMatrixExtended(const RecSource& source, double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = ReadExtended(source);
}

void Rec_SetIdentity3f(float m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}
void Rec_SetIdentity4f(float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
void Rec_SetIdentity4d(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}
void Rec_CopyMatrix4d(const double source[16], double destination[16]) {
    std::memcpy(destination, source, 16 * sizeof(double));
}

// --- The length-limited field reader ---------------------------------------------------------------------------

namespace {

// Takes fields while the bytes left hold them; after the first that does not fit it takes nothing more.
class FieldReader {
public:
    FieldReader(const RecSource& source, uint32_t n) : source_(source), left_(n) {}
    ~FieldReader() { Rec_Skip(source_, left_); }

    bool Fits(int64_t size) {
        if (stopped_ || left_ < size) stopped_ = true;
        return !stopped_;
    }
    void Took(int64_t size) { left_ -= size; }
    int64_t Left() const { return left_; }

    template <typename T>
    void Value(T* field) {
        if (!Fits(sizeof(T))) return;
        *field = ReadValue<T>(source_);
        Took(sizeof(T));
    }
    void Bytes(void* field, int64_t size) {
        if (!Fits(size)) return;
        Rec_ReadBytes(source_, field, size);
        Took(size);
    }
    template <typename T>
    void Group(T* fields, int count) {
        if (!Fits(int64_t(sizeof(T)) * count)) return;
        for (int i = 0; i < count; ++i) fields[i] = ReadValue<T>(source_);
        Took(int64_t(sizeof(T)) * count);
    }
    void Extended(double* field) {
        if (!Fits(12)) return;
        *field = ReadExtended(source_);
        Took(12);
    }
    void ExtendedGroup(double* fields, int count) {
        if (!Fits(12 * count)) return;
        for (int i = 0; i < count; ++i) fields[i] = ReadExtended(source_);
        Took(12 * count);
    }
    void ExtendedMatrix(double m[16]) { ExtendedGroup(m, 16); }

    const RecSource& Source() const { return source_; }

private:
    RecSource source_;
    int64_t left_;
    bool stopped_ = false;
};

void SetColour(uint8_t colour[4], uint8_t first, uint8_t red, uint8_t green, uint8_t blue) {
    colour[0] = first;
    colour[1] = red;
    colour[2] = green;
    colour[3] = blue;
}

}  // namespace

// --- Defaults -----------------------------------------------------------------------------------------------------

void Rec_DefaultGroupInfo(GroupInfoRecord* record) {
    std::memset(record, 0, sizeof *record);
    record->renderFlags = 0x40000000;
    record->timeStamp = int32_t(std::time(nullptr));
    Rec_SetIdentity4d(record->matrix1);
    Rec_SetIdentity4d(record->matrix2);
    Rec_SetIdentity4d(record->matrix3);
    Rec_SetIdentity4d(record->matrix4);
}

void Rec_DefaultGroupBlur(GroupBlurRecord* record) {
    std::memset(record, 0, sizeof *record);
    Rec_SetIdentity4d(record->matrix);
}

void Rec_DefaultOutline(GroupOutlineRecord* record) {
    record->flagWord = 0;
    SetColour(record->colour1, 255, 0, 0, 0);
    SetColour(record->colour2, 255, 0, 0, 0);
    SetColour(record->colour3, 255, 0, 0, 0);
    record->value1 = record->value2 = record->value3 = 1.0f;
}

void Rec_DefaultAttributes(AttributeRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->kindWord = 0x2200;
    SetColour(r->colour1, 255, 255, 255, 255);
    SetColour(r->colour2, 255, 255, 255, 255);
    SetColour(r->colour3, 255, 255, 255, 255);
    r->factor1 = 200.0f;
    SetColour(r->colour4, 255, 0, 0, 0);
    r->factor2 = 1.0f;
    SetColour(r->colour5, 255, 0, 0, 0);
    SetColour(r->colour6, 255, 0, 0, 0);
    SetColour(r->colour7, 255, 255, 255, 255);
    for (float& v : r->values7) v = 1.0f;
    SetColour(r->colour8, 255, 0, 0, 0);
    r->factor5 = 1.0f;
    for (int i = 6; i < 9; ++i) r->values9[i] = 1.0f;
}

void Rec_DefaultMap(MapRecord* r) {
    std::memset(r, 0, sizeof *r);
    Rec_SetIdentity4d(r->matrix1);
    for (double& v : r->triple2) v = 1.0;
    r->value = 1.0;
    Rec_SetIdentity4d(r->matrix2);
    r->wordE = 1;
    r->floatG = 1.0f;
    for (int t = 0; t < 10; ++t)
        for (double& v : r->triples[t]) v = (t % 2 == 0) ? 0.0 : 1.0;
}

void Rec_DefaultShader(ShaderRecord* record) {
    std::memset(record, 0, sizeof *record);
    Rec_SetIdentity4f(record->placement);
    record->amount = 1.0f;
    record->strength = 1.0f;
}

void Rec_BuildDefaultRecords() {
    Rec_DefaultGroupInfo(&gDefaultGroupInfo);
    Rec_DefaultGroupBlur(&gDefaultGroupBlur);
    Rec_DefaultAttributes(&gDefaultAttributes);
    Rec_DefaultMap(&gDefaultMap);
}

// --- Record readers -----------------------------------------------------------------------------------------------

void Rec_ReadGroupInfo(const RecSource& source, uint32_t n, GroupInfoRecord* r) {
    FieldReader in(source, n);
    in.Value(&r->firstWord);
    in.Value(&r->secondWord);
    in.Value(&r->thirdWord);
    in.Group(r->values, 6);
    in.Value(&r->renderFlags);
    in.Bytes(r->name, 32);
    in.Value(&r->timeStamp);
    in.Value(&r->shortWord);
    in.ExtendedMatrix(r->matrix1);
    in.ExtendedMatrix(r->matrix2);
    in.ExtendedMatrix(r->matrix3);
    in.ExtendedMatrix(r->matrix4);
    in.Value(&r->trailingWord1);
    in.Value(&r->trailingWord2);
    in.Value(&r->trailingWord3);
}

void Rec_ReadGroupInfoCompact(const RecSource& source, uint32_t n, GroupInfoCompact* r) {
    FieldReader in(source, n);
    in.Group(r->matrix, 16);
    in.Group(r->values, 6);
    in.Value(&r->renderFlags);
    in.Bytes(r->name, 32);
    in.Value(&r->word1);
    in.Value(&r->word2);
}

void Rec_ReadGroupBlur(const RecSource& source, uint32_t n, GroupBlurRecord* r) {
    FieldReader in(source, n);
    in.Value(&r->flagWord);
    in.Value(&r->value);
    in.Value(&r->word);
    in.ExtendedMatrix(r->matrix);
}

void Rec_ReadGroupBlurCompact(const RecSource& source, uint32_t n, GroupBlurCompact* r) {
    FieldReader in(source, n);
    for (int32_t& word : r->words) in.Value(&word);
    in.Group(r->matrix, 16);
}

void Rec_ReadGroupOutline(const RecSource& source, uint32_t n, GroupOutlineRecord* r) {
    FieldReader in(source, n);
    in.Value(&r->flagWord);
    in.Bytes(r->colour1, 4);
    in.Value(&r->value1);
    in.Bytes(r->colour2, 4);
    in.Value(&r->value2);
    in.Bytes(r->colour3, 4);
    in.Value(&r->value3);
}

void Rec_ReadAttributes(const RecSource& source, uint32_t n, AttributeRecord* r) {
    FieldReader in(source, n);
    in.Value(&r->kindWord);
    in.Bytes(r->colour1, 4);
    in.Bytes(r->colour2, 4);
    in.Bytes(r->colour3, 4);
    in.Value(&r->factor1);
    in.Bytes(r->colour4, 4);
    in.Value(&r->factor2);
    in.Bytes(r->colour5, 4);
    in.Bytes(r->bytes1, 4);
    in.Value(&r->factor3);
    in.Value(&r->factor4);
    in.Bytes(r->colour6, 4);
    in.Bytes(r->colour7, 4);
    for (float& v : r->values7) in.Value(&v);
    in.Value(&r->word2);
    in.Bytes(r->colour8, 4);
    in.Value(&r->factor5);
    in.Bytes(r->bytes2, 4);
    for (float& v : r->values9) in.Value(&v);
}

void Rec_ReadMap(const RecSource& source, uint32_t n, MapRecord* r) {
    FieldReader in(source, n);
    in.Value(&r->kindWord);
    in.Value(&r->wordB);
    in.Bytes(r->name1, 32);
    in.Value(&r->wordC);
    in.Bytes(r->name2, 32);
    in.ExtendedMatrix(r->matrix1);
    in.Bytes(r->name3, 32);
    in.Group(r->rect, 4);
    in.ExtendedGroup(r->triple1, 3);
    in.ExtendedGroup(r->triple2, 3);
    in.Value(&r->wordD);
    in.Bytes(r->name4, 32);
    in.Extended(&r->value);
    in.ExtendedMatrix(r->matrix2);
    in.Value(&r->wordE);
    in.Value(&r->floatF);
    in.Value(&r->floatG);
    in.Value(&r->wordH);
    for (auto& triple : r->triples) in.ExtendedGroup(triple, 3);
}

void Rec_ReadMapCompact(const RecSource& source, uint32_t n, MapCompact* r) {
    FieldReader in(source, n);
    in.Value(&r->kindWord);
    in.Value(&r->wordB);
    in.Value(&r->wordC);
    in.Group(r->matrix1, 16);
    in.Group(r->rect, 4);
    in.Group(r->triple1, 3);
    in.Group(r->triple2, 3);
    in.Value(&r->wordD);
    in.Value(&r->value);
    in.Group(r->matrix3x3, 9);
    in.Value(&r->wordE);
    in.Value(&r->floatG);
    in.Value(&r->wordH);
}

void Rec_ReadShader(const RecSource& source, uint32_t n, ShaderRecord* r) {
    FieldReader in(source, n);
    in.Group(r->placement, 16);
    in.Value(&r->amount);
    in.Value(&r->strength);
    in.Value(&r->mapKindWord);
    in.Value(&r->libraryIndex);
    bool sizeRead = in.Fits(4);
    in.Value(&r->parameterSize);
    r->parameterData = nullptr;
    if (r->parameterSize < 0) {
        // A negative size would become a huge allocation: the record keeps no parameters.
        Err_ReportInternal(kGrprCode, kGrprShaderParameterSize, r->parameterSize, nullptr);
        r->parameterSize = 0;
        return;
    }
    if (r->parameterSize == 0) return;
    r->parameterData = static_cast<uint8_t*>(Arena_Allocate(uint64_t(r->parameterSize)));
    if (r->parameterData == nullptr) return;   // the group reader reports the missing block
    std::memset(r->parameterData, 0, size_t(r->parameterSize));
    if (sizeRead && in.Left() >= r->parameterSize) in.Bytes(r->parameterData, r->parameterSize);
}

void Rec_ReadByteBlock(const RecSource& source, uint32_t n, ByteBlockRecord* r) {
    r->size = n;
    r->data = n == 0 ? nullptr : static_cast<uint8_t*>(Arena_Allocate(n));
    if (r->data != nullptr) Rec_ReadBytes(source, r->data, n);
    else Rec_Skip(source, n);
}

void Rec_ReadMorphList(const RecSource& source, uint32_t n, MorphList* list) {
    list->count = n / 20;
    list->entries = list->count == 0 ? nullptr : static_cast<MorphEntry*>(Arena_Allocate(uint64_t(list->count) * 20));
    if (list->entries == nullptr) {
        list->count = 0;
        Rec_Skip(source, n);
        return;
    }
    FieldReader in(source, n);
    for (uint32_t i = 0; i < list->count; ++i)
        for (int32_t& word : list->entries[i].words) in.Value(&word);
}

void Rec_ReadLayerWord(const RecSource& source, uint32_t n, int32_t* word) {
    FieldReader in(source, n);
    in.Value(word);
}

// --- Compact forms into full records ----------------------------------------------------------------------------

void Rec_StartGroupInfoCompact(const GroupInfoRecord& full, GroupInfoCompact* compact) {
    Rec_CopyMatrix4d(full.matrix1, compact->matrix);
    std::memcpy(compact->values, full.values, sizeof compact->values);
    compact->renderFlags = full.renderFlags;
    std::memcpy(compact->name, full.name, sizeof compact->name);
    compact->word1 = full.trailingWord1;
    compact->word2 = full.trailingWord2;
}

void Rec_ApplyGroupInfoCompact(const GroupInfoCompact& compact, GroupInfoRecord* full) {
    Rec_CopyMatrix4d(compact.matrix, full->matrix1);
    std::memcpy(full->values, compact.values, sizeof full->values);
    full->renderFlags = compact.renderFlags;
    std::memcpy(full->name, compact.name, sizeof full->name);
    full->trailingWord1 = compact.word1;
    full->trailingWord2 = compact.word2;
}

void Rec_ApplyGroupBlurCompact(const GroupBlurCompact& compact, uint32_t n, GroupBlurRecord* full) {
    if (n > 3) full->flagWord = compact.words[0];
    if (n > 7) std::memcpy(&full->value, &compact.words[1], 4);   // the second word holds the blur amount's bits
    if (n > 11) full->word = compact.words[2];
    if (n >= kGroupBlurCompactMaxBytes) Rec_CopyMatrix4d(compact.matrix, full->matrix);
}

void Rec_ApplyMapCompact(const MapCompact& compact, MapRecord* full) {
    full->kindWord = compact.kindWord;
    full->wordB = compact.wordB;
    full->wordC = compact.wordC;
    Rec_CopyMatrix4d(compact.matrix1, full->matrix1);
    std::memcpy(full->rect, compact.rect, sizeof full->rect);
    for (int i = 0; i < 3; ++i) {
        full->triple1[i] = double(compact.triple1[i]);
        full->triple2[i] = double(compact.triple2[i]);
    }
    full->wordD = compact.wordD;
    full->value = double(compact.value);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) full->matrix2[row * 4 + column] = compact.matrix3x3[row * 3 + column];
    full->wordE = compact.wordE;
    full->floatG = compact.floatG;
    full->wordH = compact.wordH;
}
