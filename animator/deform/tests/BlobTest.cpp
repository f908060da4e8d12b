// Deformation blobs: the bytes written, the patch lists between frames, the walk with its conversion and
// its refusals of damaged blobs, and the differences between the blob way and the direct way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/tests/DeformTestSupport.h"

namespace {

const double kLow[3] = {0, 0, 0};
const double kHigh[3] = {10, 2, 2};

uint32_t BigAt(const std::vector<uint8_t>& b, std::size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

std::string RunPython(const std::string& script, const std::string& argument) {
    std::string command = "/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) +
                          "/animator/deform/tests/" + script + " " + argument + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST(DeformBlob, OneScaleDeformerIs1072BytesAndDecodes) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    one.settings().amount = 50.0;
    std::vector<uint8_t> blob = one.Blob();
    ASSERT_EQ(blob.size(), 1072u);
    const uint8_t header[16] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x04, 0x30, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 16), std::vector<uint8_t>(header, header + 16));

    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("deform_blob_" + std::to_string(::getpid()) + ".bin");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
    const std::string expected =
        "version=4 marker=0 size=1072\n"
        "OBCT 1048\n"
        "  HEAD 1032\n"
        "    HCLS 32 format=4 flags=0\n"
        "    REGN 976\n"
        "      RCLS 392 id=0 low=0,0,0 high=10,2,2\n"
        "      DFRM 560\n"
        "        DCLS 544 type=0 amount=50 axis=-1 enable=111\n"
        "        DPRC 0\n"
        "      RPRC 0\n"
        "    HPRC 0\n"
        "  OPRC 0\n";
    EXPECT_EQ(RunPython("blob_walker.py", file.string()), expected);
    fs::remove(file);
}

TEST(DeformBlob, AmountChangeGivesOneSixteenBytePatchThatRebuildsTheBlob) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    one.settings().amount = 50.0;
    DeformBlobBuffer reference, frame;
    Deform_ClearBlob(&reference), Deform_ClearBlob(&frame);
    ASSERT_TRUE(Deform_OpenBlob(&reference));
    Deform_WriteObject(&reference, one.deformation, nullptr);
    one.settings().amount = 60.0;
    ASSERT_TRUE(Deform_OpenBlob(&frame));
    Deform_WriteObject(&frame, one.deformation, nullptr);

    DeformPatchList list{};
    ASSERT_EQ(Deform_MakePatchList(&list, &reference, &frame), 1);
    int32_t size = 0;
    uint8_t* patches = Deform_GetPatchList(&list, &size);
    ASSERT_EQ(size, 16);
    std::vector<uint8_t> copy(reference.data, reference.data + reference.count);
    ASSERT_EQ(Deform_PatchBlob(copy.data(), copy.size(), patches, uint64_t(size)), 0);
    EXPECT_EQ(copy, std::vector<uint8_t>(frame.data, frame.data + frame.count));

    // The same blob again: an empty list.
    DeformPatchList none{};
    EXPECT_EQ(Deform_MakePatchList(&none, &frame, &frame), 0);
    EXPECT_EQ(none.data, nullptr);

    // A changed structure cannot be carried by a patch list: the caller writes the whole blob.
    DeformBlobBuffer grown;
    Deform_ClearBlob(&grown);
    ASSERT_TRUE(Deform_OpenBlob(&grown));
    Deform_WriteObject(&grown, one.deformation, nullptr);
    Deform_WriteObject(&grown, one.deformation, nullptr);
    DeformPatchList refused{};
    EXPECT_EQ(Deform_MakePatchList(&refused, &reference, &grown), -1);
    EXPECT_EQ(refused.size, 0);

    Deform_FreePatchList(&list);
    Deform_FreeBlobBytes(&reference), Deform_FreeBlobBytes(&frame), Deform_FreeBlobBytes(&grown);
}

TEST(DeformBlob, PatchRecordSizesFollowTheRunLength) {
    std::vector<uint8_t> a(64, 0), b(64, 0);
    for (int i = 8; i < 16; ++i) b[std::size_t(i)] = 1;   // a run of 8
    b[40] = 2;                                              // a run of 1
    DeformBlobBuffer ra{}, rb{};
    ra.data = a.data(), ra.count = 64, rb.data = b.data(), rb.count = 64;
    DeformPatchList list{};
    ASSERT_EQ(Deform_MakePatchList(&list, &ra, &rb), 1);
    EXPECT_EQ(list.size, 24 + 16);
    Deform_FreePatchList(&list);
}

