// Control files for the engine tests, made with the project's own file-table and record-section builders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/render/ControlFileFormat.h"
#include "animator/render/FileTable.h"
#include "animator/render/RenderCtlSection.h"

namespace enginetest {

class ControlFileBuilder {
public:
    // Header with the options the animation program always sets (and a ray depth word of 10). With the movie
    // settings option the ten settings words follow the header.
    explicit ControlFileBuilder(const std::filesystem::path& folder,
                                uint32_t options = ctl::kOptionQuickTimeMaps | ctl::kOptionBit25 | ctl::kOptionRayDepth,
                                const std::vector<uint32_t>& movieSettings = {});
    ControlFileBuilder& Code(uint32_t code);
    ControlFileBuilder& Word(uint32_t value);
    ControlFileBuilder& Double(double value);
    ControlFileBuilder& Ref(const std::filesystem::path& path, uint32_t flags = 0);
    // INIT with frame count frames from frame 0, the work folder and output file as given, and a memory reserve.
    ControlFileBuilder& Init(uint32_t frames, const std::filesystem::path& workFolder,
                             const std::filesystem::path& output, uint32_t reserve = 0);
    // Writes the table, block C, the record section and the frame index, patches the header, answers the bytes.
    std::vector<uint8_t> Finish();

private:
    ctl::CtlStream out_;
    FileTable table_;
    std::unique_ptr<RenderCtlSection> section_;
};

// Sets a big-endian word at a byte offset.
void PatchWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value);
uint32_t WordAt(const std::vector<uint8_t>& bytes, std::size_t at);

}  // namespace enginetest
