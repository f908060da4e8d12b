// Import contexts: settings a reader hangs on a map until the files they need have been found, and the
// byte buffers that carry raw file names from scene files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct TexMapRecord;

// A length and an owned copy of that many bytes (no terminator).
struct ByteBuffer {
    int32_t length = 0;
    uint8_t* bytes = nullptr;
};

// A new buffer holding a copy of the bytes; a negative length counts as 0. The array is made also for 0.
ByteBuffer* ByteBuffer_Make(const void* bytes, int32_t length);
void ByteBuffer_Free(ByteBuffer** buffer);   // nothing for null; clears the pointer
// True only when both exist, both arrays exist, the lengths match and every byte is equal.
bool ByteBuffer_Equals(const ByteBuffer* a, const ByteBuffer* b);
// Copies the bytes into out (at least length bytes) and returns the length; 0 for null.
int32_t ByteBuffer_CopyOut(const ByteBuffer* buffer, void* out);

enum class MapImportKind : int32_t { ImageSize = 1, Shader = 2, LightWave = 3 };

class MapImport {
public:
    explicit MapImport(MapImportKind kind) : kind(kind) {}
    virtual ~MapImport() = default;
    MapImport(const MapImport&) = delete;
    MapImport& operator=(const MapImport&) = delete;
    MapImportKind kind;
};

// The crop as fractions of the image height (top, bottom) and width (left, right).
class MapImportImageSize : public MapImport {
public:
    MapImportImageSize() : MapImport(MapImportKind::ImageSize) {}
    float top = 0, left = 0, right = 0, bottom = 0;
};

class MapImportShader : public MapImport {
public:
    MapImportShader() : MapImport(MapImportKind::Shader) {}
    int32_t value = 0;   // read from the project file, carried to the resolving step unchanged
};

inline constexpr std::size_t kLightWaveTextureBlockBytes = 132;

class MapImportLightWave : public MapImport {
public:
    explicit MapImportLightWave(int32_t lightWaveKind) : MapImport(MapImportKind::LightWave), lightWaveKind(lightWaveKind) {}
    ~MapImportLightWave() override;
    int32_t lightWaveKind;
    uint8_t* settings = nullptr;        // 132 bytes laid out by the scene importer; owned
    uint8_t* secondBlock = nullptr;     // owned, carried unchanged
    uint8_t* shortBlock = nullptr;      // 8 bytes, owned, carried unchanged
    ByteBuffer* imageName = nullptr;    // owned
    ByteBuffer* alphaName = nullptr;    // owned
};

// The crop chunk "crop": four big-endian doubles left, right, top, bottom, kept as floats.
void MapImport_SetCropFractions(MapImportImageSize& context, double left, double right, double top, double bottom);

// Applies an image-size context to the map for an image of the given size: bounds 0, 0, height, width,
// the crop from the fractions. Then deletes the context and clears importContext. False (the context
// stays) when the map holds no image-size context or the size is not positive.
bool MapImport_ResolveImageSize(TexMapRecord* map, int32_t width, int32_t height);
// Deletes whatever context the map holds.
void MapImport_Discard(TexMapRecord* map);
