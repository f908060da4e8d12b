#include "animator/display/DLArrays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "util/Containers.h"
#include "util/MemoryBlocks.h"
#include "util/UserFeedback.h"

namespace {

// ---- What differs between the two families -----------------------------------------------------------
struct VectorTraits {
    using Array = DLVectorArray;
    using Block = DLVectorBlock;
    using Slot = float;
    static constexpr int32_t kPerBlock = kDLVectorsPerBlock;
    static constexpr int32_t kSlotBytes = 12;
    static constexpr int32_t kHeader = kDLVectorHeaderBytes;
    static constexpr int32_t kFamily = kDLVectorFamily;
    static bool Chained(const Array* a) { return a->storage == kDLChainedFloats; }
    static int32_t InlineBytes(const Array* a) { return a->storage == kDLDoubleTriples ? 24 : 12; }
};
struct ColourTraits {
    using Array = DLColourArray;
    using Block = DLColourBlock;
    using Slot = uint32_t;
    static constexpr int32_t kPerBlock = kDLColoursPerBlock;
    static constexpr int32_t kSlotBytes = 16;
    static constexpr int32_t kHeader = kDLColourHeaderBytes;
    static constexpr int32_t kFamily = kDLColourFamily;
    static bool Chained(const Array* a) { return (a->typeWord & 0xFFFF0000u) == kDLColourChained; }
    static int32_t InlineBytes(const Array*) { return 16; }
};

constexpr int32_t kPointerBytes = int32_t(sizeof(void*));
constexpr int32_t kSpinEvery = 512;

void* Allocate(int64_t length, int32_t where, int32_t family) {
    if (length < 0 || length > std::numeric_limits<int32_t>::max()) throw DLException(where, family, "array too large");
    try {
        return Mem_Alloc(int32_t(length));
    } catch (const AllocException&) {
        throw DLException(where, family, "out of memory");
    }
}

void Resize(void** block, int64_t length, int32_t where, int32_t family) {
    if (length < 0 || length > std::numeric_limits<int32_t>::max()) throw DLException(where, family, "array too large");
    try {
        Mem_Resize(block, int32_t(length));
    } catch (const AllocException&) {
        throw DLException(where, family, "out of memory");
    }
}

template <class T>
uint8_t* InlineData(typename T::Array* a) {
    return reinterpret_cast<uint8_t*>(a) + T::kHeader;
}

template <class T>
typename T::Block* BlockAt(const typename T::Array* a, int32_t k) {
    typename T::Block* b = a->firstBlock;
    while (b && k-- > 0) b = b->next;
    return b;
}

template <class T>
typename T::Block* LastOf(typename T::Block* b) {
    if (!b) return nullptr;
    while (b->next) b = b->next;
    return b;
}

template <class T>
void LastTwoOf(typename T::Block* first, typename T::Block** last, typename T::Block** before) {
    *last = nullptr;
    *before = nullptr;
    for (typename T::Block* b = first; b; b = b->next) {
        *before = *last;
        *last = b;
    }
}

template <class T>
constexpr int32_t FullBlockBytes() {
    return int32_t(sizeof(typename T::Block));
}

// Puts block k of the chain back to its full size when a trim shrank it, and relinks it.
template <class T>
typename T::Block* RestoreBlock(typename T::Array* a, typename T::Block* block) {
    if (Mem_Size(block) >= FullBlockBytes<T>()) return block;
    typename T::Block* before = nullptr;
    for (typename T::Block* b = a->firstBlock; b && b != block; b = b->next) before = b;
    void* p = block;
    Resize(&p, FullBlockBytes<T>(), kDLGrowing, T::kFamily);
    auto* moved = static_cast<typename T::Block*>(p);
    if (moved != block) {
        if (before) before->next = moved;
        else a->firstBlock = moved;
        if (a->lastBlock == block) a->lastBlock = moved;
        Mem_Free(reinterpret_cast<void**>(&a->pointerTable));   // its addresses pointed into the old block
    }
    return moved;
}

template <class T>
typename T::Block* NewBlock(int32_t where) {
    auto* b = static_cast<typename T::Block*>(Allocate(FullBlockBytes<T>(), where, T::kFamily));
    b->next = nullptr;
    return b;
}

// Address of slot `index` (which may equal the count, the next free slot) of a chained array,
// allocating the block when it is the first free slot of a block not made yet.
template <class T>
typename T::Slot* ChainSlotForWrite(typename T::Array* a, int32_t index) {
    int32_t k = index / T::kPerBlock, slot = index % T::kPerBlock;
    typename T::Block* block;
    if (slot != 0) {
        block = (a->lastBlock && index - 1 >= 0 && (index - 1) / T::kPerBlock == k && a->count == index) ? a->lastBlock : BlockAt<T>(a, k);
    } else if (k == 0) {
        if (!a->firstBlock) a->firstBlock = NewBlock<T>(kDLGrowing);
        block = a->firstBlock;
    } else {
        typename T::Block* previous = (a->lastBlock && a->count == index) ? a->lastBlock : BlockAt<T>(a, k - 1);
        if (!previous->next) previous->next = NewBlock<T>(kDLGrowing);
        block = previous->next;
    }
    block = RestoreBlock<T>(a, block);
    a->lastBlock = block;
    return block->slots[slot];
}

template <class T>
typename T::Slot* ChainSlot(const typename T::Array* a, int32_t index) {
    if (a->pointerTable && Mem_Size(a->pointerTable) / kPointerBytes > index) return a->pointerTable[index];
    typename T::Block* block = BlockAt<T>(a, index / T::kPerBlock);
    return block ? block->slots[index % T::kPerBlock] : nullptr;
}

// Makes the inline block hold at least `elements` elements, growing by at least `step` elements.
template <class T>
void GrowInline(typename T::Array** array, int32_t elements, int32_t step) {
    int32_t es = T::InlineBytes(*array);
    int64_t needed = int64_t(T::kHeader) + int64_t(es) * elements;
    int64_t have = Mem_Size(*array);
    if (have >= needed) return;
    int64_t target = std::max<int64_t>(needed, have + int64_t(es) * step);
    void* p = *array;
    Resize(&p, target, kDLGrowing, T::kFamily);
    *array = static_cast<typename T::Array*>(p);
}

template <class T>
void Reserve(typename T::Array** array, int32_t n) {
    typename T::Array* a = *array;
    if (!a || n <= 0) return;
    if (int64_t(a->count) + n > std::numeric_limits<int32_t>::max() / 24) throw DLException(kDLGrowing, T::kFamily, "array too large");
    if (!T::Chained(a)) {
        GrowInline<T>(array, a->count + n, 0);
        return;
    }
    // Chained: make the blocks for slots count .. count + n - 1 exist at full size.
    int32_t first = a->count / T::kPerBlock, last = (a->count + n - 1) / T::kPerBlock;
    if (a->count % T::kPerBlock != 0 && a->firstBlock) RestoreBlock<T>(a, BlockAt<T>(a, first));
    typename T::Block* previous = nullptr;
    for (int32_t k = 0; k <= last; ++k) {
        typename T::Block* b = previous ? previous->next : a->firstBlock;
        if (!b) {
            b = NewBlock<T>(kDLGrowing);
            if (previous) previous->next = b;
            else a->firstBlock = b;
        } else if (k >= first) {
            b = RestoreBlock<T>(a, b);
        }
        previous = b;
    }
}

template <class T>
void FreeChain(typename T::Array* a) {
    for (typename T::Block* b = a->firstBlock; b;) {
        typename T::Block* next = b->next;
        Mem_FreeBlock(b);
        b = next;
    }
    a->firstBlock = a->lastBlock = nullptr;
    Mem_Free(reinterpret_cast<void**>(&a->pointerTable));
}

template <class T>
void BuildIndex(typename T::Array* a, int32_t n) {
    if (!a) return;
    Mem_Free(reinterpret_cast<void**>(&a->pointerTable));
    n = std::clamp(n, 0, a->count);
    if (n == 0) return;
    auto** table = static_cast<typename T::Slot**>(Allocate(int64_t(n) * kPointerBytes, kDLCreating, T::kFamily));
    if (T::Chained(a)) {
        typename T::Block* b = a->firstBlock;
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0 && i % T::kPerBlock == 0) b = b->next;
            table[i] = b->slots[i % T::kPerBlock];
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            table[i] = reinterpret_cast<typename T::Slot*>(InlineData<T>(a) + int64_t(i) * T::InlineBytes(a));
    }
    a->pointerTable = table;
}

