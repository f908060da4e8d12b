// The fuzz targets of the save file readers: each input is restored as a text (SAT) or binary (SAB) file into a
// freshly started modeller. Built as libFuzzer targets with clang (SUITE_LIBFUZZER), otherwise linked with
// FuzzDriver.cpp, which mutates seeds made by the layer's own writers for a fixed budget under CTest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Restores one input; never throws.
void FuzzRestore(const uint8_t* data, size_t size, bool text);
// Seed files written by the layer: small models in the format the target reads.
std::vector<std::string> FuzzSeeds(bool text);
