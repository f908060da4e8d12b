// Movies written by ffmpeg once per test program: colour, grey, two video tracks, sound, and files that are
// not movies. The media layer's tests and the framework's movie utilities read the same set.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class MediaMovies : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "media_test_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        auto run = [](const std::string& arguments) {
            std::string command = "ffmpeg -nostdin -v error -y " + arguments;
            return std::system(command.c_str()) == 0;
        };
        made = run("-f lavfi -i testsrc=size=320x240:rate=10:duration=1 -c:v mpeg4 " + Path("color.mov")) &&
               run("-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -pix_fmt gray -c:v rawvideo " +
                   Path("grey.mov")) &&
               run("-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -f lavfi -i testsrc=size=176x144:rate=10:duration=1 "
                   "-map 0 -map 1 -c:v rawvideo -pix_fmt:v:0 gray -pix_fmt:v:1 rgb555be " + Path("two.mov")) &&
               run("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac "
                   "-shortest " + Path("sound.mp4")) &&
               run("-f lavfi -i sine=duration=1 " + Path("tone.wav")) &&
               run("-f lavfi -i testsrc=size=32x32 -frames:v 1 " + Path("still.png"));
        std::ofstream(Path("letter.txt")) << "not a movie";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
    void SetUp() override { ASSERT_TRUE(made) << "ffmpeg could not write the test movies"; }

    static std::string Path(const char* name) { return folder + "/" + name; }
    static inline std::string folder;
    static inline bool made = false;
};