template <class T>
void Trim(typename T::Array** array) {
    typename T::Array* a = *array;
    if (!a) return;
    if (!T::Chained(a)) {
        int64_t exact = int64_t(T::kHeader) + int64_t(T::InlineBytes(a)) * a->count;
        if (Mem_Size(a) > exact) {
            void* p = a;
            Resize(&p, exact, kDLGrowing, T::kFamily);
            *array = static_cast<typename T::Array*>(p);
        }
        (*array)->lastBlock = nullptr;
        return;
    }
    if (a->count > 0) {
        int32_t lastIndex = (a->count - 1) / T::kPerBlock;
        typename T::Block* last = BlockAt<T>(a, lastIndex);
        // Blocks reserved past the last element are given back.
        for (typename T::Block* b = last->next; b;) {
            typename T::Block* next = b->next;
            Mem_FreeBlock(b);
            b = next;
        }
        last->next = nullptr;
        int32_t used = a->count % T::kPerBlock;
        if (used != 0) {
            typename T::Block *tail, *before;
            LastTwoOf<T>(a->firstBlock, &tail, &before);
            void* p = tail;
            Resize(&p, kPointerBytes + int64_t(T::kSlotBytes) * used, kDLGrowing, T::kFamily);
            if (before) before->next = static_cast<typename T::Block*>(p);
            else a->firstBlock = static_cast<typename T::Block*>(p);
        }
        a->lastBlock = nullptr;
        BuildIndex<T>(a, a->count);
    }
    a->lastBlock = nullptr;
}

