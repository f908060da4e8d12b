// The binary interface between a host (the animation program or the render engine) and the plug-in libraries it
// loads: the entry point and host callback, the header at the start of every record, the selectors the hosts send,
// and the records of the requests a plug-in sends back.
//
// Standard headers only: the render engine and the plug-ins include this file without linking any framework code.
//
// Records keep their field order and the widths of their number fields; addresses are native, so a record's size is
// whatever this layout gives on the machine (the exact size a host checks is the sizeof of the record here). Numbers
// are in the machine's native order: records never leave memory. Texts are counted strings (a length byte and at
// most 255 characters) in 256-byte fields unless a field says otherwise.
//
// Sections: codes and results; the call header; selector records; host request records (memory, identity, time,
// progress, names and objects, channels and keys, object creation, geometry).
#pragma once

#include <cstdint>

// --- Codes and results ------------------------------------------------------------------------------------------

// A four-character code, first character in the most significant byte: PlugCode("INIT") == 0x494E4954.
constexpr uint32_t PlugCode(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// A plug-in's entry ("main", "Main" or "MAIN") and a host callback: (code, record size in bytes, record) -> result.
// Only the low 16 bits of the result count.
using PlugEntryPoint = int32_t (*)(uint32_t selector, int32_t size, void* record);
using PlugHostCallback = int32_t (*)(uint32_t request, int32_t size, void* record);

// Results of the entry point and of every host request.
enum PlugError : int32_t {
    kPlugNoError = 0,
    kPlugOutOfMemory = 1,
    kPlugUnsupportedCommand = 2,
    kPlugBadParameters = 3,          // wrong record size or contents
    kPlugUserCanceled = 4,
    kPlugOutOfSequence = 5,
    kPlugMissingResource = 6,
    kPlugUnsupportedFeature = 8,
};

// Plug-in kinds and the creator codes that are also the resource type of their initial settings.
inline constexpr uint32_t kPlugKindFlare = PlugCode("OVpF");
inline constexpr uint32_t kPlugKindModel = PlugCode("OVpM");
inline constexpr uint32_t kPlugCreatorFlare = PlugCode("OVCF");
inline constexpr uint32_t kPlugCreatorModel = PlugCode("OVCM");
// What CREA answers: a plug-in compares it to know which program it runs in.
inline constexpr uint32_t kPlugHostAnimator = PlugCode("OVAM");
inline constexpr uint32_t kPlugHostRenderer = PlugCode("OVAR");

// --- The call header --------------------------------------------------------------------------------------------

// The header at the start of every record a host sends to a plug-in. A block with no data has a null pointer
// and length 0.
struct PluginInfoRec {
    void* controlData;               // block A: the settings kept for the element and saved with the project
    int32_t theControlDataSize;
    void* pluginData;                // block B: the plug-in's private working data
    int32_t thePluginDataSize;
    PlugHostCallback callback;       // where the plug-in sends its requests
    void* instance;                  // passed back unchanged as the first field of every request record
};
using PlugCallHeader = PluginInfoRec;

// --- Selector records -------------------------------------------------------------------------------------------

inline constexpr uint32_t kPlugSelectorCheck = PlugCode("CHEK");
inline constexpr uint32_t kPlugSelectorInit = PlugCode("INIT");
inline constexpr uint32_t kPlugSelectorFinish = PlugCode("FINI");
inline constexpr uint32_t kPlugSelectorInfo = PlugCode("INFO");
inline constexpr uint32_t kPlugSelectorDescribe = PlugCode("DESC");
inline constexpr uint32_t kPlugSelectorInterface = PlugCode("INTF");
inline constexpr uint32_t kPlugSelectorInitChannels = PlugCode("ICHN");
inline constexpr uint32_t kPlugSelectorFreeChannels = PlugCode("FCHN");
inline constexpr uint32_t kPlugSelectorUpdateChannels = PlugCode("UCHN");
inline constexpr uint32_t kPlugSelectorLoadChannels = PlugCode("LCHN");
inline constexpr uint32_t kPlugSelectorSetupFlare = PlugCode("SETF");
inline constexpr uint32_t kPlugSelectorGenerateFlare = PlugCode("GENF");
inline constexpr uint32_t kPlugSelectorSetupModel = PlugCode("SETM");
inline constexpr uint32_t kPlugSelectorGenerateModel = PlugCode("GENM");

// 'INIT', 'FINI' and 'INTF' send the header alone.
struct PlugHeaderRecord {
    PluginInfoRec header;
};

// 'CHEK': whether the plug-in takes a selector; it answers 0 when it does.
struct PluginCheckRec {
    PluginInfoRec header;
    uint32_t selector;
};

// 'INFO'. The host presets the type code to '????', the numbers to 0 and the texts to empty.
struct PluginInformationRec {
    PluginInfoRec header;
    uint32_t typeCode;
    int32_t version;
    uint8_t name[256];
    uint8_t secondText[256];
    uint8_t author[256];
    uint8_t description[256];
    int32_t flags;                   // bit 31: the host warns about projects that use the plug-in
};

// 'DESC': the plug-in's text for an error code it answered earlier; empty on entry.
struct PlugDescRecord {
    PluginInfoRec header;
    int32_t code;
    uint8_t text[256];
};

// 'ICHN': the plug-in defines its channels.
struct PluginInitializeChannelRec {
    PluginInfoRec header;
    int32_t firstFrame;              // always 0
    int32_t lastFrame;               // the project's frame count - 1
    double startTime;                // seconds
    double frameDuration;            // seconds; 0 when the frame rate is not positive
};

// 'UCHN'.
struct PluginUpdateChannelRec {
    PluginInfoRec header;
    uint8_t zero[16];
    double frameDuration;
};

// 'LCHN'.
struct PluginLoadChannelRec {
    PluginInfoRec header;
    uint8_t zero[16];
    double frameDuration;
    int32_t zeroWord;
    int32_t reserved;
};

// 'SETM' to a model plug-in: the frame's transforms and the plug-in group's (4 x 4, row by row).
struct PlugSetmRecord {
    PluginInfoRec header;
    int32_t frameNumber;
    int32_t reserved;
    double frameTime;
    double frameDuration;
    double viewMatrix[16];
    double viewRotation[16];         // upper-left 3 x 3 of the view matrix, no translation, last element 1
    double blurViewMatrix[16];
    double transform[16];
    double normalMatrix[16];         // transpose of the upper-left 3 x 3 of the inverse transform
    double blurTransform[16];
};

// 'GENM' to a model plug-in.
struct PlugGenmRecord {
    PluginInfoRec header;
    uint32_t childrenDone;
    uint32_t flags;                  // 0xF0000000
};

// 'SETF' to a flare plug-in: the frame, the camera and the light the flare belongs to.
struct PlugSetfRecord {
    PluginInfoRec header;
    int32_t frameNumber;
    int32_t reserved;
    double frameTime;
    double frameDuration;
    int32_t frameRect[6];            // top, left, bottom, right, width, height
    double viewScale;                // unscaled
    double viewScaleTimesPixelRatio;
    double centreX, centreY;         // pixels from the image's top left
    double motionScale;
    double viewMatrix[16];
    double viewRotation[16];
    double blurViewMatrix[16];
    double recordPositions[6];
    double lightX, lightY, lightDistance;          // the light's position projected, and its distance
    double blurLightX, blurLightY, blurLightDistance;
    double direction[3], blurDirection[3];
    uint8_t colour[4];
    int32_t reserved2;
    double intensity;                // the flare's strength this frame, scaled by the visible part of a light with size
    double falloff;
    double radius;
    double screenRadius;
    double coneInner, coneOuter, coneExponent;
    double perspective;              // 1.0 for a perspective camera, else 0.0
    double projectionScale;          // per pixel
    double one;
    double pixelRatio;
    double centreXPerPixel, centreYPerPixel;
    double placement[16];
    double placementRotation[16];
    double blurPlacement[16];
};

// 'GENF' to a flare plug-in: the flare image to draw into (32-bit alpha, red, green, blue values).
struct PlugGenfRecord {
    PluginInfoRec header;
    uint32_t* image;
    int32_t rowBytes;
    int32_t rect[6];                 // top, left, bottom, right, width, height
    int16_t depth;                   // 32
    int16_t reserved;
    int32_t zero;
};

// --- Host request records ---------------------------------------------------------------------------------------
// Every record begins with the instance word of the header the plug-in was called with.

// 'RCHN', 'RSET', 'ORES', 'CRES': the instance alone.
struct HostInstanceRecord {
    void* instance;
};

// 'CHEK' (in: a request code; the host answers 0 when it knows it), 'CREA' (out: the host's creator code),
// 'SYNC' (reserved).
struct HostCodeRecord {
    void* instance;
    uint32_t code;
};

// 'FREE': the free memory the host reports.
struct HostSizeRecord {
    void* instance;
    int32_t bytes;
};

// 'MMAL', 'PMAL': in, null to allocate or the block to resize; out, the block. A negative size is refused.
struct HostAllocateRecord {
    void* instance;
    int32_t size;
    void* block;
};

// 'MFRE', 'PFRE': in, the block; out, null.
struct HostFreeRecord {
    void* instance;
    void* block;
};

// 'ALOC': resizes the header's two blocks; a block whose size is unchanged is left alone and its pointer is not
// written.
struct HostDataBlocksRecord {
    void* instance;
    void* blockA;                    // out: the control data
    int32_t sizeA;
    void* blockB;                    // out: the plug-in data
    int32_t sizeB;
};

// 'VERS'.
struct HostVersionRec {
    void* instance;
    int32_t major, minor, third, fourth;
    uint8_t text[32];                // counted string of at most 31 characters
    uint32_t region;
};

// 'TINF': the project's time settings.
struct HostTimeInfoRec {
    void* instance;
    int32_t reserved;
    double startTime;                // seconds
    double currentTime;
    double framesPerSecond;
    int32_t fields;                  // 1 when the project renders fields
    int32_t frameCount;
    int32_t framesSkipped;           // between rendered frames
    int32_t firstFrame;              // of the render range, 0-based
    int32_t lastFrame;
    int32_t reserved2;
};

// 'STAT', kept by the plug-in for the whole job.
struct HostStatusRec {
    void* instance;
    float fraction;                  // 0.0 to 1.0 (the animation program does not read it)
    uint8_t text1[256];              // the step's detail
    uint8_t text2[256];              // the step's title
    int32_t firstValue;
    int32_t lastValue;
    int32_t currentValue;
    int32_t started;                 // the host word: 0 asks for a new step; the host sets it
};

// 'GNAM', 'SNAM': an element's name by serial id (0: the instance's owner).
struct HostNameRec {
    void* instance;
    int32_t elementId;
    uint8_t name[256];
};

// 'UOBJ': the scene's full elements, counted from 1 (-1 asks for their number, 0 for the owner).
struct HostObjectInfoRec {
    void* instance;
    int32_t index;
    int32_t elementId;               // out
    uint32_t typeCode;               // out
    uint8_t name[256];               // out
    int32_t sceneIndex;              // in/out
    int32_t parentId;                // out: 0 for none
};

// Channel value type codes.
inline constexpr uint32_t kPlugValueBool = PlugCode("BOOL");
inline constexpr uint32_t kPlugValueSInt = PlugCode("SINT");
inline constexpr uint32_t kPlugValueUInt = PlugCode("UINT");
inline constexpr uint32_t kPlugValueReal = PlugCode("REAL");
inline constexpr uint32_t kPlugValueUReal = PlugCode("UREL");
inline constexpr uint32_t kPlugValueCoord = PlugCode("CORD");
inline constexpr uint32_t kPlugValueARGB = PlugCode("ARGB");   // four uint16: alpha, red, green, blue

// 'ACHN' and 'PCHN': define a channel.
struct HostAddChannelRec {
    void* instance;
    void* owner;                     // kept as the new channel's owner record
    uint32_t valueType;
    uint8_t name[256];
    const void* defaultValue;        // or null
    uint8_t reserved[8];
    int32_t afterId;                 // 0: after the current folder's last descendant
    int32_t channelId;               // out
};
struct HostPlaceChannelRec {
    void* instance;
    void* owner;
    uint32_t valueType;
    uint8_t name[256];
    const void* defaultValue;
    uint8_t reserved[8];
    int32_t afterId;
    int32_t parentId;                // 0 or not found: the current folder
    int32_t channelId;               // out
};

// 'DCHN'.
struct HostChannelIdRec {
    void* instance;
    int32_t channelId;
    int32_t reserved;
};

// 'GCHN', 'SCHN': a channel's current value.
struct HostChannelValueRec {
    void* instance;
    int32_t channelId;               // the handle 'ACHN' gave
    void* owner;                     // out ('GCHN'); model plug-ins pass their own number for the channel here
    uint32_t valueType;
    int32_t reserved;
    void* value;
};

// 'SCHK': set the values or times of keys.
struct HostSetKeysRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    uint32_t valueType;
    void* value;
    int32_t mode;                    // 1, 2, 3, 10, 11
    uint32_t component;
    int32_t keyIndex;                // -2 selected keys, 0 every key, n key n
};

