// The framework's one string interface, with fixed inline storage (FWStr<N>) and heap storage (FWDynamicString).
#pragma once

#include <cstdint>

class FWString {
public:
    virtual ~FWString() = default;

    // Makes the length n and writes the 0 at text[n]. Characters between the old and new
    // length are not cleared. A fixed string clamps n (taken as unsigned) to its capacity.
    virtual void SetLength(uint32_t n) = 0;

    const char* GetText() const { return text; }
    char* GetBuffer() { return text; }
    uint32_t GetLength() const { return length; }
    bool IsEmpty() const { return length == 0; }
    char operator[](uint32_t i) const { return text[i]; }

    void Assign(const char* bytes, uint32_t count);
    FWString& AssignString(const FWString& other);
    FWString& AssignCString(const char* s);        // s must not be null
    void Set(const char* s);                       // null leaves the string unchanged
    void CopyTo(FWString& destination) const;

    // Appends as many bytes as fit after the old length.
    void Append(const char* bytes, uint32_t count);
    FWString& AppendString(const FWString& other);
    FWString& AppendCString(const char* s);        // s must not be null
    FWString& AppendChar(char c);
    // The forms without a result; a null text appends nothing.
    void operator+=(const FWString& other) { AppendString(other); }
    void operator+=(const char* s) { if (s) AppendCString(s); }
    void operator+=(char c) { AppendChar(c); }

    bool IsEqual(const FWString& other) const;
    bool IsEqualCString(const char* s) const;
    bool IsNotEqual(const FWString& other) const { return !IsEqual(other); }
    bool IsNotEqualCString(const char* s) const { return !IsEqualCString(s); }
    // Bytes compare as signed 8-bit values, so characters 128-255 sort before ASCII.
    bool IsLess(const FWString& other) const;
    bool IsLessCString(const char* s) const;

    void Erase(uint32_t first, uint32_t last);                          // removes [first, last)
    void Replace(const FWString* other, uint32_t first, uint32_t last); // null: nothing happens
    void GetSubstring(uint32_t first, uint32_t last, FWString& destination) const; // [first, last]

    void SetInteger(int32_t value);
    void SetIntegerPadded(int32_t value, int32_t width);
    // "%*.*f", then trailing zeros removed down to one digit after the point.
    void SetReal(double value, int16_t width, int16_t precision);
    void SetDuration(int32_t ticks);   // 60 ticks a second: "1 hr, 2 min, 5 sec"
    void SetByteSize(int32_t bytes);   // "1 byte", "%d bytes", "%0.1f KB", "%0.1f MB"

    int32_t ToLong() const;            // as atol reads it
    double ToDouble() const;           // as atof reads it; "", "." and "-" give 0

protected:
    FWString() = default;
    FWString(const FWString&) = delete;
    FWString& operator=(const FWString&) = delete;

    char* text = nullptr;
    uint32_t length = 0;
};

template <uint32_t N>
class FWStr final : public FWString {
public:
    FWStr() { text = storage; storage[0] = 0; }
    FWStr(const char* s) : FWStr() { Set(s); }
    FWStr(const FWString& other) : FWStr() { AssignString(other); }
    FWStr(const FWStr& other) : FWStr() { CopyFrom(other); }
    FWStr& operator=(const FWStr& other) { if (this != &other) CopyFrom(other); return *this; }
    FWStr& operator=(const FWString& other) { AssignString(other); return *this; }
    FWStr& operator=(const char* s) { Set(s); return *this; }

    static constexpr uint32_t kCapacity = N;

    void SetLength(uint32_t n) override {
        if (n > N) n = N;
        length = n;
        storage[n] = 0;
    }

private:
    void CopyFrom(const FWStr& other) {
        for (uint32_t i = 0; i <= N; ++i) storage[i] = other.storage[i];
        length = other.length;
    }
    char storage[N + 1];
};

class FWDynamicString : public FWString {
public:
    FWDynamicString();
    FWDynamicString(const FWString& other);
    FWDynamicString(const FWDynamicString& other);
    FWDynamicString(const char* s);                    // null gives the empty string
    FWDynamicString(const char* bytes, uint32_t count);
    FWDynamicString(FWDynamicString&& other) noexcept;
    FWDynamicString& operator=(const FWDynamicString& other);
    FWDynamicString& operator=(const FWString& other);
    FWDynamicString& operator=(FWDynamicString&& other) noexcept;
    FWDynamicString& operator=(const char* s);
    ~FWDynamicString() override;

    void SetLength(uint32_t n) override;

    // Block size for a length: length + 1 rounded up to 32 (32 when length + 1 wraps).
    static uint32_t CapacityFor(uint32_t length);
    uint32_t GetCapacity() const { return CapacityFor(length); }
};