// ---- Vector element access ---------------------------------------------------------------------------
void GetVector(const DLVectorArray* a, int32_t i, double out[3]) {
    if (a->storage == kDLChainedFloats) {
        const float* s = ChainSlot<VectorTraits>(a, i);
        out[0] = s[0], out[1] = s[1], out[2] = s[2];
    } else if (a->storage == kDLDoubleTriples) {
        std::memcpy(out, InlineData<VectorTraits>(const_cast<DLVectorArray*>(a)) + int64_t(i) * 24, 24);
    } else {
        float f[3];
        std::memcpy(f, InlineData<VectorTraits>(const_cast<DLVectorArray*>(a)) + int64_t(i) * 12, 12);
        out[0] = f[0], out[1] = f[1], out[2] = f[2];
    }
}

void PutVector(DLVectorArray* a, int32_t i, const double v[3]) {
    if (a->storage == kDLChainedFloats) {
        float* s = ChainSlot<VectorTraits>(a, i);
        s[0] = float(v[0]), s[1] = float(v[1]), s[2] = float(v[2]);
    } else if (a->storage == kDLDoubleTriples) {
        std::memcpy(InlineData<VectorTraits>(a) + int64_t(i) * 24, v, 24);
    } else {
        float f[3] = {float(v[0]), float(v[1]), float(v[2])};
        std::memcpy(InlineData<VectorTraits>(a) + int64_t(i) * 12, f, 12);
    }
}

// Writes element `count` (room already made) and counts it.
void PushVector(DLVectorArray* a, const double v[3]) {
    if (a->storage == kDLChainedFloats) {
        float* s = ChainSlotForWrite<VectorTraits>(a, a->count);
        s[0] = float(v[0]), s[1] = float(v[1]), s[2] = float(v[2]);
        ++a->count;
    } else {
        ++a->count;
        PutVector(a, a->count - 1, v);
    }
}

