// The render farm's job folders.
#include "animator/render/jobfiles/JobFiles.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

constexpr char kJobsRootName[] = "Skeldar Jobs";
constexpr char kJobInfoName[] = "Skeldar_temp";
constexpr char kControlFolderName[] = "Control Files";
constexpr char kOutputFolderName[] = "Output";
constexpr char kMagic[8] = {'S', 'K', 'E', 'L', 'T', 'E', 'M', 'P'};
constexpr uint32_t kMaxPathComponents = 1000;

Env_InitCounter gJobFiles;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Text(const FWString& s) { return std::string(s.GetText(), s.GetLength()); }

void Append(FS_Path& path, const std::string& name) { path.AppendName(FWDynamicString(name.c_str(), uint32_t(name.size()))); }

std::string Numbered(const char* prefix, int32_t frame) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%07d", prefix, frame);
    return text;
}

void TempJobFolder(const std::string& jobName, FS_Path& path) {
    Jf_GetJobsRoot(path);
    Append(path, "Temp_" + jobName);
}

class ListFilesAction : public FS_FileAction {
public:
    explicit ListFilesAction(std::vector<FS_Path>& files) : files_(files) {}
    void operator()(const FS_Path& file) override { files_.push_back(file); }

private:
    std::vector<FS_Path>& files_;
};

class ListJobsAction : public FS_DirectoryAction {
public:
    explicit ListJobsAction(std::vector<std::string>& jobs) : jobs_(jobs) { jobs_.clear(); }
    void operator()(const FS_Path& folder) override {
        const std::string name = Text(folder.LastName());
        if (Jf_IsJobFolderName(name)) jobs_.push_back(name);
    }

private:
    std::vector<std::string>& jobs_;
};

class ListFramesAction : public FS_FileAction {
public:
    ListFramesAction(const std::string& job, std::vector<Jf_FrameEntry>& frames, uint32_t& finished, bool verify)
        : job_(job), frames_(frames), finished_(finished), verify_(verify) {
        frames_.clear();
        finished_ = 0;
    }
    void operator()(const FS_Path& file) override {
        const std::string name = Text(file.LastName());
        if (!Jf_IsControlFileName(name)) return;
        Jf_FrameEntry entry;
        entry.number = Jf_ParseFrameNumber(name);
        FS_Path output;
        Jf_GetOutputFilePath(job_, entry.number, output);
        if (FS_FileExists(output)) entry.finished = !verify_ || Jf_IsFrameFileComplete(output);
        if (entry.finished) ++finished_;
        frames_.push_back(entry);
    }

private:
    const std::string& job_;
    std::vector<Jf_FrameEntry>& frames_;
    uint32_t& finished_;
    bool verify_;
};

void CollectFiles(const FS_Path& folder, std::vector<FS_Path>& files) {
    ListFilesAction action(files);
    FS_ForEachFile(folder, action);
}

void RemoveFolderQuietly(const FS_Path& folder) {
    try {
        FS_DeleteDirectory(folder);
    } catch (const FS_Exception&) {
        // A folder that still holds files stays.
    }
}

}  // namespace

void Jf_Initialize() {
    if (!gJobFiles.Acquire()) return;
    try {
        FS_Initialize();
    } catch (...) {
        gJobFiles.Release();
        throw;
    }
    FS_RegisterFileType(kJf_ControlFileType, FWDynamicString("ccn"), 0x4F564152);   // creator 'OVAR'
    FS_RegisterFileType(kJf_JobInfoFileType, FWDynamicString("sjf"), kJf_JobCreator);
}

void Jf_Terminate() {
    if (gJobFiles.Release()) FS_Terminate();
}

std::string Jf_MakeControlFileName(int32_t frame) { return Numbered("CameraTemp", frame); }
std::string Jf_MakeFrameFileName(int32_t frame) { return Numbered("Frame", frame); }

bool Jf_IsControlFileName(const std::string& name) {
    std::string base = name.substr(0, name.rfind('.'));
    if (base.size() > 255) base.resize(255);
    if (base.size() != 17 || base.compare(0, 10, "CameraTemp") != 0) return false;
    for (size_t i = 10; i < 17; ++i)
        if (!IsDigit(base[i])) return false;
    return true;
}

