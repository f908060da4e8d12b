// Shared by the IK tests: running the numpy/scipy reference script on a problem the test writes,
// and catching the IK diagnostics.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "animator/scene/IKVectors.h"

namespace ik_test {

// Writes the problem to a temporary file, runs tests/ik_reference.py on it and returns the numbers it
// printed; empty when the script failed (its output then goes to `error`).
inline std::vector<double> Reference(const std::string& problem, std::string* error = nullptr) {
    char path[] = "/tmp/ik_reference_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    if (write(fd, problem.data(), problem.size()) != ssize_t(problem.size())) {
        close(fd);
        unlink(path);
        return {};
    }
    close(fd);
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/animator/scene/tests/ik_reference.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " '" + path + "' 2>&1").c_str(), "r");
    std::string text;
    if (pipe) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        if (pclose(pipe) != 0) {
            if (error) *error = text;
            text.clear();
        }
    }
    unlink(path);
    std::vector<double> values;
    std::istringstream in(text);
    double v;
    while (in >> v) values.push_back(v);
    return values;
}

// Collects the IK diagnostics while alive (the hook is off again afterwards).
class MessageCatcher {
public:
    MessageCatcher() {
        Messages().clear();
        IK_SetMessageSink(&Catch);
        IK_SetMessagesOn(true);
    }
    ~MessageCatcher() {
        IK_SetMessagesOn(false);
        IK_SetMessageSink(nullptr);
    }
    static std::vector<std::pair<int, std::string>>& Messages() {
        static std::vector<std::pair<int, std::string>> messages;
        return messages;
    }

private:
    static void Catch(int level, const char* text) { Messages().emplace_back(level, text); }
};

// A fixed-seed generator of doubles in [lo, hi).
class Random {
public:
    explicit Random(unsigned seed) : state(seed) {}
    double Next(double lo, double hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * double(state >> 11) / double(1ull << 53);
    }

private:
    unsigned long long state;
};

}  // namespace ik_test