// Room for n more elements; inline arrays grow in steps of 32 elements.
void MakeRoom(DLVectorArray** array, int32_t n) {
    if ((*array)->storage == kDLChainedFloats) Reserve<VectorTraits>(array, n);
    else GrowInline<VectorTraits>(array, (*array)->count + n, 32);
}

void TransformPoint(const M3D_Matrix m, double v[3]) {
    if (m) M3D_TransformXYZ(m, &v[0], &v[1], &v[2]);
}

void TransformNormal(const M3D_Matrix m, double v[3], bool divide) {
    TransformPoint(m, v);
    if (!divide) return;
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0) v[0] /= length, v[1] /= length, v[2] /= length;   // a zero result stays zero
}

void SpinEvery(int64_t i) {
    if (i % kSpinEvery == 0) User_SpinCursor();
}

} // namespace

// ---- Vector arrays ----------------------------------------------------------------------------------
DLVectorArray* DL_NewVectorArray(int32_t count, int32_t storage) {
    if (count < 0) count = 0;
    bool chained = storage == kDLChainedFloats;
    int64_t bytes = kDLVectorHeaderBytes + (chained ? 0 : int64_t(count) * (storage == kDLDoubleTriples ? 24 : 12));
    auto* a = static_cast<DLVectorArray*>(Allocate(bytes, kDLCreating, kDLVectorFamily));
    *a = DLVectorArray{storage, chained ? 0 : count, nullptr, nullptr, nullptr};
    return a;
}

DLVectorArray* DL_NewVectorArrayBytes(int32_t byteSize, int32_t storage) {
    auto* a = static_cast<DLVectorArray*>(Allocate(std::max(byteSize, kDLVectorHeaderBytes), kDLCreating, kDLVectorFamily));
    *a = DLVectorArray{storage, 0, nullptr, nullptr, nullptr};
    return a;
}

void DL_FreeVectorArray(DLVectorArray** array) {
    if (!array || !*array) return;
    FreeChain<VectorTraits>(*array);
    Mem_Free(reinterpret_cast<void**>(array));
}

int32_t DL_Count(const DLVectorArray* array) { return array ? array->count : 0; }
int32_t DL_VectorByteSize(const DLVectorArray* array) {
    return array ? array->count * (array->storage == kDLDoubleTriples ? 24 : 12) : 0;
}
void* DL_VectorData(DLVectorArray* array) {
    return array && array->storage != kDLChainedFloats ? InlineData<VectorTraits>(array) : nullptr;
}
bool DL_VectorIsDouble(const DLVectorArray* array) { return array && array->storage == kDLDoubleTriples; }

bool DL_VectorGet(const DLVectorArray* array, int32_t i, double out[3]) {
    if (!array || i < 0 || i >= array->count) return false;
    GetVector(array, i, out);
    return true;
}

bool DL_VectorSet(DLVectorArray* array, int32_t i, const double v[3]) {
    if (!array || i < 0 || i >= array->count) return false;
    PutVector(array, i, v);
    return true;
}

int32_t DL_VectorAppend(DLVectorArray** array, double x, double y, double z) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count + 1;
    MakeRoom(array, 1);
    const double v[3] = {x, y, z};
    PushVector(*array, v);
    return first;
}

int32_t DL_VectorAppendPoint(DLVectorArray** array, const float p[3]) { return DL_VectorAppend(array, p[0], p[1], p[2]); }

int32_t DL_VectorAppendRepeatedDoubles(DLVectorArray** array, int32_t n, const double v[3]) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count + 1;
    if (n <= 0) return first;
    Reserve<VectorTraits>(array, n);
    for (int32_t i = 0; i < n; ++i) PushVector(*array, v);
    return first;
}