// Patch lists from the control file are outside input: nothing outside the blob or the list is touched.
TEST(DeformBlob, PatchBlobRefusesRecordsOutsideTheBlobOrTheList) {
    auto record = [](uint32_t offset, uint32_t length, std::size_t padded) {
        std::vector<uint8_t> r(padded, 0xAB);
        for (int i = 0; i < 4; ++i) r[std::size_t(i)] = uint8_t(offset >> (24 - 8 * i)), r[std::size_t(4 + i)] = uint8_t(length >> (24 - 8 * i));
        return r;
    };
    struct Bad {
        const char* what;
        std::vector<uint8_t> list;
    };
    const Bad bad[] = {
        {"negative offset", record(0xFFFFFFF0u, 4, 16)},
        {"past the end", record(60, 8, 24)},
        {"length wraps", record(8, 0xFFFFFFFCu, 16)},
        {"zero length", record(0, 0, 16)},
        {"record longer than the list", record(0, 8, 20)},
        {"header cut short", std::vector<uint8_t>(6, 0)},
    };
    for (const Bad& b : bad) {
        std::vector<uint8_t> blob(64, 0);
        EXPECT_EQ(Deform_PatchBlob(blob.data(), blob.size(), b.list.data(), b.list.size()), 7) << b.what;
        EXPECT_EQ(blob, std::vector<uint8_t>(64, 0)) << b.what;
    }
}

TEST(DeformBlob, BendMapsTheBoxOntoAQuarterArc) {
    const double low[3] = {0, -1, -1}, high[3] = {10, 1, 1};
    OneDeformer one(kDeformBend, low, high);
    one.settings().axis = 0;   // bend along x toward y
    one.settings().enable[0] = 0, one.settings().enable[1] = 1, one.settings().enable[2] = 0;
    one.settings().amount = 90.0;
    AlignedBlob blob(one.Blob());
    const double cases[2][3] = {{10, 0, 0}, {15, 0, 0}};
    const double expected[2][3] = {{6.36620, 6.36620, 0}, {6.36620, 11.36620, 0}};
    for (int c = 0; c < 2; ++c) {
        double direct[3] = {cases[c][0], cases[c][1], cases[c][2]};
        double walked[3] = {cases[c][0], cases[c][1], cases[c][2]};
        ASSERT_EQ(Deform_ApplyDeformation(one.deformation, direct, nullptr), 0);
        ASSERT_EQ(Deform_ApplyToPoint(blob.data(), walked, nullptr, nullptr), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(direct[i], expected[c][i], 1e-5);
            EXPECT_NEAR(walked[i], expected[c][i], 1e-5);
        }
    }
}

TEST(DeformBlob, WalkingTwiceConvertsOnceAndGivesTheSamePoint) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    one.settings().amount = 50.0;
    AlignedBlob blob(one.Blob());
    double first[3] = {1, 2, 3}, second[3] = {1, 2, 3};
    ASSERT_EQ(Deform_ApplyToPoint(blob.data(), first, nullptr, nullptr), 0);
    EXPECT_EQ(blob.bytes()[4], 1);
    std::vector<uint8_t> converted(blob.bytes(), blob.bytes() + 1072);
    ASSERT_EQ(Deform_ApplyToPoint(blob.data(), second, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<uint8_t>(blob.bytes(), blob.bytes() + 1072), converted);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i], second[i]);
    EXPECT_EQ(first[0], 1.5);
}

