// The commands' post-passes and movie work: frame blur and glow, 256-colour conversion, VR movies,
// movie assembly, and the QFX output device.
#pragma once

#include <cstdint>

struct EngineFile;

inline constexpr uint32_t kMblrCode = 0x4D424C52;  // 'MBLR'
inline constexpr uint32_t kCvtiCode = 0x43565449;  // 'CVTI'
inline constexpr uint32_t kQvrwCode = 0x51565257;  // 'QVRW'
inline constexpr uint32_t kQtutCode = 0x51545554;  // 'QTUT'

// Five signed words and five floats of the QTOB command.
struct ObjectMovieParameters {
    int32_t words[5];
    float values[5];
};

void MBLR_BlurFrames(EngineFile* source, EngineFile* output, uint32_t radius);
void MBLR_GlowFrames(EngineFile* glow, EngineFile* base, EngineFile* output, float radius, float strength);
void CVTI_ConvertTo256Colors(EngineFile* file);

// --- Vector motion blur ------------------------------------------------------------------------------------------
// The whole-frame motion store: rows 0 .. height of width + 1 records (pixel, motion x, motion y as floats in
// sample units), made by the frame set-up when motion blur is on; null rows otherwise.
struct MotionStore {
    uint8_t** rows;
    int32_t width, height;     // the frame's W and H
    int32_t factor;            // samples per pixel along each axis
    uint32_t stepLimit;        // the camera's streak step limit; 0: none
};
extern MotionStore gMotionStore;

struct EngineRect;
// Copies a band's pixels into the store (instead of writing the band).
void MBLR_StoreBand(void* const* rows, const EngineRect* band, bool hasImage);
// The four passes after the last band; the store's rows then hold the frame's packed pixels.
void MBLR_RunMotionBlur();
void MBLR_ComputeMotion();
void MBLR_ExpandStore();
void MBLR_DrawMotionBlur();
void MBLR_ConvertMotionBlur();
void MBLR_ConvertRow(uint8_t* row, int32_t count);

// --- Frame blur and glow, in their steps ----------------------------------------------------------------------------
// Reads and checks a native image file's header and first image header; a width, height or depth of 0 on
// entry is taken from the file, otherwise the file must agree. "MBLR" internal errors 2 to 24.
bool MBLR_ReadImageFileHeader(EngineFile* file, int32_t* count, int32_t* width, int32_t* height, int32_t* depth);
// Trapezoid weight of frame i of n with ramp radius r.
uint32_t MBLR_FrameWeight(uint32_t i, uint32_t n, uint32_t r);
void MBLR_BlendFrames(EngineFile* file, uint32_t** rows, int32_t width, int32_t height, int32_t n, int32_t depth,
                      uint32_t radius);
void MBLR_ReadRow16(EngineFile* file, uint32_t* row, int32_t width);
void MBLR_BlendRow16(EngineFile* file, uint32_t* row, int32_t width, uint32_t newWeight, uint32_t oldWeight);
void MBLR_BlendRow32(EngineFile* file, uint32_t* row, int32_t width, uint32_t newWeight, uint32_t oldWeight);
// The Gaussian kernel of 2k + 1 bytes (job memory, centre 255); answers k. The kernel reaches at most reach
// pixels from its centre: a frame never has pixels farther apart than its larger side, so a larger radius
// widens the curve but not the kernel.
inline constexpr int32_t kGlowLargestReach = 32767;
int32_t MBLR_MakeGlowKernel(double radius, uint8_t** kernel, int32_t reach = kGlowLargestReach);
// The blurred glow of output row y, left in the window's top row; scratch holds the vertical pass.
void MBLR_GlowRow(uint32_t** window, uint32_t* scratch, const uint8_t* kernel, int32_t k, int32_t width,
                  int32_t height, int32_t y, float strength);

// --- 256-colour conversion, in its steps ----------------------------------------------------------------------------
struct CvtiContext;
void CVTI_BuildDitherTable(CvtiContext* context);
void CVTI_AddColor(CvtiContext* context, const uint8_t rgb[3], int32_t count);
void CVTI_CountColors(CvtiContext* context);
void CVTI_CountFrame(CvtiContext* context);
void CVTI_CountFrameDithered(CvtiContext* context);
void CVTI_ChooseExactColors(CvtiContext* context);
void CVTI_FindThreshold(CvtiContext* context);
void CVTI_ChoosePopularBuckets(CvtiContext* context);
void CVTI_MapBucketsToNearest(CvtiContext* context);
int32_t CVTI_PaletteIndex(const CvtiContext* context, const uint8_t rgb[3]);
void CVTI_WriteConvertedFile(CvtiContext* context);
void CVTI_WritePictFile(CvtiContext* context);
void CVTI_WriteNativeFrame(CvtiContext* context, float time);
void QVRW_MakePanorama(EngineFile* source, EngineFile* output);
void QVRW_MakeObjectMovie(EngineFile* movie, const ObjectMovieParameters& parameters);
// The slots may be replaced or closed; the caller disposes of what they hold afterwards.
void QTUT_AddSoundAndFlatten(EngineFile** sound, EngineFile** movie, uint32_t interleave);

