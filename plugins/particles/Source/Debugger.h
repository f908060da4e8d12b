// The plug-in's trace object. Its operations are kept so that the places that trace stay readable, but they write
// nothing: the plug-in runs inside a host that owns the console and the log.
#pragma once

#include <cstdint>

namespace spindrel {

class Debugger_c {
public:
    virtual ~Debugger_c() = default;
    static void Start() {}
    static void Trace(const char*, int32_t = 0) {}
    static void TraceValue(const char*, double, int32_t = 0) {}
    static void Flush(int32_t) {}
};

}  // namespace spindrel