TEST(DeformBlob, NormalAndJacobianFollowTheDeformation) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    one.settings().amount = 100.0;   // doubles every coordinate
    AlignedBlob blob(one.Blob());
    double p[3] = {1, 1, 1}, n[3] = {0, 0, 2}, j[9];
    ASSERT_EQ(Deform_ApplyToPoint(blob.data(), p, n, j), 0);
    EXPECT_NEAR(n[2], 2.0, 1e-12);   // the length is kept
    const double twice[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(j[i], twice[i], 1e-9) << i;
    double q[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
    ASSERT_EQ(Deform_ApplyToPoint(blob.data(), q, zero, nullptr), 0);
    EXPECT_EQ(zero[0], 0.0); EXPECT_EQ(zero[1], 0.0); EXPECT_EQ(zero[2], 0.0);
}

TEST(DeformBlob, BlobWayTestsEachRegionWithThePointAsItEnters) {
    // The first region moves x from 2 to 4 (Scale 100 on x only); the second region's box starts at x 3.
    Deform_InitRegistry();
    Deformation* d = Deform_New(nullptr);
    const double low1[3] = {0, -5, -5}, high1[3] = {2.5, 5, 5}, low2[3] = {3, -5, -5}, high2[3] = {6, 5, 5};
    DeformRegion* r1 = Deform_AppendRegion(d, low1, high1);
    DeformRegion* r2 = Deform_AppendRegion(d, low2, high2);
    DeformerEntry* scale = Deform_AppendEntry(d, r1, kDeformScale);
    scale->settings.amount = 100.0, scale->settings.enable[1] = scale->settings.enable[2] = 0;
    scale->settings.flags = 0x3F;
    DeformerEntry* lift = Deform_AppendEntry(d, r2, kDeformScale);
    lift->settings.amount = 100.0, lift->settings.enable[0] = lift->settings.enable[2] = 0;
    lift->settings.flags = 0x3F;
    DeformBlobBuffer buffer;
    Deform_ClearBlob(&buffer);
    Deform_OpenBlob(&buffer);
    Deform_WriteObject(&buffer, d, nullptr);
    AlignedBlob blob(std::vector<uint8_t>(buffer.data, buffer.data + buffer.count));
    Deform_FreeBlobBytes(&buffer);

    double direct[3] = {2, 1, 0}, walked[3] = {2, 1, 0};
    ASSERT_EQ(Deform_ApplyDeformation(d, direct, nullptr), 0);
    ASSERT_EQ(Deform_ApplyToPoint(blob.data(), walked, nullptr, nullptr), 0);
    EXPECT_EQ(direct[0], 4.0); EXPECT_EQ(direct[1], 1.0);   // the second box tested with the starting point
    EXPECT_EQ(walked[0], 4.0); EXPECT_EQ(walked[1], 2.0);   // the second box tested with the moved point
    Deform_Delete(&d);
}

TEST(DeformBlob, DisabledDeformationLeavesPointsAndReportsSuccess) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    one.settings().amount = 50.0;
    AlignedBlob blob(one.Blob());
    Deform_SetDisabled(true);
    double p[3] = {1, 2, 3}, q[3] = {1, 2, 3}, frame[16];
    EXPECT_EQ(Deform_ApplyDeformation(one.deformation, p, frame), 0);
    EXPECT_EQ(Deform_ApplyBlob(blob.data(), q, nullptr, nullptr), 0);
    Deform_SetDisabled(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i], double(i + 1));
        EXPECT_EQ(q[i], double(i + 1));
    }
    EXPECT_EQ(frame[0], 1.0); EXPECT_EQ(frame[5], 1.0); EXPECT_EQ(frame[1], 0.0);
}

TEST(DeformBlob, PointOutsideEveryBoxKeepsAnIdentityFrame) {
    OneDeformer one(kDeformBend, kLow, kHigh);
    one.settings().amount = 90.0;
    one.settings().flags = 0x3F;
    double p[3] = {-5, 9, 9}, frame[16];
    ASSERT_EQ(Deform_ApplyDeformation(one.deformation, p, frame), 0);
    EXPECT_EQ(p[0], -5.0); EXPECT_EQ(p[1], 9.0);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(frame[4 * i + k], i == k ? 1.0 : 0.0, 1e-12);
}

// Blobs from the control file are outside input: a damaged one is refused whole on its first walk, and
// neither the point nor the blob's bytes change.
TEST(DeformBlob, DamagedBlobsAreRefusedAndLeftUnconverted) {
    OneDeformer one(kDeformTwist, kLow, kHigh);
    one.settings().amount = 45.0;
    const std::vector<uint8_t> good = one.Blob();
    // Offsets in the one-deformer blob: OBCT at 16, HEAD at 24, HCLS at 32, REGN at 72, RCLS at 80,
    // DFRM at 480, DCLS at 488 (content at 496).
    struct Damage {
        const char* what;
        std::size_t at;
        std::vector<uint8_t> bytes;
        int32_t result;
    };
    const Damage damages[] = {
        {"version 5", 0, {0, 0, 0, 5}, 8},
        {"chunk past its parent", 484, {0, 0, 0x02, 0x40}, 7},
        {"short DCLS", 492, {0, 0, 0x02, 0x18}, 7},
        {"type -1", 496 + 8, {0xFF, 0xFF}, 7},
        {"type 12", 496 + 8, {0, 12}, 7},
        {"axis 7", 496 + 24, {7}, 7},
        {"unknown tag", 488, {'X', 'X', 'X', 'X'}, 7},
        {"size beyond the buffer", 8, {0, 0, 0x10, 0}, 7},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + std::ptrdiff_t(d.at));
        AlignedBlob blob(bytes);
        double p[3] = {5, 1, 1}, n[3] = {0, 1, 0}, j[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(Deform_ApplyToPointBounded(blob.data(), bytes.size(), p, n, j), d.result) << d.what;
        EXPECT_EQ(std::vector<uint8_t>(blob.bytes(), blob.bytes() + bytes.size()), bytes) << d.what;
        EXPECT_EQ(p[0], 5.0) << d.what;
        EXPECT_EQ(n[1], 1.0) << d.what;
        EXPECT_EQ(j[0], 7.0) << d.what;
    }
}

}  // namespace