int32_t DL_VectorAppendRepeatedFloats(DLVectorArray** array, int32_t n, const float v[3]) {
    const double d[3] = {v[0], v[1], v[2]};
    return DL_VectorAppendRepeatedDoubles(array, n, d);
}

namespace {

// Appends n transformed triples of single or double precision; answers the 1-based index of the first.
template <typename Component>
int32_t AppendTriples(DLVectorArray** array, int32_t n, const Component* triples, const M3D_Matrix matrix) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count + 1;
    if (n <= 0 || !triples) return first;
    Reserve<VectorTraits>(array, n);
    for (int32_t i = 0; i < n; ++i) {
        double v[3] = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]};
        TransformPoint(matrix, v);
        PushVector(*array, v);
        SpinEvery(n - i);
    }
    return first;
}

}  // namespace

int32_t DL_VectorAppendDoubleTriples(DLVectorArray** array, int32_t n, const double* triples, const M3D_Matrix matrix) {
    return AppendTriples(array, n, triples, matrix);
}

int32_t DL_VectorAppendFloatTriples(DLVectorArray** array, int32_t n, const float* triples, const M3D_Matrix matrix) {
    return AppendTriples(array, n, triples, matrix);
}

int32_t DL_VectorAppendArray(DLVectorArray** array, const DLVectorArray* source, const M3D_Matrix matrix) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count + 1;
    int32_t n = DL_Count(source);
    if (n == 0) return first;
    Reserve<VectorTraits>(array, n);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(source, i, v);
        TransformPoint(matrix, v);
        PushVector(*array, v);
        SpinEvery(n - i);
    }
    return first;
}

void DL_VectorReserve(DLVectorArray** array, int32_t n) {
    if (array) Reserve<VectorTraits>(array, n);
}
void DL_VectorTrim(DLVectorArray** array) {
    if (array) Trim<VectorTraits>(array);
}
void DL_VectorBuildIndex(DLVectorArray* array, int32_t n) {
    if (array && array->storage == kDLChainedFloats) BuildIndex<VectorTraits>(array, n);
}
void DL_VectorDropIndex(DLVectorArray* array) {
    if (!array) return;
    Mem_Free(reinterpret_cast<void**>(&array->pointerTable));
    array->lastBlock = nullptr;
}

void DL_CopyVectors(const DLVectorArray* source, DLVectorArray* destination) {
    if (!source || !destination) return;
    bool sameInline = source->storage == destination->storage && source->storage != kDLChainedFloats;
    bool fits = sameInline ? Mem_Size(destination) >= kDLVectorHeaderBytes + DL_VectorByteSize(source)
                           : destination->count >= source->count;
    if (!fits) return;
    int32_t n = source->count;
    destination->count = n;   // an inline destination with room takes the source's count first
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(source, i, v);
        PutVector(destination, i, v);
    }
}

bool DL_VectorExtent(const DLVectorArray* array, const M3D_Matrix matrix, double min[3], double max[3]) {
    int32_t n = DL_Count(array);
    if (n == 0) return false;
    Extent extent(3);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(array, i, v);
        TransformPoint(matrix, v);
        extent.Add(v[0], v[1], v[2]);
    }
    extent.GetMin(&min[0], &min[1], &min[2]);
    extent.GetMax(&max[0], &max[1], &max[2]);
    return true;
}

bool DL_VectorExtentFloats(const DLVectorArray* array, const M3D_Matrix matrix, float min[3], float max[3]) {
    double a[3], b[3];
    if (!DL_VectorExtent(array, matrix, a, b)) return false;
    for (int k = 0; k < 3; ++k) min[k] = float(a[k]), max[k] = float(b[k]);
    return true;
}

void DL_VectorTransformInPlace(DLVectorArray* array, const M3D_Matrix matrix) {
    int32_t n = DL_Count(array);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(array, i, v);
        TransformPoint(matrix, v);
        PutVector(array, i, v);
        SpinEvery(n - i);
    }
}

