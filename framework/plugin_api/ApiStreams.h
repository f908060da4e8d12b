// Small routines beside the plug-in interface that many file readers and writers share: the numbered
// exception, the stored form of a file reference, four raw bytes, the same-file test and counted strings.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWException.h"
#include "framework/util/FWString.h"

#include <cstdint>

// An exception that carries an error number; its message is "an error (<number>) occurred", kept in the
// object's own buffer so that copies stay valid after the original is gone.
class OV_Exception : public FWException {
public:
    explicit OV_Exception(int32_t errorNumber, bool flag = false);
    OV_Exception(const OV_Exception& other);
    OV_Exception& operator=(const OV_Exception& other);
    ~OV_Exception() override = default;

    int32_t GetErrorNumber() const { return errorNumber; }
    bool GetFlag() const { return reported; }

private:
    char buffer[40];
    int32_t errorNumber;
};

// Limits of a stored file reference that a reader accepts; a longer one is damaged data.
inline constexpr uint32_t kApiMaxPathNames = 1024;
inline constexpr uint32_t kApiMaxPathNameBytes = 4096;

// Stored form of a path, big-endian: uint32 file-type code, uint32 count n, then n times (uint32 length L,
// L bytes of the name, no terminator).
void Api_WritePath(Strm_Stream& stream, const FS_Path& path);
// Empties the path first. A count or a length above the limits, or more than the bytes left in the stream
// can hold, is refused (FS_EndOfDataX) before anything is allocated; the names read so far stay in the path.
void Api_ReadPath(Strm_Stream& stream, FS_Path& path);

// Four bytes in the order they lie in memory.
void Api_WriteFourCC(Strm_Stream& stream, const uint8_t* bytes);
void Api_ReadFourCC(Strm_Stream& stream, uint8_t* bytes);

// True when both name existing files of the same size with the same modification date and time.
bool Api_IsSameFile(const FS_Path& a, const FS_Path& b);

// Counted strings: a length byte, then that many characters; the buffer holds capacity + 1 bytes.
void Api_CountedToString(const uint8_t* counted, FWString& string);
void Api_StringToCounted255(const FWString& string, uint8_t* buffer);
void Api_StringToCounted63(const FWString& string, uint8_t* buffer);
void Api_StringToCounted31(const FWString& string, uint8_t* buffer);
void Api_StringToCounted15(const FWString& string, uint8_t* buffer);
