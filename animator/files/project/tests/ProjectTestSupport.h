// Helpers of the project-file tests: big-endian bytes built by hand, a per-test folder, the python
// decoder, and captured alerts.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "framework/util/FWException.h"

namespace prj_test {

// Big-endian bytes written field by field, with groups whose sizes are counted here.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(uint32_t v) { data.push_back(uint8_t(v)); return *this; }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Bytes& F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); return U32(u); }
    Bytes& F64(double d) { uint64_t u; std::memcpy(&u, &d, 8); return U32(uint32_t(u >> 32)).U32(uint32_t(u)); }
    // An 80-bit extended real: sign and 15-bit exponent (bias 16383), 64-bit mantissa with its integer bit.
    Bytes& Ext80(double d) {
        if (d == 0.0) return U16(0).U32(0).U32(0);
        int exponent = 0;
        const double m = std::frexp(std::fabs(d), &exponent);   // m in [0.5, 1)
        const uint64_t mantissa = uint64_t(std::ldexp(m, 64));
        return U16(uint32_t((d < 0 ? 0x8000 : 0) | (exponent - 1 + 16383))).U32(uint32_t(mantissa >> 32)).U32(uint32_t(mantissa));
    }
    Bytes& Tag(const char* t) { for (int i = 0; i < 4; ++i) U8(uint8_t(t[i])); return *this; }
    Bytes& Raw(const Bytes& b) { data.insert(data.end(), b.data.begin(), b.data.end()); return *this; }
    Bytes& Chunk(const char* tag, const Bytes& body) { return Tag(tag).U32(uint32_t(body.data.size())).Raw(body); }
    Bytes& Form(const char* type, const Bytes& body) {
        return Tag("FORM").U32(uint32_t(body.data.size() + 4)).Tag(type).Raw(body);
    }
};

// Runs of a float64 key column: (count, value) pairs.
inline Bytes RunF64(std::initializer_list<std::pair<int, double>> runs) {
    Bytes b;
    for (auto [n, v] : runs) b.U16(uint32_t(n)).F64(v);
    return b;
}

inline std::vector<uint8_t> StreamBytes(Strm_MemoryStream& s) { return {s.GetBlock(), s.GetBlock() + s.GetSize()}; }

// Empty when equal, else where the bytes first differ and what the two hold there.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "";
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
                       std::to_string(i) + ":";
    const size_t from = i >= 24 ? i - 24 : 0;
    for (const auto* v : {&a, &b}) {
        text += "\n ";
        for (size_t k = from; k < i + 16 && k < v->size(); ++k) {
            const uint8_t c = (*v)[k];
            text += (c >= 0x20 && c < 0x7F) ? std::string(1, char(c)) : "\\x" + std::to_string(c);
            text += ' ';
        }
    }
    return text;
}

inline std::string Shell(const std::string& command) {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

inline std::string Decode(const char* mode, const std::filesystem::path& file) {
    const std::string decoder =
        std::string(std::getenv("SUITE_SOURCE_DIR")) + "/animator/files/project/tests/walk_project.py";
    return Shell("/usr/bin/python3 " + decoder + " " + mode + " " + file.string() + " 2>&1");
}

// A folder of its own for one test, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("project_files_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const char* name) const { return path / name; }
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The texts of the alerts shown while it lives.
struct AlertLog {
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    AlertLog() {
        Texts().clear();
        FW_SetAlertFunction([](const char* sentence) { Texts().push_back(sentence); });
    }
    ~AlertLog() { FW_SetAlertFunction(nullptr); }
    size_t Count() const { return Texts().size(); }
};

}  // namespace prj_test