bool Jf_IsFrameFileName(const std::string& name) {
    if (name.size() != 12 || name.compare(0, 5, "Frame") != 0) return false;
    for (size_t i = 5; i < 12; ++i)
        if (!IsDigit(name[i])) return false;
    return true;
}

bool Jf_IsJobFolderName(const std::string& name) {
    if (name.size() < kJf_TimeStampLength) return false;
    for (size_t i = name.size() - kJf_TimeStampLength; i < name.size(); ++i)
        if (!IsDigit(name[i])) return false;
    FS_Path info;
    Jf_GetJobInfoPath(name, info);
    return FS_FileExists(info);
}

int32_t Jf_ParseFrameNumber(const std::string& controlFileName) {
    if (controlFileName.size() < 11) throw Jf_FormatErrorX();
    int32_t number = 0;
    for (size_t i = 10; i < controlFileName.size() && i < 17 && IsDigit(controlFileName[i]); ++i)
        number = number * 10 + (controlFileName[i] - '0');
    return number;
}

std::string Jf_GetJobDisplayName(const std::string& jobFolderName) {
    if (jobFolderName.size() < kJf_TimeStampLength) return jobFolderName;
    return jobFolderName.substr(0, jobFolderName.size() - kJf_TimeStampLength);
}

std::string Jf_GetJobTimeStamp(const std::string& jobFolderName) {
    if (jobFolderName.size() < kJf_TimeStampLength) return std::string();
    return jobFolderName.substr(jobFolderName.size() - kJf_TimeStampLength);
}

void Jf_GetJobsRoot(FS_Path& path) {
    FS_GetFolderPath(kFS_ProgramFolder, path);
    path.AppendCName(kJobsRootName);
    path.SetFileType(0);
}

void Jf_GetJobFolder(const std::string& jobFolderName, FS_Path& path) {
    Jf_GetJobsRoot(path);
    Append(path, jobFolderName);
}

void Jf_GetControlFolder(const std::string& jobFolderName, FS_Path& path) {
    Jf_GetJobFolder(jobFolderName, path);
    path.AppendCName(kControlFolderName);
}

void Jf_GetOutputFolder(const std::string& jobFolderName, FS_Path& path) {
    Jf_GetJobFolder(jobFolderName, path);
    path.AppendCName(kOutputFolderName);
}

void Jf_GetJobInfoPath(const std::string& jobFolderName, FS_Path& path) {
    Jf_GetJobFolder(jobFolderName, path);
    path.AppendCName(kJobInfoName);
    path.SetFileType(kJf_JobInfoFileType);
}

void Jf_GetControlFilePath(const std::string& jobFolderName, int32_t frame, FS_Path& path) {
    Jf_GetControlFolder(jobFolderName, path);
    Append(path, Jf_MakeControlFileName(frame));
    path.SetFileType(kJf_ControlFileType);
}

void Jf_GetOutputFilePath(const std::string& jobFolderName, int32_t frame, FS_Path& path) {
    Jf_GetOutputFolder(jobFolderName, path);
    Append(path, Jf_MakeFrameFileName(frame));
    path.SetFileType(kJf_FrameFileType);
}

void Jf_GetFinalOutputPath(const std::string& jobFolderName, FS_Path& path) {
    FS_Path infoPath;
    Jf_GetJobInfoPath(jobFolderName, infoPath);
    Jf_JobInfo info;
    {
        Strm_FileStream stream(infoPath, kStrm_Read);
        Jf_ReadJobInfo(stream, info);
    }
    if (info.hasOutputPath) {
        path = info.outputPath;
    } else {
        Jf_GetOutputFolder(jobFolderName, path);
        Append(path, Jf_GetJobDisplayName(jobFolderName));
    }
    path.SetFileType(kJf_FrameFileType);
}

