// Job folders: names, the information file, listing jobs and frames, the final output path, submission
// and deletion, in a program folder of the test's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/render/jobfiles/JobFiles.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/tarvik/Strm_MemoryStream.h"

namespace fs = std::filesystem;

namespace {

class JobFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Jf_Initialize();
        // The application's file-type table names native images ".img".
        FS_RegisterFileType(kJf_FrameFileType, FWDynamicString("img"), 0x4F56414D);
        char pattern[] = "/tmp/jobfiles-XXXXXX";
        root_ = mkdtemp(pattern);
        FS_GetFolderPath(kFS_ProgramFolder, previous_);
        FS_Path program;
        FS_SetFromNativePath(program, root_.c_str());
        FS_RegisterFolder(kFS_ProgramFolder, program);
    }
    void TearDown() override {
        FS_RegisterFolder(kFS_ProgramFolder, previous_);
        fs::remove_all(root_);
        Jf_Terminate();
    }
    fs::path Jobs() const { return fs::path(root_) / "Skeldar Jobs"; }
    // A committed job written by hand: control files for the frames, output files for the finished ones.
    void MakeJob(const std::string& folder, const std::vector<int>& frames, const std::vector<int>& finished) {
        fs::create_directories(Jobs() / folder / "Control Files");
        fs::create_directories(Jobs() / folder / "Output");
        std::ofstream(Jobs() / folder / "Skeldar_temp.sjf") << "SKELTEMP";
        for (int f : frames) std::ofstream(Jobs() / folder / "Control Files" / (Jf_MakeControlFileName(f) + ".ccn")) << "x";
        for (int f : finished) std::ofstream(Jobs() / folder / "Output" / (Jf_MakeFrameFileName(f) + ".img")) << "x";
    }

    std::string root_;
    FS_Path previous_;
};

