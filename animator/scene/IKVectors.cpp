// Small dense float vectors and matrices of the IK solvers, and the IK diagnostics hook.
#include "animator/scene/IKVectors.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- Diagnostics ----

namespace {

bool gMessagesOn = false;
IKMessageSink gSink = nullptr;

constexpr int kMessageBytes = 260;
constexpr int kMaxLength = 32767;   // lengths are 16-bit

}  // namespace

void IK_SetMessagesOn(bool on) { gMessagesOn = on; }
void IK_SetMessageSink(IKMessageSink sink) { gSink = sink; }

void IK_Message(int level, const char* format, ...) {
    if (!gMessagesOn || level == 0) return;
    char text[kMessageBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (gSink) gSink(level, text);
    else std::fprintf(stderr, "IK %d: %s\n", level, text);
}

// ---- IKVecf ----

IKVecf::IKVecf() : data(inlineStorage) { std::memset(inlineStorage, 0, sizeof inlineStorage); }

IKVecf::IKVecf(int length) : IKVecf() {
    if (Resize(length) != kIKOk) IK_Message(3, "allocation failure in IKVecf::IKVecf()");
}

IKVecf::~IKVecf() { Free(); }

int IKVecf::Resize(int length) {
    if (length < 0 || length > kMaxLength) return kIKNoMemory;
    if (length <= n) {
        n = int16_t(length);
        return kIKOk;
    }
    if (onHeap) std::free(data);
    onHeap = 0;
    data = inlineStorage;
    n = 0;
    if (length <= kInlineElements) {
        std::memset(inlineStorage, 0, sizeof inlineStorage);
    } else {
        float* block = static_cast<float*>(std::calloc(size_t(length) + 1, sizeof(float)));
        if (!block) return kIKNoMemory;
        data = block;
        onHeap = 1;
    }
    n = int16_t(length);
    return kIKOk;
}

void IKVecf::Free() {
    if (!onHeap) return;
    std::free(data);
    data = inlineStorage;
    onHeap = 0;
    n = 0;
}

void IKVecf::Set(int first, int count, const float* source) {
    if (first < 1 || count < 0 || first + count > n + 1) {
        IK_Message(12, "IKVecf::set(): array bounds error.\r");
        return;
    }
    for (int i = 0; i < count; ++i) data[first + i] = source[i];
}

float IKVecf::DotRaw(const float* p) const {
    float sum = 0;
    for (int i = 1; i <= n; ++i) sum += data[i] * p[i];
    return sum;
}

float IKVecf::DotColumn(const IKMatf& m, int c) const {
    if (n != m.Rows()) IK_Message(5, "IKVecf::dot(m,c)\r");
    float sum = 0;
    const int common = n < m.Rows() ? n : m.Rows();
    for (int i = 1; i <= common; ++i) sum += data[i] * m[i][c];
    return sum;
}

// ---- IKMatf ----

IKMatf::IKMatf() {
    std::memset(inlineElements, 0, sizeof inlineElements);
    SetRowPointers(inlineElements);
}

IKMatf::IKMatf(int rowsWanted, int columnsWanted) : IKMatf() {
    if (Resize(rowsWanted, columnsWanted) != kIKOk) IK_Message(3, "allocation failure in IKMatf::IKMatf()");
}

IKMatf::~IKMatf() { Free(); }

void IKMatf::SetRowPointers(float* block) {
    rows = inlineRows;
    rows[0] = block;
    for (int r = 1; r <= rowCount; ++r) rows[r] = block + (r - 1) * columnCount;
}

int IKMatf::Resize(int newRows, int newColumns) {
    if (newRows < 0 || newColumns < 0 || newRows > kMaxLength || newColumns > kMaxLength) return kIKNoMemory;
    if (newRows <= rowCount && newColumns <= columnCount) {
        rowCount = int16_t(newRows);
        columnCount = int16_t(newColumns);
        return kIKOk;
    }
    Free();
    const size_t elements = size_t(newRows) * size_t(newColumns) + 1;
    if (newRows <= kInlineRows && elements <= size_t(kInlineElements)) {
        rowCount = int16_t(newRows);
        columnCount = int16_t(newColumns);
        std::memset(inlineElements, 0, sizeof inlineElements);
        SetRowPointers(inlineElements);
        return kIKOk;
    }
    float** table = static_cast<float**>(std::calloc(size_t(newRows) + 1, sizeof(float*)));
    if (!table) return kIKNoMemory;
    float* block = static_cast<float*>(std::calloc(elements, sizeof(float)));
    if (!block) {
        std::free(table);
        return kIKNoMemory;
    }
    rowCount = int16_t(newRows);
    columnCount = int16_t(newColumns);
    rows = table;
    rows[0] = block;
    for (int r = 1; r <= rowCount; ++r) rows[r] = block + (r - 1) * columnCount;
    onHeap = 1;
    return kIKOk;
}

void IKMatf::Free() {
    if (!onHeap) return;
    std::free(rows[0]);
    std::free(rows);
    onHeap = 0;
    rowCount = 0;
    columnCount = 0;
    SetRowPointers(inlineElements);
}

int IKMatf::NormalMatrix(IKMatf& out) const {
    const IKMatf& m = *this;
    if (columnCount < rowCount) {
        if (int error = out.Resize(columnCount, columnCount)) return error;
        for (int i = 1; i <= columnCount; ++i) {
            for (int j = 1; j <= i; ++j) {
                float sum = 0;
                for (int k = 1; k <= rowCount; ++k) sum += m[k][i] * m[k][j];
                out[i][j] = out[j][i] = sum;
            }
        }
    } else {
        if (int error = out.Resize(rowCount, rowCount)) return error;
        for (int i = 1; i <= rowCount; ++i) {
            for (int j = 1; j <= i; ++j) {
                float sum = 0;
                for (int k = 1; k <= columnCount; ++k) sum += m[i][k] * m[j][k];
                out[i][j] = out[j][i] = sum;
            }
        }
    }
    return kIKOk;
}

int IKMatf::Solve(IKVecf& b) {
    constexpr int kMaxSteps = 499;
    const int n = rowCount;
    if (b.Length() != n || columnCount != n || n > kMaxSteps) return kIKSizeMismatch;
    int indxc[kMaxSteps + 1], indxr[kMaxSteps + 1], ipiv[kMaxSteps + 1];
    IKMatf& a = *this;
    for (int j = 1; j <= n; ++j) ipiv[j] = 0;
    for (int i = 1; i <= n; ++i) {
        float big = 0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return kIKSingular;
                }
            }
        }
        if (irow == 0) return kIKSingular;   // only not-a-number elements were left
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
            std::swap(b[irow], b[icol]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0f) return kIKSingular;
        const float pivinv = 1.0f / a[icol][icol];
        a[icol][icol] = 1.0f;
        for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
        b[icol] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const float dum = a[ll][icol];
            a[ll][icol] = 0.0f;
            for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
            b[ll] -= b[icol] * dum;
        }
    }
    for (int l = n; l >= 1; --l) {
        if (indxr[l] != indxc[l]) {
            for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
        }
    }
    return kIKOk;
}
