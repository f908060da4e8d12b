// The project's time base (seconds against frames and fields), the playback walk over frame
// positions, per-frame time tables of a frame range, and the request record of channel evaluation.
#pragma once
#include <cstdint>

// ---- Time base -------------------------------------------------------------------------------------
// The project's single time state, one per program. Frame 1 lies at the start time. Recorded whole by
// the time-settings undo record.
struct TimeSettings {
    double startTime;       // seconds of frame 1
    double endTime;         // seconds of the last frame
    double frameRate;       // frames per second
    double playbackRate;    // the second frame rate the project keeps beside its frame rate
    int32_t totalFrames;    // the frame count: Time_ToFrame(end time)
    int32_t rangeStart;     // range start frame
    int32_t rangeEnd;       // range end frame
    int32_t currentFrame;
    double currentTime;
    int32_t keyPosition;    // the current key number: the position in time mode 1
    int32_t layoutCount;    // set by the layout window
    int32_t frameStep;      // n when every n-th frame is played
    int16_t displayUnit;    // stored and restored only
    int16_t selectionMode;  // frame-range mode: 1 all frames, 2 the range, 3 the current frame
    int16_t stepMode;       // frame-step mode: 1 render and preview step by the frame step
    uint8_t reverse;        // play backwards
    uint8_t fields;         // frame numbers count interlaced fields
    uint8_t secondField;    // the fields flag of the second frame rate
    double snapWindow;      // the half-frame tolerance: 1 / (2 x rate), 0.1 when the rate is 0
    int16_t positionMode;   // the time mode: 1 key steps, 2 free time, 3 and 4 frame steps
    int16_t ratePreset;     // preset number - 1 (presets 2-6 name fixed rates, 1 any other)
    uint8_t rangeSwapped;   // the last range edit had to swap start and end
};
// The name the playback and frame-time code grew up with.
using TimeBase = TimeSettings;

enum SelectionMode : int16_t { kSelectAllFrames = 1, kSelectRange = 2, kSelectCurrentFrame = 3 };

// The process-wide time base. Main thread only.
TimeBase& Time_Base();
inline TimeSettings& Time_Settings() { return Time_Base(); }
// 0 to 9.9666666666 s at 30 frames per second: 300 frames, all other fields as a new project has them.
void Time_InitDefaults();

// Conversions. Rounding is round-half-up, flooring is floor, both clamped to the int32 range.
int32_t Time_ToFrame(double t);
int32_t Time_ToFrameFloor(double t);
double Time_FromFrame(int32_t frame);              // the start time when the project has under 2 frames
double Time_SnapToFrame(double t);
int32_t Time_FrameCountFromEnd();
double Time_GetFrameDuration();                    // 0 when the rate is not positive
int32_t Time_FrameIndex(int32_t frame);            // zero-based; fields mode counts pairs of fields
int32_t Time_SubframeIndex(int32_t frame, int32_t subframes);
int32_t Time_FieldStart(int32_t frame);            // the first field of the frame that holds this field
bool Time_IsFramesMode();
// mode 1: key position and time 0; 2: current frame and time; 3, 4: current frame and its nominal
// time; other modes leave the outputs. Null outputs are skipped.
void Time_GetPosition(int16_t mode, int32_t* frame, double* time);

// ---- Playback walk ---------------------------------------------------------------------------------
// A playback position: the frame (or field) number with the times the frame loops use.
struct PlaybackPosition {
    int32_t frame;
    double time;        // Time_FromFrame(frame)
    int32_t index;      // Time_FrameIndex(frame)
    double frameTime;   // time of the whole frame (the first field's frame in fields mode)
};

struct PlaybackRange {
    PlaybackPosition position;   // where playback starts
    int32_t first;
    int32_t last;
    double frameDuration;
    int32_t count;               // positions played
};