// 'GCHK': a key's value or time.
struct HostGetKeyRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    uint32_t valueType;              // out
    void* value;                     // out
    int32_t mode;                    // 10 key value, 11 key time
    int32_t keyIndex;
};

// 'ACHK': add a key at a time.
struct HostAddKeyRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    uint32_t valueType;
    void* value;
    double time;                     // seconds
};

// 'DCHK' (a key index: -2 selected keys, 0 every key, n key n) and 'DCHF' (a 0-based frame index).
struct HostDeleteKeysRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    int32_t index;
};

// 'GCHF' (a 1-based frame number, value out) and 'ACHF' (a 0-based frame index, value in).
struct HostFrameValueRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    uint32_t valueType;
    void* value;
    int32_t frame;
};

// 'GCHI': a channel's description.
struct HostChannelInfoRec {
    void* instance;
    int32_t elementId;
    int32_t channelId;
    int32_t reserved;
    uint32_t valueType;              // out
    int32_t filter;                  // out: 1-7, else 0
    int32_t velocity;                // out: 1 when the velocity curve is on
    int32_t keyCount;                // out
    int32_t zero;                    // out
    uint8_t reserved2[8];
};

// 'AOBJ': add a camera, light, effector, smoke volume or material (3-vectors are x, y, z).
struct HostAddObjectRec {
    void* instance;
    int32_t elementId;               // out: 0 when none was made
    int32_t parentId;
    int32_t placeAfterId;
    uint32_t typeCode;
    uint32_t linkSwitches;
    int32_t linkType;
    uint8_t name[256];
    int32_t reserved;
    double vector[3];                // rotation of a camera or light, size of an effector
    int32_t rotationOrder;
    int32_t reserved2;
    double position[3];
    double rotation[3];              // degrees
    double scale[3];
    double second[3];
    double angles[3];
    int32_t linkBlockType;
    uint32_t linkBlockSwitches;
    double linkVectors[7][3];
    int32_t reserved3;
};

