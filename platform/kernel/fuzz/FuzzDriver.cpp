// A small mutation driver for the fuzz targets where libFuzzer is not available: it mutates the seeds with a
// fixed pseudo-random sequence (so a failure repeats) until the iteration or time budget is spent, feeding each
// input to the target. Arguments: [iterations] [seconds]; files given after them are run as they are.
#include "platform/kernel/fuzz/SaveFileFuzz.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" const bool kFuzzTextFormat;

namespace {

struct Rng {
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// One mutation of the kinds that reach the readers' checks: bytes changed, numbers replaced by extreme ones,
// pieces cut out, repeated or swapped, the file cut short.
void Mutate(std::string& s, Rng& rng) {
    if (s.empty()) {
        s.push_back(static_cast<char>(rng.next()));
        return;
    }
    static const char* const kNumbers[] = {"-1", "0", "1", "2", "-2", "255", "256", "65536", "2147483647",
                                           "-2147483648", "99999999999", "$-1", "$0", "$999999", "1e308", "nan"};
    switch (rng.below(8)) {
    case 0: s[rng.below(s.size())] = static_cast<char>(rng.next()); break;
    case 1: s[rng.below(s.size())] ^= static_cast<char>(1u << rng.below(8)); break;
    case 2: {  // a token or a run of bytes replaced by an extreme number
        const size_t at = rng.below(s.size());
        const size_t len = 1 + rng.below(4);
        s.replace(at, len, kNumbers[rng.below(sizeof kNumbers / sizeof *kNumbers)]);
        break;
    }
    case 3: s.resize(rng.below(s.size())); break;
    case 4: {
        const size_t at = rng.below(s.size());
        s.erase(at, 1 + rng.below(32));
        break;
    }
    case 5: {
        const size_t at = rng.below(s.size());
        s.insert(at, s.substr(rng.below(s.size()), 1 + rng.below(64)));
        break;
    }
    case 6: {  // binary numbers: four bytes set to an extreme value
        const size_t at = rng.below(s.size());
        const uint32_t v = static_cast<uint32_t>(rng.below(2) ? 0x7fffffffu : rng.next());
        for (size_t i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        break;
    }
    default: {
        const size_t a = rng.below(s.size()), b = rng.below(s.size());
        std::swap(s[a], s[b]);
        break;
    }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::atol(argv[1]) : 2000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string data = ss.str();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    const std::vector<std::string> seeds = FuzzSeeds(kFuzzTextFormat);
    Rng rng;
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < iterations; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) break;
        std::string input = seeds[rng.below(seeds.size())];
        const size_t rounds = 1 + rng.below(4);
        for (size_t r = 0; r < rounds; ++r) Mutate(input, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("%ld inputs run clean\n", done);
    return 0;
}