std::string Native(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

TEST(JobNames, ControlFrameAndFolderNamesFollowTheirPatterns) {
    EXPECT_TRUE(Jf_IsControlFileName("CameraTemp0000042.ccn"));
    EXPECT_TRUE(Jf_IsControlFileName("CameraTemp0000042"));
    EXPECT_FALSE(Jf_IsControlFileName("CameraTemp000042"));
    EXPECT_FALSE(Jf_IsControlFileName("CameraTmp00000042"));
    EXPECT_TRUE(Jf_IsFrameFileName("Frame0000042"));
    EXPECT_FALSE(Jf_IsFrameFileName("Frame0000042.img"));
    EXPECT_EQ(Jf_ParseFrameNumber("CameraTemp0000123.ccn"), 123);
    EXPECT_THROW(Jf_ParseFrameNumber("Camera"), Jf_FormatErrorX);
    EXPECT_EQ(Jf_GetJobDisplayName("Shot20240102030405"), "Shot");
    EXPECT_EQ(Jf_GetJobTimeStamp("Shot20240102030405"), "20240102030405");
}

TEST(JobInfo, RoundTripsAndRefusesDamagedFiles) {
    Jf_JobInfo info;
    info.jobName = "Shot";
    info.frameCount = 12;
    info.hasOutputPath = true;
    FS_SetFromNativePath(info.outputPath, "/renders/shot.img");
    Strm_MemoryStream stream;
    Jf_WriteJobInfo(stream, info);
    const std::vector<uint8_t> head = {'S', 'K', 'E', 'L', 'T', 'E', 'M', 'P', 0, 0, 0, 1, 0, 4, 'S', 'h', 'o', 't',
                                       0, 0, 0, 12, 1, 0, 0, 0, 3};
    ASSERT_GE(stream.GetSize(), head.size());
    std::vector<uint8_t> bytes(stream.GetSize());
    stream.SetPosition(0);
    stream.Read(bytes.data(), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

    stream.SetPosition(0);
    Jf_JobInfo back;
    Jf_ReadJobInfo(stream, back);
    EXPECT_EQ(back.jobName, "Shot");
    EXPECT_EQ(back.frameCount, 12u);
    EXPECT_EQ(Native(back.outputPath), "/renders/shot.img");

    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t cut;
    } cases[] = {{"wrong magic", 0, 'X', 0}, {"version 2", 11, 2, 0}, {"empty name", 13, 0, 0},
                 {"cut inside the path", 0, 'S', bytes.size() - 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        damaged[c.offset] = c.value;
        if (c.cut) damaged.resize(c.cut);
        Strm_MemoryStream in;
        in.Write(damaged.data(), damaged.size());
        in.SetPosition(0);
        Jf_JobInfo ignored;
        EXPECT_THROW(Jf_ReadJobInfo(in, ignored), Jf_FormatErrorX) << c.what;
    }
}

TEST_F(JobFilesTest, ListsCommittedJobsAndTheirFrames) {
    MakeJob("Shot20240102030405", {3, 1, 2}, {2});
    fs::create_directories(Jobs() / "Temp_Shot");
    fs::create_directories(Jobs() / "Bare20240102030405");   // no information file
    std::vector<std::string> jobs;
    Jf_ListJobs(jobs);
    EXPECT_EQ(jobs, std::vector<std::string>{"Shot20240102030405"});

    std::vector<Jf_FrameEntry> frames;
    uint32_t finished = 99;
    Jf_ListFrames("Shot20240102030405", frames, &finished, false);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(finished, 1u);
    for (const Jf_FrameEntry& f : frames) EXPECT_EQ(f.finished, f.number == 2) << f.number;
    // Verifying: the one-byte output file is no image, so nothing counts.
    Jf_ListFrames("Shot20240102030405", frames, &finished, true);
    EXPECT_EQ(finished, 0u);

    // A native image of one 2 by 1 record (time, frame and data rectangles, depth 24, colour kind, no
    // compression, 8 alpha bits, 8 data bytes, no colours) counts; the same cut inside its data does not.
    const std::vector<uint8_t> image = {0, 5, 0, 0, 0, 1,  0, 0, 0, 0,  0, 0, 0, 0, 0, 1, 0, 2,  24, 0,
                                        0, 0, 0, 0, 0, 1, 0, 2,  0, 8,  0, 0, 0, 8,  0, 0, 0, 0,
                                        1, 2, 3, 4, 5, 6, 7, 8};
    for (size_t cut : {image.size(), image.size() - 1}) {
        std::ofstream out(Jobs() / "Shot20240102030405" / "Output" / "Frame0000002.img", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(cut));
        out.close();
        Jf_ListFrames("Shot20240102030405", frames, &finished, true);
        EXPECT_EQ(finished, cut == image.size() ? 1u : 0u) << cut;
    }

    FS_Path control;
    Jf_GetControlFilePath("Shot20240102030405", 123, control);
    EXPECT_EQ(Native(control), root_ + "/Skeldar Jobs/Shot20240102030405/Control Files/CameraTemp0000123.ccn");
}

TEST_F(JobFilesTest, SubmissionCommitsOrDiscardsAndDeleteRemovesTheJob) {
    {
        JobSubmission discarded("Gone", 1);
        FS_Path path;
        discarded.GetControlFilePath(1, path);
        Strm_FileStream(path, kStrm_Write);
    }
    EXPECT_FALSE(fs::exists(Jobs() / "Temp_Gone"));

    std::string name;
    {
        JobSubmission job("Shot", 2);
        FS_Path path;
        job.GetControlFilePath(7, path);
        Strm_FileStream(path, kStrm_Write);
        job.MarkComplete();
        name = job.Finish();
    }
    ASSERT_EQ(name.size(), 4u + 14u);
    EXPECT_TRUE(fs::is_directory(Jobs() / name / "Output"));
    EXPECT_FALSE(fs::exists(Jobs() / "Temp_Shot"));
    FS_Path final;
    Jf_GetFinalOutputPath(name, final);
    EXPECT_EQ(Native(final), (Jobs() / name / "Output" / "Shot").string() + ".img");

    Jf_DeleteJob(name);
    EXPECT_FALSE(fs::exists(Jobs() / name));
}

}  // namespace
