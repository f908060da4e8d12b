// Helpers of the kit's tests: curves and surfaces built from plain lists, record files for the python oracle
// (tests/nurbs_oracle.py, scipy and numpy) and its runner.
#pragma once

#include "platform/nurbs/NurbsKit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace nurbs_test {

inline NlibCurve MakeCurve(NlibMemList& list, int p, const std::vector<double>& knots,
                           const std::vector<NlibPoint>& pts, const std::vector<double>& weights = {}) {
    NlibCurve c;
    N_AllocCurve(c, static_cast<int>(pts.size()) - 1, p, list);
    for (int i = 0; i <= c.knt.m; ++i) c.knt.U[i] = knots[i];
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (weights.empty()) c.pol.Pw[i] = {pts[i].x, pts[i].y, pts[i].z, kNlibNonRational};
        else {
            const double w = weights[i];
            c.pol.Pw[i] = {pts[i].x * w, pts[i].y * w, pts[i].z * w, w};
        }
    }
    return c;
}

inline void WriteCurve(std::ostream& out, const NlibCurve& c) {
    out << c.p << ' ' << c.pol.n + 1 << '\n';
    for (int i = 0; i <= c.knt.m; ++i) out << c.knt.U[i] << ' ';
    out << '\n';
    for (int i = 0; i <= c.pol.n; ++i) {
        const NlibPoint q = N_Cartesian(c.pol.Pw[i]);
        const double w = c.pol.Pw[i].w == kNlibNonRational ? 1.0 : c.pol.Pw[i].w;
        out << q.x << ' ' << q.y << ' ' << q.z << ' ' << w << '\n';
    }
}

inline void WriteSurface(std::ostream& out, const NlibSurface& s) {
    out << s.p << ' ' << s.q << ' ' << s.net.n + 1 << ' ' << s.net.m + 1 << '\n';
    for (int i = 0; i <= s.knu.m; ++i) out << s.knu.U[i] << ' ';
    out << '\n';
    for (int i = 0; i <= s.knv.m; ++i) out << s.knv.U[i] << ' ';
    out << '\n';
    for (int i = 0; i <= s.net.n; ++i)
        for (int j = 0; j <= s.net.m; ++j) {
            const NlibPoint q = N_Cartesian(s.net.at(i, j));
            const double w = s.net.at(i, j).w == kNlibNonRational ? 1.0 : s.net.at(i, j).w;
            out << q.x << ' ' << q.y << ' ' << q.z << ' ' << w << '\n';
        }
}

inline std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("nurbs_test_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the oracle on a record file: its exit status, with its output left in `output`.
inline int RunOracle(const std::filesystem::path& records, std::string& output) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/platform/nurbs/tests/nurbs_oracle.py";
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const auto out = records.parent_path() / "oracle.out";
    const std::string cmd = python + " '" + script + "' '" + records.string() + "' > '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    output.clear();
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) output += buf;
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nurbs_test