namespace {
// Writes the transformed elements into a destination that already has room for them.
void TransformAll(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix, int normals) {
    int32_t n = DL_Count(source);
    bool divide = normals == 2 || (normals == 1 && !M3D_KeepsUnitLength(matrix));
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(source, i, v);
        if (normals) TransformNormal(matrix, v, divide);
        else TransformPoint(matrix, v);
        PutVector(destination, i, v);
        SpinEvery(n - i);
    }
}

// Sizes the destination for the source's count: inline destinations must already hold that many
// bytes; chained ones grow. False when it cannot take them.
bool PrepareDestination(const DLVectorArray* source, DLVectorArray* destination) {
    if (!source || !destination) return false;
    int32_t n = source->count;
    if (destination->storage == kDLChainedFloats) {
        if (destination->count < n) {
            DLVectorArray* d = destination;
            Reserve<VectorTraits>(&d, n - destination->count);
            const double zero[3] = {0, 0, 0};
            while (destination->count < n) PushVector(destination, zero);
        }
    } else if (Mem_Size(destination) < kDLVectorHeaderBytes + int64_t(n) * (destination->storage == kDLDoubleTriples ? 24 : 12)) {
        return false;
    }
    destination->count = n;
    return true;
}
} // namespace

void DL_VectorTransformInto(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix) {
    if (!source || !destination || source->storage != destination->storage) return;
    if (PrepareDestination(source, destination)) TransformAll(source, destination, matrix, 0);
}

void DL_VectorTransformArray(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix) {
    if (PrepareDestination(source, destination)) TransformAll(source, destination, matrix, 0);
}

void DL_NormalTransformInto(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix) {
    if (!source || !destination || source->storage != destination->storage) return;
    if (PrepareDestination(source, destination)) TransformAll(source, destination, matrix, 1);
}

void DL_NormalTransformArray(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix) {
    if (PrepareDestination(source, destination)) TransformAll(source, destination, matrix, 2);
}

namespace {
template <class Out>
int32_t TransformRange(const DLVectorArray* array, int32_t a, int32_t n, Out* out, const M3D_Matrix matrix, bool normals) {
    int32_t count = DL_Count(array);
    if (a < 0 || a >= count || n <= 0 || !out) return 0;
    n = std::min(n, count - a);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        GetVector(array, a + i, v);
        if (normals) TransformNormal(matrix, v, true);
        else TransformPoint(matrix, v);
        for (int k = 0; k < 3; ++k) out[3 * i + k] = Out(v[k]);
        SpinEvery(i);
    }
    return n;
}
} // namespace

int32_t DL_VectorTransformRange(const DLVectorArray* array, int32_t a, int32_t n, double* out, const M3D_Matrix matrix) {
    return TransformRange(array, a, n, out, matrix, false);
}
int32_t DL_VectorTransformRangeF(const DLVectorArray* array, int32_t a, int32_t n, float* out, const M3D_Matrix matrix) {
    return TransformRange(array, a, n, out, matrix, false);
}
int32_t DL_NormalTransformRange(const DLVectorArray* array, int32_t a, int32_t n, double* out, const M3D_Matrix matrix) {
    return TransformRange(array, a, n, out, matrix, true);
}

