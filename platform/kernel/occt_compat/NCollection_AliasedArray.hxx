// Debian's Open CASCADE 7.6.3 development package leaves out this header although Poly_ArrayOfNodes.hxx (and
// through it BRep_Builder.hxx) includes it. This stand-in is written from what those headers use; its data
// members are laid out as the shipped libraries expect (data pointer, element size, count, ownership flag).
// It is only on the include path when the system lacks the header (see ../CMakeLists.txt).
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>

#include <algorithm>
#include <cstring>

// An array of elements whose size in bytes (the stride) is chosen at run time; indices start at 0.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
public:
    DEFINE_STANDARD_ALLOC

    explicit NCollection_AliasedArray(Standard_Integer theStride) : myStride(theStride) {
        if (theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray: stride must be positive");
    }
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myStride(theStride), mySize(theLength) {
        if (theStride <= 0 || theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray: bad size");
        allocate();
    }
    NCollection_AliasedArray(const NCollection_AliasedArray& o) : myStride(o.myStride), mySize(o.mySize) {
        if (mySize > 0) {
            allocate();
            std::memcpy(myData, o.myData, SizeBytes());
        }
    }
    NCollection_AliasedArray(NCollection_AliasedArray&& o) noexcept
        : myData(o.myData), myStride(o.myStride), mySize(o.mySize), myDeletable(o.myDeletable) {
        o.myDeletable = false;
    }
    // Wraps caller-owned memory without copying it.
    template <typename T>
    NCollection_AliasedArray(const T& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride((Standard_Integer)sizeof(T)), mySize(theLength) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray: length must be positive");
    }
    ~NCollection_AliasedArray() { release(); }

    Standard_Integer Stride() const { return myStride; }
    Standard_Integer Size() const { return mySize; }
    Standard_Integer Length() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Lower() const { return 0; }
    Standard_Integer Upper() const { return mySize - 1; }
    Standard_Boolean IsDeletable() const { return myDeletable; }
    Standard_Boolean IsAllocated() const { return myDeletable; }
    Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

    NCollection_AliasedArray& Assign(const NCollection_AliasedArray& o) {
        if (&o == this) return *this;
        if (myStride != o.myStride || mySize != o.mySize)
            throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign: sizes differ");
        if (myData) std::memcpy(myData, o.myData, SizeBytes());
        return *this;
    }
    NCollection_AliasedArray& Move(NCollection_AliasedArray& o) {
        if (&o == this) return *this;
        release();
        myData = o.myData;
        myStride = o.myStride;
        mySize = o.mySize;
        myDeletable = o.myDeletable;
        o.myDeletable = false;
        return *this;
    }
    NCollection_AliasedArray& operator=(const NCollection_AliasedArray& o) { return Assign(o); }
    NCollection_AliasedArray& operator=(NCollection_AliasedArray&& o) { return Move(o); }

    void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize: length must be positive");
        if (theLength == mySize) return;
        Standard_Byte* old = myData;
        const bool owned = myDeletable;
        const Standard_Integer oldSize = mySize;
        mySize = theLength;
        allocate();
        if (theToCopyData && old) std::memcpy(myData, old, size_t(std::min(oldSize, theLength)) * size_t(myStride));
        if (owned) Standard::FreeAligned(old);
    }

    const Standard_Byte* value(Standard_Integer i) const {
        Standard_OutOfRange_Raise_if(i < 0 || i >= mySize, "NCollection_AliasedArray: index out of range");
        return myData + size_t(myStride) * size_t(i);
    }
    Standard_Byte* changeValue(Standard_Integer i) {
        Standard_OutOfRange_Raise_if(i < 0 || i >= mySize, "NCollection_AliasedArray: index out of range");
        return myData + size_t(myStride) * size_t(i);
    }
    template <typename T> void Init(const T& v) {
        for (Standard_Integer i = 0; i < mySize; ++i) ChangeValue<T>(i) = v;
    }
    template <typename T> const T& Value(Standard_Integer i) const {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(T), "NCollection_AliasedArray: wrong type");
        return *reinterpret_cast<const T*>(value(i));
    }
    template <typename T> void Value(Standard_Integer i, T& out) const { out = Value<T>(i); }
    template <typename T> T& ChangeValue(Standard_Integer i) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(T), "NCollection_AliasedArray: wrong type");
        return *reinterpret_cast<T*>(changeValue(i));
    }
    template <typename T> const T& Value2(Standard_Integer i) const {
        Standard_TypeMismatch_Raise_if(size_t(myStride) < sizeof(T), "NCollection_AliasedArray: wrong type");
        return *reinterpret_cast<const T*>(value(i));
    }
    template <typename T> void Value2(Standard_Integer i, T& out) const { out = Value2<T>(i); }
    template <typename T> T& ChangeValue2(Standard_Integer i) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) < sizeof(T), "NCollection_AliasedArray: wrong type");
        return *reinterpret_cast<T*>(changeValue(i));
    }
    template <typename T> const T& First() const { return Value<T>(0); }
    template <typename T> T& ChangeFirst() { return ChangeValue<T>(0); }
    template <typename T> const T& Last() const { return Value<T>(mySize - 1); }
    template <typename T> T& ChangeLast() { return ChangeValue<T>(mySize - 1); }

private:
    void allocate() {
        myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
        if (!myData) throw Standard_OutOfMemory("NCollection_AliasedArray: allocation failed");
        myDeletable = true;
    }
    void release() {
        if (myDeletable) Standard::FreeAligned(myData);
        myDeletable = false;
    }

protected:
    Standard_Byte* myData = nullptr;
    Standard_Integer myStride = 0;
    Standard_Integer mySize = 0;
    Standard_Boolean myDeletable = false;
};

#endif
