// The plug-in's trace object. Its operations are kept so that the places that trace stay readable, but they write
// nothing: the plug-in runs inside a host that owns the console and the log.
#pragma once

namespace spindrel {

class Debugger_c {
public:
    static void Text(const char*) {}
    static void Value(double) {}
    static void EndLine() {}
};

}  // namespace spindrel