bool M3D_KeepsUnitLength(const M3D_Matrix matrix) {
    if (!matrix) return true;
    for (int axis = 0; axis < 3; ++axis) {
        double v[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
        M3D_TransformXYZ(matrix, &v[0], &v[1], &v[2]);
        if (std::fabs(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - 1.0) >= 0.001) return false;
    }
    return true;
}

// ---- Colour arrays ----------------------------------------------------------------------------------
float DL_ColourByteScale() { return std::bit_cast<float>(uint32_t(0x3B80807Fu)); }

DLColourArray* DL_NewColourArray(int32_t count, uint32_t storage, uint32_t typeCode) {
    if (count < 0) count = 0;
    bool chained = (storage & 0xFFFF0000u) == kDLColourChained;
    int64_t bytes = kDLColourHeaderBytes + (chained ? 0 : int64_t(count) * 16);
    auto* a = static_cast<DLColourArray*>(Allocate(bytes, kDLCreating, kDLColourFamily));
    *a = DLColourArray{(storage & 0xFFFF0000u) + (typeCode & 0xFFFFu), chained ? 0 : count, nullptr, nullptr, nullptr};
    return a;
}

void DL_FreeColourArray(DLColourArray** array) {
    if (!array || !*array) return;
    FreeChain<ColourTraits>(*array);
    Mem_Free(reinterpret_cast<void**>(array));
}

int32_t DL_ColourCount(const DLColourArray* array) { return array ? array->count : 0; }
int32_t DL_ColourByteSize(const DLColourArray* array) { return array ? array->count * 16 : 0; }
void* DL_ColourData(DLColourArray* array) { return array ? InlineData<ColourTraits>(array) : nullptr; }
uint32_t DL_ColourTypeCode(const DLColourArray* array) { return array ? array->typeWord & 0xFFFFu : 0; }
uint32_t DL_ColourStorage(const DLColourArray* array) { return array ? array->typeWord & 0xFFFF0000u : 0; }
bool DL_ColourIsChained(const DLColourArray* array) { return array && ColourTraits::Chained(array); }

namespace {
uint32_t* ColourSlot(const DLColourArray* a, int32_t i) {
    if (ColourTraits::Chained(a)) return ChainSlot<ColourTraits>(a, i);
    return reinterpret_cast<uint32_t*>(InlineData<ColourTraits>(const_cast<DLColourArray*>(a)) + int64_t(i) * 16);
}

void PushColour(DLColourArray* a, const uint32_t w[4]) {
    uint32_t* s = ColourTraits::Chained(a) ? ChainSlotForWrite<ColourTraits>(a, a->count) : ColourSlot(a, a->count);
    std::memcpy(s, w, 16);
    ++a->count;
}

int32_t AppendColours(DLColourArray** array, int32_t n, const uint32_t w[4]) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count;
    if (n <= 0) return first;
    if (ColourTraits::Chained(*array)) Reserve<ColourTraits>(array, n);
    else GrowInline<ColourTraits>(array, (*array)->count + n, n == 1 ? 32 : 0);
    for (int32_t i = 0; i < n; ++i) PushColour(*array, w);
    return first;
}

void FloatWords(uint32_t out[4], float a, float b, float c, float d) {
    out[0] = std::bit_cast<uint32_t>(a), out[1] = std::bit_cast<uint32_t>(b);
    out[2] = std::bit_cast<uint32_t>(c), out[3] = std::bit_cast<uint32_t>(d);
}
} // namespace

bool DL_ColourGet(const DLColourArray* array, int32_t i, uint32_t out[4]) {
    if (!array || i < 0 || i >= array->count) return false;
    std::memcpy(out, ColourSlot(array, i), 16);
    return true;
}

bool DL_ColourGetFloats(const DLColourArray* array, int32_t i, float out[4]) {
    uint32_t w[4];
    if (!DL_ColourGet(array, i, w)) return false;
    for (int k = 0; k < 4; ++k) out[k] = std::bit_cast<float>(w[k]);
    return true;
}

int32_t DL_ColourAppend(DLColourArray** array, const uint32_t words[4]) { return AppendColours(array, 1, words); }
int32_t DL_ColourAppendWords(DLColourArray** array, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t w[4] = {a, b, c, d};
    return AppendColours(array, 1, w);
}
int32_t DL_ColourAppendFloats(DLColourArray** array, float a, float b, float c, float d) {
    uint32_t w[4];
    FloatWords(w, a, b, c, d);
    return AppendColours(array, 1, w);
}
int32_t DL_ColourAppendXYZ1(DLColourArray** array, float x, float y, float z) { return DL_ColourAppendFloats(array, x, y, z, 1.0f); }
int32_t DL_ColourAppendBytes(DLColourArray** array, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    float k = DL_ColourByteScale();
    return DL_ColourAppendFloats(array, a * k, b * k, c * k, d * k);
}
int32_t DL_ColourAppendRepeated(DLColourArray** array, int32_t n, const uint32_t words[4]) { return AppendColours(array, n, words); }
int32_t DL_ColourAppendRepeatedXYZ1(DLColourArray** array, int32_t n, float x, float y, float z) {
    uint32_t w[4];
    FloatWords(w, x, y, z, 1.0f);
    return AppendColours(array, n, w);
}
int32_t DL_ColourAppendRepeatedBytes(DLColourArray** array, int32_t n, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    float k = DL_ColourByteScale();
    uint32_t w[4];
    FloatWords(w, a * k, b * k, c * k, d * k);
    return AppendColours(array, n, w);
}