void Time_FramePosition(PlaybackPosition* p);            // fills the times of p->frame
PlaybackRange Time_PlaybackRange();                      // by the selection mode
PlaybackRange Time_CurrentFrameRange();                  // as for the current-frame selection
void Time_FirstPosition(PlaybackPosition* p);            // start of playback in its direction
void Time_LastPosition(PlaybackPosition* p);             // where stepping backwards wraps to
void Time_NextPosition(PlaybackPosition* p);
void Time_PrevPosition(PlaybackPosition* p);
void Time_AdvanceBy(PlaybackPosition* p, int32_t n);
void Time_RetreatBy(PlaybackPosition* p, int32_t n);
void Time_StepWrap(int16_t direction, int32_t lo, int32_t hi, PlaybackPosition* p);
void Time_StepWrapBy(int16_t direction, int32_t lo, int32_t hi, int32_t n, PlaybackPosition* p);
void Time_StepOne(PlaybackPosition* p);
void Time_NextFrame(PlaybackPosition* p);                // frame only, times left
void Time_PrevFrame(PlaybackPosition* p);
void Time_GoTo(PlaybackPosition* p);
void Time_AlignToStep(PlaybackPosition* p);
bool Time_IsOffCurrent(int32_t frame);
bool Time_IsOutsideRange(int32_t frame);
bool Time_IsSinglePosition();

// ---- Frame-time records ----------------------------------------------------------------------------
// Times of every frame, or of every sample of every frame, of a frame range.
struct FrameTimeRecord {
    double frameDuration;
    double endTime;          // (last - first) * duration + start
    double startTime;        // time of frame number 1
    int32_t lastFrame;       // -1 when empty; sub-frame numbers once a table with sub-frames is built
    int32_t firstFrame;      // -1 when empty
    int32_t subframeCount;   // samples after each frame's first (0 or 1: none)
    float subframeFraction;  // part of a frame duration that the sub-frames spread over
    int32_t entryCount;      // 0 not built, 1 the inline time, >= 2 the table
    double inlineTime;       // the single time when entryCount is 1
    double* table;           // entryCount doubles when entryCount >= 2, owned by the record
};

// Thrown when a frame-time table cannot be built; code 1 is the only code.
class TimingException {
public:
    explicit TimingException(int32_t code) : code(code) {}
    virtual ~TimingException() = default;
    int32_t code;
};

void FrameTime_Init(FrameTimeRecord* record);
// First and last are raised to at least 1. Throws TimingException(1) when the table cannot be had
// (also when its entry count would not fit in 32 bits); the record then keeps that count and no table.
// Building does not free an earlier table: FrameTime_Free first.
void FrameTime_Build(FrameTimeRecord* record, double start, double duration, int32_t first, int32_t last);
void FrameTime_BuildSub(FrameTimeRecord* record, double start, double duration, int32_t first, int32_t last,
                        int32_t subframes, float fraction);
void FrameTime_Fill(FrameTimeRecord* record);
void FrameTime_Free(FrameTimeRecord* record);
bool FrameTime_IsMissing(const FrameTimeRecord* record);
// Frames past either end read the end entries; count 0 reads 0.
double FrameTime_Lookup(const FrameTimeRecord* record, int32_t frame);

// The project's frame-time record: frames 1..total of the time base at its frame duration, built on
// first use. Whoever changes the time base's frames, start or rate calls the invalidate so that the
// next use rebuilds it. Main thread only.
const FrameTimeRecord& Time_ProjectFrameTimes();
void Time_InvalidateProjectFrameTimes();

// ---- Evaluation requests ---------------------------------------------------------------------------
enum EvalMode : int32_t {
    kEvalCurrentKey = 0,
    kEvalKeyIndex = 1,
    kEvalFrame = 2,
    kEvalTime = 3,
    kEvalTimeAlt = 4,
    kEvalCachedCurrent = 5,
    kEvalCachedPrevious = 6,
    kEvalZero = 7,
};

enum EvalFlagBit : int32_t {
    kEvalFlagChannelLayer = 0,   // set for modes above 1 by the channel layer
    kEvalFlagPeek = 1,           // the channel's cached values are not updated
    kEvalFlagFramePair = 2,      // frame A/B and time A/B are valid
};

struct EvalRequest {
    int32_t mode;
    int32_t flags;
    int32_t optionA;     // byte value for the element evaluation
    int32_t optionB;
    int32_t frameA;
    int32_t frameB;
    double timeA;
    double timeB;
    double time;
    double frameDuration;   // 0 = none
    int32_t frame;          // frame number, or the key index for mode 1
};

void Chan_InitEvalRequest(EvalRequest* request, int32_t mode, int32_t flags, int32_t frame, double time,
                          double frameDuration);
void EvalRequest_SetOptions(EvalRequest* request, int32_t a, int32_t b);
void EvalRequest_SetFramePair(EvalRequest* request, int32_t frameA, int32_t frameB, double timeA, double timeB);
int32_t EvalRequest_GetFrame(const EvalRequest* request);