void Jf_WriteJobInfo(Strm_Stream& stream, const Jf_JobInfo& info) {
    stream.Write(kMagic, sizeof kMagic);
    Strm_WriteUInt32(stream, 1);
    Strm_WriteUInt16(stream, uint16_t(info.jobName.size()));
    stream.Write(info.jobName.data(), info.jobName.size());
    Strm_WriteUInt32(stream, info.frameCount);
    Strm_WriteUInt8(stream, info.hasOutputPath ? 1 : 0);
    if (!info.hasOutputPath) return;
    const uint32_t count = info.outputPath.GetNumNames();
    Strm_WriteUInt32(stream, count);
    for (uint32_t i = 0; i < count; ++i) {
        const FWString& name = info.outputPath.GetName(i);
        Strm_WriteUInt16(stream, uint16_t(name.GetLength()));
        stream.Write(name.GetText(), name.GetLength());
    }
}

void Jf_ReadJobInfo(Strm_Stream& stream, Jf_JobInfo& info) {
    try {
        char magic[8];
        stream.Read(magic, sizeof magic);
        if (std::string(magic, 8) != std::string(kMagic, 8)) throw Jf_FormatErrorX();
        if (Strm_ReadUInt32(stream) >= 2) throw Jf_FormatErrorX();
        const uint16_t length = Strm_ReadUInt16(stream);
        if (length == 0) throw Jf_FormatErrorX();
        info.jobName.assign(length, '\0');
        stream.Read(info.jobName.data(), length);
        info.frameCount = Strm_ReadUInt32(stream);
        info.hasOutputPath = Strm_ReadUInt8(stream) != 0;
        if (!info.hasOutputPath) return;
        info.outputPath.Clear();
        const uint32_t count = Strm_ReadUInt32(stream);
        if (count > kMaxPathComponents) throw Jf_FormatErrorX();
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t n = Strm_ReadUInt16(stream);
            std::string name(n, '\0');
            stream.Read(name.data(), n);
            Append(info.outputPath, name);
        }
    } catch (const FS_EndOfDataX&) {
        throw Jf_FormatErrorX();
    }
}

void Jf_ListJobs(std::vector<std::string>& jobs) {
    jobs.clear();
    FS_Path root;
    Jf_GetJobsRoot(root);
    if (!FS_DirectoryExists(root)) return;
    ListJobsAction action(jobs);
    FS_ForEachDirectory(root, action);
    std::sort(jobs.begin(), jobs.end());
}

void Jf_ListFrames(const std::string& jobFolderName, std::vector<Jf_FrameEntry>& frames, uint32_t* finished,
                   bool verify) {
    uint32_t count = 0;
    ListFramesAction action(jobFolderName, frames, count, verify);
    FS_Path folder;
    Jf_GetControlFolder(jobFolderName, folder);
    FS_ForEachFile(folder, action);
    // The listing of the platform the farm was made for comes sorted by name, which for these zero-padded
    // names is frame order; the stitcher and the scheduling rely on it.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Jf_FrameEntry& a, const Jf_FrameEntry& b) { return a.number < b.number; });
    if (finished != nullptr) *finished = count;
}

void Jf_DeleteJob(const std::string& jobFolderName) {
    FS_Path control, output, job;
    Jf_GetControlFolder(jobFolderName, control);
    Jf_GetOutputFolder(jobFolderName, output);
    Jf_GetJobFolder(jobFolderName, job);
    std::vector<FS_Path> files;
    CollectFiles(control, files);
    CollectFiles(output, files);
    CollectFiles(job, files);
    try {
        for (const FS_Path& file : files) FS_DeleteFile(file);
    } catch (const FS_Exception&) {
        // The first file that cannot go ends the deletion; its folder stays.
    }
    RemoveFolderQuietly(control);
    RemoveFolderQuietly(output);
    RemoveFolderQuietly(job);
}