// The QFX device: created with its settings record; false when there is no device or it refuses them.
bool Qfx_CreateDevice(const unsigned char* settings, uint32_t bytes);
// True when creation failed because no device is installed (not because the device refused the settings).
bool Qfx_DeviceMissing();
void Qfx_Finish();
void Qfx_Abort();

// --- Panoramas ------------------------------------------------------------------------------------------------------
// Where stored pixels of one image come from: native image pixels of any depth (1, 2, 4 and 8 through the
// palette, 16-bit x-5-5-5, 24-bit, 32-bit optionally composited over the background colour). The bit state runs
// on from pixel to pixel and from row to row until the caller clears it.
struct PixelSource {
    uint8_t composite;         // lay 32-bit pixels that are not fully opaque over background
    int16_t depth;             // bits per stored pixel: 1, 2, 4, 8, 16, 24 or 32
    uint16_t bitBuffer;        // the unread rest of the last byte, for depths below 8 (always below 256)
    int16_t bitsLeft;          // 0: the next fetch reads a byte
    uint32_t palette[256];     // engine pixels; alpha kept as stored
    uint32_t background;
};
// The four views side by side: 4w x h pixels.
struct PanoramaStrip {
    int32_t viewWidth, height;
    uint32_t* pixels;
};
// The panorama, rotated: rows viewing directions, each of rowPixels heights on the cylinder.
struct Panorama {
    int32_t rows, rowPixels;
    uint32_t* pixels;
};
struct ImageHeader;

// Reads the next stored pixel into destination as an engine pixel; every depth other than 1, 2, 4, 8, 16, 24
// and 32 leaves destination as it was.
void QVRW_FetchPixel(EngineFile* file, PixelSource* source, uint32_t* destination);
bool QVRW_ReadViewHeader(EngineFile* file, ImageHeader* header, PixelSource* source);
void QVRW_ReadFrameIntoStrip(EngineFile* file, PixelSource* source, PanoramaStrip* strip, int32_t view);
void QVRW_WarpToCylinder(const PanoramaStrip* strip, Panorama* panorama);
// Writes the image header of a one-image 24-bit native file whose colour table holds colour alone; answers
// the position of the data-length field (0 after an abort, when nothing is written).
int64_t QVRW_PutImageHeader(EngineFile* file, int32_t width, int32_t height, uint32_t colour);
void QVRW_WritePanoramaImage(const Panorama* panorama, EngineFile* output);
void QVRW_WritePanoramaPict(const Panorama* panorama, EngineFile* output);
// The panorama movie: the panorama compressed as 24 tiles into a temporary movie, which then becomes the
// output's image track beside the scene track describing the panorama.
void QVRW_WritePanoramaMovie(const Panorama* panorama, EngineFile* output);
// Pan, tilt and zoom are 16.16 degrees; a zoom of 0 asks for the default field of view.
void QVRW_BuildVrMovie(EngineFile* temporary, EngineFile* output, int32_t windowWidth, int32_t windowHeight,
                       int32_t pan, int32_t tilt, int32_t zoom);
// Pixels per panorama row for views h high (limited to 4092 for movies and PICT); panorama rows for w wide.
int32_t QVRW_PanoramaRowPixels(int32_t viewHeight, bool limited);
int32_t QVRW_PanoramaRows(int32_t viewWidth);

// --- Object movies ----------------------------------------------------------------------------------------------
// The initial pan and tilt (16.16 degrees) of the view holding the poster time; false when the grid or the
// frame duration is empty.
bool QVRW_InitialView(const ObjectMovieParameters& parameters, uint32_t posterTime, uint32_t frameDuration,
                      int32_t* pan, int32_t* tilt);
// The 48-byte navigation record, big-endian.
void QVRW_BuildNavigationRecord(const ObjectMovieParameters& parameters, uint32_t frameDuration, int32_t pan,
                                int32_t tilt, uint8_t record[48]);
