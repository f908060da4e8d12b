// The render farm's job folders, shared by the animation program (which writes jobs) and the controller
// (which lists, renders, stitches and deletes them).
//
// Layout, with R the folder "Skeldar Jobs" in the program's own folder:
//   R/"Temp_"J/                    job J while it is being written
//   R/J S/"Skeldar_temp"           job information file ('SKJT'); S = 14-digit local time of the commit
//   R/J S/"Control Files"/"CameraTemp"NNNNNNN   control file of frame NNNNNNN ('OVDC')
//   R/J S/"Output"/"Frame"NNNNNNN                rendered frame ('OVDI')
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

class Jf_FormatErrorX : public Env_ExceptionX {
public:
    const char* name() const override { return "Jf_FormatErrorX"; }
};

inline constexpr uint32_t kJf_ControlFileType = 0x4F564443;   // 'OVDC'
inline constexpr uint32_t kJf_FrameFileType = 0x4F564449;     // 'OVDI'
inline constexpr uint32_t kJf_JobInfoFileType = 0x534B4A54;   // 'SKJT'
inline constexpr uint32_t kJf_JobCreator = 0x534B454C;        // 'SKEL'
inline constexpr size_t kJf_TimeStampLength = 14;

// One control file of a job: its frame number and whether the frame's output file is there.
struct Jf_FrameEntry {
    int32_t number = 0;
    bool finished = false;
};

// Counted start-up of the library: the file system, then the control-file and job-information types.
void Jf_Initialize();
void Jf_Terminate();

// Names.
std::string Jf_MakeControlFileName(int32_t frame);   // "CameraTemp" + "%07d"
std::string Jf_MakeFrameFileName(int32_t frame);     // "Frame" + "%07d"
// The name without an extension is 17 characters: "CameraTemp" and seven digits.
bool Jf_IsControlFileName(const std::string& name);
bool Jf_IsFrameFileName(const std::string& name);    // exactly "Frame" and seven digits
// At least 14 characters, the last 14 digits, and R/name/"Skeldar_temp" exists.
bool Jf_IsJobFolderName(const std::string& name);
// The value of the digits after "CameraTemp"; Jf_FormatErrorX for a name too short to hold them.
int32_t Jf_ParseFrameNumber(const std::string& controlFileName);
// All but the last 14 characters, and the last 14 (the whole name, and nothing, when shorter).
std::string Jf_GetJobDisplayName(const std::string& jobFolderName);
std::string Jf_GetJobTimeStamp(const std::string& jobFolderName);

// Paths.
void Jf_GetJobsRoot(FS_Path& path);
void Jf_GetJobFolder(const std::string& jobFolderName, FS_Path& path);
void Jf_GetControlFolder(const std::string& jobFolderName, FS_Path& path);
void Jf_GetOutputFolder(const std::string& jobFolderName, FS_Path& path);
void Jf_GetJobInfoPath(const std::string& jobFolderName, FS_Path& path);
void Jf_GetControlFilePath(const std::string& jobFolderName, int32_t frame, FS_Path& path);
void Jf_GetOutputFilePath(const std::string& jobFolderName, int32_t frame, FS_Path& path);
// The output named in the job's information file; without one, the display name in the job's "Output"
// folder. Always of type 'OVDI'. Jf_FormatErrorX for a damaged information file.
void Jf_GetFinalOutputPath(const std::string& jobFolderName, FS_Path& path);

// The job information file.
struct Jf_JobInfo {
    std::string jobName;
    uint32_t frameCount = 0;
    bool hasOutputPath = false;
    FS_Path outputPath;
};
void Jf_WriteJobInfo(Strm_Stream& stream, const Jf_JobInfo& info);
// Jf_FormatErrorX for a wrong magic, a version above 1, an empty name, more than 1000 path components or
// a file that ends early.
void Jf_ReadJobInfo(Strm_Stream& stream, Jf_JobInfo& info);

// Every committed job folder below the jobs root, sorted by name; none when the root is missing.
void Jf_ListJobs(std::vector<std::string>& jobs);
// One entry per control file of the job, in frame order. With verify, an output file counts only when it is a complete
// native image file. The finished count is stored when asked for. Missing folders give no entries.
void Jf_ListFrames(const std::string& jobFolderName, std::vector<Jf_FrameEntry>& frames, uint32_t* finished,
                   bool verify);
// Deletes the files of "Control Files", "Output" and the job folder, then the three folders; failures end
// the deletion quietly.
void Jf_DeleteJob(const std::string& jobFolderName);
// The frame file is a complete native image file: every record's header checks out and its data is there.
bool Jf_IsFrameFileComplete(const FS_Path& path);

// Writing a job: begun in R/"Temp_"J, made visible by one folder rename at commit, or removed at discard.
class JobSubmission {
public:
    // With an output path, a left-over information file of the same job name refuses the job
    // (FS_DuplicateFileX); the file-system exceptions of the folder work pass through.
    JobSubmission(const std::string& jobName, uint32_t frameCount, const FS_Path* outputPath = nullptr);
    ~JobSubmission();
    JobSubmission(const JobSubmission&) = delete;
    JobSubmission& operator=(const JobSubmission&) = delete;

    void GetControlFilePath(int32_t frame, FS_Path& path) const;
    void MarkComplete() { commit_ = true; }
    // The committed folder's name (empty until the destructor committed).
    const std::string& GetCommittedName() const { return committed_; }
    // Commits or discards now; the destructor then does nothing. Answers the committed folder name.
    std::string Finish();

private:
    std::string jobName_;
    bool commit_ = false;
    bool finished_ = false;
    std::string committed_;
};
