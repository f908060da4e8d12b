// Small dense float vectors and matrices of the IK solvers, indexed from 1, with inline storage for
// ordinary chains and the heap beyond; Gauss-Jordan solving; and the IK diagnostics hook.
#pragma once

#include <cstdint>

// ---- Diagnostics ----
// Levels in use: 0 heap notices (never produced), 3 allocation failures, 5 dimension mismatches,
// 7 line-search iteration limit, 12 bad rotation order and vector bounds, 13 missing step limit.
// Nothing is produced unless the diagnostics are switched on (they are off at start-up and no
// setting turns them on); level 0 is never produced. The message is formatted with a bound.
void IK_Message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where produced messages go; null (the default) writes them to the standard error stream.
using IKMessageSink = void (*)(int level, const char* text);
void IK_SetMessagesOn(bool on);
void IK_SetMessageSink(IKMessageSink sink);

// Result codes shared by the vectors, matrices and solvers.
inline constexpr int kIKOk = 0;
inline constexpr int kIKNoMemory = 4;
inline constexpr int kIKSizeMismatch = 5;
inline constexpr int kIKSingular = 6;

class IKMatf;

// A float vector of n elements, element i at [i] for i = 1 .. n (slot 0 unused). Up to 100 elements
// live inside the object; beyond that in a heap block the vector owns. New storage starts zeroed.
class IKVecf {
public:
    static constexpr int kInlineElements = 100;

    IKVecf();
    explicit IKVecf(int n);   // on failure: diagnostic 3 and an empty vector
    ~IKVecf();
    IKVecf(const IKVecf&) = delete;
    IKVecf& operator=(const IKVecf&) = delete;

    // 0 or 4. Shrinking (or keeping the length) changes only the length; growing takes new zeroed
    // storage (inline up to 100 elements) and drops the old contents.
    int Resize(int n);
    // A heap block is freed and the vector becomes empty; an inline vector keeps its length.
    void Free();
    // Copies count floats to elements first .. first + count - 1; beyond the length: diagnostic 12
    // and nothing is copied.
    void Set(int first, int count, const float* source);
    // Sum of element i times p[i] for i = 1 .. length, in float (p is 1-based).
    float DotRaw(const float* p) const;
    // Sum of element i times m[i][c]; a length other than m's row count gives diagnostic 5 and the
    // sum over the vector's length is formed anyway (rows past m's are taken as 0).
    float DotColumn(const IKMatf& m, int c) const;

    float& operator[](int i) { return data[i]; }
    float operator[](int i) const { return data[i]; }
    int Length() const { return n; }
    bool OnHeap() const { return onHeap != 0; }
    float* Data() { return data; }   // 1-based: Data()[1] is the first element
    const float* Data() const { return data; }

private:
    float* data;
    int16_t n = 0;
    uint8_t onHeap = 0;
    float inlineStorage[kInlineElements + 1];
};

// A float matrix, element (r, c) at [r][c] for r = 1 .. rows and c = 1 .. columns. Up to 100 rows and
// rows x columns + 1 <= 500 elements live inside the object; beyond that in two heap blocks (the row
// table and the elements). New storage starts zeroed.
class IKMatf {
public:
    static constexpr int kInlineRows = 100;
    static constexpr int kInlineElements = 500;

    IKMatf();
    IKMatf(int rows, int columns);   // on failure: diagnostic 3 and an empty matrix
    ~IKMatf();
    IKMatf(const IKMatf&) = delete;
    IKMatf& operator=(const IKMatf&) = delete;

    // 0 or 4. When neither dimension grows only the dimensions change (the row pointers keep their old
    // spacing, so rows 1 .. new rows keep their first columns); otherwise new zeroed storage.
    int Resize(int rows, int columns);
    void Free();   // heap blocks freed and the matrix empty; an inline matrix keeps its dimensions
    // N = JᵀJ (columns x columns) when there are fewer columns than rows, else JJᵀ (rows x rows).
    // 0 or N's resize error.
    int NormalMatrix(IKMatf& n) const;
    // Gauss-Jordan elimination with full pivoting: v becomes the solution of M·x = v and the matrix
    // its own inverse. 0; 5 when v's length is not the row count or the matrix is not square (or
    // larger than 499); 6 for a singular matrix (both then hold partial results).
    int Solve(IKVecf& v);

    float* operator[](int r) { return rows[r]; }
    const float* operator[](int r) const { return rows[r]; }
    int Rows() const { return rowCount; }
    int Columns() const { return columnCount; }
    bool OnHeap() const { return onHeap != 0; }

private:
    void SetRowPointers(float* block);

    float** rows = nullptr;
    int16_t rowCount = 0;
    int16_t columnCount = 0;
    uint8_t onHeap = 0;
    float* inlineRows[kInlineRows + 1];
    float inlineElements[kInlineElements];
};