// Geometry requests (model plug-ins). A group is named by the host's own handle for it: the render engine's group
// record, or the serial id the animation program gives (held in the same pointer-wide field).

// 'CFIG': pre-size the vertex arrays.
struct HostConfigureRec {
    void* instance;
    int32_t vertexCount;
    uint8_t colours;                 // 1: colours will be added
    uint8_t unused;
    uint8_t textures;                // 1: texture coordinates will be added
    uint8_t unused2;
};

// 'GETC': the camera's projection.
struct HostCameraRecord {
    void* instance;
    int32_t perspective;
    int32_t sampleRect[6];           // top, left, bottom, right, width, height
    float grid, projectionScale, pixelRatio, centreX, centreY;
};

// 'GETG'.
struct HostGetGroupRecord {
    void* instance;
    uint32_t number;                 // 0: the plug-in's own group
    void* group;                     // out
    uint32_t flags;                  // out: bits 31 colour, 30 normal, 29 texture, 28 blur position
    uint32_t vertexCount, facetCount;
    double transform[16], normalMatrix[16], blurTransform[16];
};

// 'CPYG' (12 bytes in a 32-bit build: the first three fields) and 'ADDG'.
struct HostCopyGroupRecord {
    void* instance;
    void* source;                    // null: the plug-in's group
    uint32_t vertexDataWord;
};
struct HostNewGroupRecord {
    void* instance;
    void* source;
    uint32_t vertexDataWord;
    void* group;                     // out
};

