// Control files for the engine tests.
#include "renderengine/tests/ControlFileBuilder.h"

namespace enginetest {

ControlFileBuilder::ControlFileBuilder(const std::filesystem::path& folder, uint32_t options,
                                       const std::vector<uint32_t>& movieSettings)
    : section_(std::make_unique<RenderCtlSection>((folder / "section.tmp").string())) {
    ctl::CtlWrite_Header(out_, options);
    if ((options & ctl::kOptionMovieSettings) != 0)
        for (uint32_t word : movieSettings) out_.PutU32(word);
    if ((options & ctl::kOptionRayDepth) != 0) out_.PutU32(10);
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordCommandsOffset, uint32_t(out_.Position()));
}

ControlFileBuilder& ControlFileBuilder::Code(uint32_t code) {
    CtlWrite_FourCC(out_, code);
    return *this;
}

ControlFileBuilder& ControlFileBuilder::Word(uint32_t value) {
    out_.PutU32(value);
    return *this;
}

ControlFileBuilder& ControlFileBuilder::Double(double value) {
    out_.PutF64(value);
    return *this;
}

ControlFileBuilder& ControlFileBuilder::Ref(const std::filesystem::path& path, uint32_t flags) {
    CtlWrite_FileRef(out_, table_, path.string(), flags);
    return *this;
}

ControlFileBuilder& ControlFileBuilder::Init(uint32_t frames, const std::filesystem::path& workFolder,
                                             const std::filesystem::path& output, uint32_t reserve) {
    Code(ctl::kInit).Word(0).Word(frames).Word(0).Word(frames).Word(1).Double(1.0 / 30.0);
    CtlWrite_FolderRef(out_, table_, workFolder.string());
    return Ref(output, ctl::kEntryMainOutput).Word(reserve);
}

std::vector<uint8_t> ControlFileBuilder::Finish() {
    out_.SeekToEnd();
    uint64_t tableOffset = out_.Position();
    table_.Write(out_);
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableSize, uint32_t(out_.Position() - tableOffset));
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableOffset, uint32_t(tableOffset));
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordBlockCSize, 0);
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordBlockCOffset, uint32_t(out_.Position()));
    uint64_t sectionOffset = section_->Flush(out_);
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionSize, uint32_t(section_->RunningSize()));
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionOffset, uint32_t(sectionOffset));
    out_.SeekToEnd();
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordIndexSize, 0);
    ctl::CtlPatch_HeaderWord(out_, ctl::kWordIndexOffset, uint32_t(out_.Position()));
    return out_.Bytes();
}

void PatchWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

}  // namespace enginetest