bool Jf_IsFrameFileComplete(const FS_Path& path) {
    try {
        Strm_FileStream in(path, kStrm_Read);
        const uint16_t version = Strm_ReadUInt16(in);
        if (version < 1 || version > 5) return false;
        const int32_t records = int32_t(Strm_ReadUInt32(in));
        if (records < 0) return false;
        for (int32_t r = 0; r < records; ++r) {
            Strm_Skip(in, 4);
            int16_t frame[4];
            for (int16_t& v : frame) v = int16_t(Strm_ReadUInt16(in));   // top, left, bottom, right
            if (!(frame[1] < frame[3] && frame[0] < frame[2])) return false;
            const uint8_t depth = Strm_ReadUInt8(in);
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24) return false;
            if (Strm_ReadUInt8(in) > 1) return false;
            int16_t data[4];
            for (int16_t& v : data) v = int16_t(Strm_ReadUInt16(in));
            if (!(data[1] < data[3] && data[0] < data[2])) return false;
            if (data[0] < frame[0] || data[1] < frame[1] || data[2] > frame[2] || data[3] > frame[3]) return false;
            if (Strm_ReadUInt8(in) > 1) return false;
            const uint8_t packing = Strm_ReadUInt8(in);
            if (packing != 0 && !(packing == 8 && depth == 24)) return false;
            const int32_t dataSize = int32_t(Strm_ReadUInt32(in));
            if (dataSize < 0) return false;
            // The colour count and the background index are 16 bits each, as the native image engine writes
            // them: a reading of the count as 32 bits would take the index with it and run two bytes on.
            const int16_t paletteCount = int16_t(Strm_ReadUInt16(in));
            if (paletteCount < 0) return false;
            const int16_t index = int16_t(Strm_ReadUInt16(in));
            if (paletteCount > 0 && (index < 0 || index >= paletteCount)) return false;
            const uint64_t skip = 3ull * uint64_t(paletteCount) + uint64_t(dataSize);
            if (in.GetPosition() + skip > in.GetSize()) return false;
            Strm_Skip(in, skip);
        }
        return true;
    } catch (...) {
        return false;
    }
}

JobSubmission::JobSubmission(const std::string& jobName, uint32_t frameCount, const FS_Path* outputPath)
    : jobName_(jobName) {
    FS_Path folder;
    TempJobFolder(jobName, folder);
    FS_Path control = folder;
    control.AppendCName(kControlFolderName);
    FS_CreateDirectoryPath(control);
    FS_Path info = folder;
    info.AppendCName(kJobInfoName);
    info.SetFileType(kJf_JobInfoFileType);
    if (outputPath != nullptr) FS_CreateFile(info);
    Jf_JobInfo record;
    record.jobName = jobName;
    record.frameCount = frameCount;
    if (outputPath != nullptr) {
        record.hasOutputPath = true;
        record.outputPath = *outputPath;
    }
    Strm_FileStream stream(info, kStrm_Write);
    Jf_WriteJobInfo(stream, record);
}

JobSubmission::~JobSubmission() {
    try {
        Finish();
    } catch (...) {
        // A failure here would hide the one that ended the submission.
    }
}

void JobSubmission::GetControlFilePath(int32_t frame, FS_Path& path) const {
    TempJobFolder(jobName_, path);
    path.AppendCName(kControlFolderName);
    Append(path, Jf_MakeControlFileName(frame));
    path.SetFileType(kJf_ControlFileType);
}

std::string JobSubmission::Finish() {
    if (finished_) return committed_;
    finished_ = true;
    FS_Path temp;
    TempJobFolder(jobName_, temp);
    if (commit_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        const std::string name = jobName_ + stamp;
        FS_Path target;
        Jf_GetJobFolder(name, target);
        FS_MoveDirectory(temp, target);
        FS_Path output = target;
        output.AppendCName(kOutputFolderName);
        FS_CreateDirectoryPath(output);
        committed_ = name;
        return committed_;
    }
    if (!FS_DirectoryExists(temp)) return committed_;
    FS_Path control = temp, output = temp;
    control.AppendCName(kControlFolderName);
    output.AppendCName(kOutputFolderName);
    std::vector<FS_Path> files;
    CollectFiles(temp, files);
    CollectFiles(control, files);
    CollectFiles(output, files);
    for (const FS_Path& file : files) FS_DeleteFile(file);
    RemoveFolderQuietly(output);
    RemoveFolderQuietly(control);
    RemoveFolderQuietly(temp);
    return committed_;
}