int32_t DL_ColourAppendArray(DLColourArray** array, const DLColourArray* source) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count;
    int32_t n = DL_ColourCount(source);
    if (n == 0) return first;
    DL_ColourReserve(array, n);
    for (int32_t i = 0; i < n; ++i) {
        PushColour(*array, ColourSlot(source, i));
        SpinEvery(n - i);
    }
    return first;
}

int32_t DL_ColourAppendConverted(DLColourArray** array, DLColourConvert convert, int32_t step, int32_t n, const void* source) {
    if (!array || !*array) return 0;
    int32_t first = (*array)->count;
    if (n <= 0 || !convert || !source) return first;
    DL_ColourReserve(array, n);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t w[4];
        convert(static_cast<const uint8_t*>(source) + int64_t(i) * step, w);
        PushColour(*array, w);
    }
    return first;
}

int32_t DL_ColourForEach(const DLColourArray* array, int32_t a, DLColourVisit visit, int32_t step, int32_t n, void* destination) {
    int32_t count = DL_ColourCount(array);
    if (a < 0 || a >= count || n <= 0 || !visit) return 0;
    n = std::min(n, count - a);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t w[4];
        std::memcpy(w, ColourSlot(array, a + i), 16);
        visit(static_cast<uint8_t*>(destination) + int64_t(i) * step, w);
    }
    return n;
}

void DL_ColourReserve(DLColourArray** array, int32_t n) {
    if (array) Reserve<ColourTraits>(array, n);
}
void DL_ColourTrim(DLColourArray** array) {
    if (array) Trim<ColourTraits>(array);
}
void DL_ColourBuildIndex(DLColourArray* array, int32_t n) { BuildIndex<ColourTraits>(array, n); }
void DL_ColourDropIndex(DLColourArray* array) {
    if (!array) return;
    Mem_Free(reinterpret_cast<void**>(&array->pointerTable));
    array->lastBlock = nullptr;
}

void DL_CopyColours(const DLColourArray* source, DLColourArray* destination) {
    if (!source || !destination) return;
    bool bothInline = !ColourTraits::Chained(source) && !ColourTraits::Chained(destination);
    bool fits = bothInline ? Mem_Size(destination) >= kDLColourHeaderBytes + DL_ColourByteSize(source)
                           : destination->count >= source->count;
    if (!fits) return;
    for (int32_t i = 0; i < source->count; ++i) std::memcpy(ColourSlot(destination, i), ColourSlot(source, i), 16);
    destination->count = source->count;
}

// ---- Block chains -----------------------------------------------------------------------------------
DLVectorBlock* DL_LastBlock(DLVectorBlock* first) { return LastOf<VectorTraits>(first); }
void DL_LastTwoBlocks(DLVectorBlock* first, DLVectorBlock** last, DLVectorBlock** beforeLast) {
    LastTwoOf<VectorTraits>(first, last, beforeLast);
}
DLColourBlock* DL_LastBlock(DLColourBlock* first) { return LastOf<ColourTraits>(first); }
void DL_LastTwoBlocks(DLColourBlock* first, DLColourBlock** last, DLColourBlock** beforeLast) {
    LastTwoOf<ColourTraits>(first, last, beforeLast);
}
