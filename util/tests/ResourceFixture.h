// Installs an in-memory resource source for one test and removes it afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/ResourceData.h"

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { Rsrc_SetSource(&resources); }
    void TearDown() override { Rsrc_SetSource(nullptr); }

    // 'STR#' bytes: big-endian count, then the counted strings.
    static std::vector<uint8_t> StrList(const std::vector<std::string>& strings) {
        std::vector<uint8_t> b = {uint8_t(strings.size() >> 8), uint8_t(strings.size())};
        for (const std::string& s : strings) {
            b.push_back(uint8_t(s.size()));
            b.insert(b.end(), s.begin(), s.end());
        }
        return b;
    }
    static void PutInt32(std::vector<uint8_t>& b, int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(uint32_t(v) >> shift));
    }
    // A counted string in a field of `width` bytes, zero-filled.
    static void PutField(std::vector<uint8_t>& b, const std::string& s, size_t width) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        b.resize(b.size() + width - 1 - s.size(), 0);
    }

    MemoryResourceSource resources;
};