// 'DUPG'.
struct HostDuplicateRecord {
    void* instance;
    void* source;
    void* group;                     // out
    double transform[16];
    double blurTransform[16];
};

// 'DELG'.
struct HostGroupRecord {
    void* instance;
    void* group;
};

// 'GETD', 'SETD' (render engine only).
struct HostUserWordsRecord {
    void* instance;
    void* group;
    uint64_t word1;                  // may address a block of the engine's memory
    uint64_t word2;
    uint64_t blockSize;              // out ('GETD'): size of the block word 1 addresses, 0 for none
};

// 'GETV'.
struct HostGetVertexRecord {
    void* instance;
    void* group;
    uint32_t number;                 // from 1
    uint8_t colour[4];
    double normal[3], position[3], blurPosition[3], texture[3];
};

// 'ADDV'.
struct HostAddVertexRecord {
    void* instance;
    double position[3];
    uint8_t colour[4];
    double normal[3];
    double blurPosition[3];
    double texture[3];
    int32_t vertexNumber;            // out: the new vertex's number, from 1
};

// 'AARV': add an array of vertices.
struct HostAddVertexArrayRec {
    void* instance;
    int32_t count;
    const double* positions;         // 3 doubles each
    const uint8_t* colours;          // alpha, red, green, blue each, or null
    const double* normals;           // or null
    int32_t unused;
    const double* textures;          // or null
    int32_t firstVertex;             // out
};

// 'GARV': read an array of vertices.
struct HostGetVertexArrayRec {
    void* instance;
    void* group;
    int32_t firstVertex;             // from 1
    int32_t count;                   // in: wanted; out: copied
    uint8_t* colours;                // or null
    double* normals;                 // or null
    double* positions;
    double* positionsAgain;          // or null
    double* textures;                // or null
};

// 'GETF'.
struct HostGetFacetRecord {
    void* instance;
    void* group;
    uint32_t number;                 // from 1
    uint32_t colour;
    int16_t vertexCount;
    int16_t reserved;
    int32_t vertices[4];
};

// 'ADDF'.
struct HostAddFacetRecord {
    void* instance;
    uint8_t colour[4];
    int16_t vertexCount;             // 1 to 4
    int16_t reserved;
    int32_t vertices[4];             // numbers from 1; 0 ends the list early; for 1 or 2 corners [2], [3] hold widths
};

// 'GINF', 'GBLR', 'GATR', 'TATR', 'BATR', 'TMAP', 'BMAP', 'RMAP': a record of the group's, by pointer.
struct HostGroupRecordRequest {
    void* instance;
    void* group;
    void* record;                    // out
};
