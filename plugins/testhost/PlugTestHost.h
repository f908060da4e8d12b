// A plug-in test host: loads a plug-in library (".plm") the way the programs do, sends it the animation
// program's selectors with a chosen creator code, answers its host requests from memory of its own, logs every
// request, and writes the model the plug-in built as an OBJ file with its counts. Test-only; every plug-in of
// the suite is tested through it. The test program that links it exports the OV_ interface (plugin_api_export)
// so that a plug-in binds those names as it would in a program.
#pragma once

#include "framework/plugin_api/PlugInABI.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TestVertex {
    double position[3] = {};
    double normal[3] = {};
    double reference[3] = {};   // the reference position ('ADDV' field after the normal)
    double texture[3] = {};
    uint8_t colour[4] = {};
};

struct TestFacet {
    int16_t count = 0;
    int32_t vertices[4] = {};   // from 1, within the facet's group
    uint8_t colour[4] = {};
};

struct TestGroup {
    uint32_t flags = 0;         // the 'ADDG' flags word
    std::vector<TestVertex> vertices;
    std::vector<TestFacet> facets;
};

// The model of the plug-in's element: its name ('SNAM'), attribute bits ('ADDG') and groups.
struct TestModel {
    std::string name;
    uint32_t attributes = 0;    // bits 0, 1, 2 from flag bits 31, 30, 29
    std::vector<TestGroup> groups;
};

struct TestCounts {
    size_t vertices = 0, points = 0, lines = 0, triangles = 0, quads = 0, polygons = 0;
};

struct TestChannel {
    int32_t handle = 0;
    intptr_t ownerWord = 0;     // what the plug-in passed as its own number for the channel
    uint32_t type = 0;
    std::string name;
    std::array<uint8_t, 8> value{};                      // the value 'GCHN' answers
    std::vector<std::pair<int32_t, std::array<uint8_t, 8>>> keys;   // (frame word, value) from 'SCHN'
};

class PlugTestHost {
public:
    PlugTestHost();
    ~PlugTestHost();
    PlugTestHost(const PlugTestHost&) = delete;
    PlugTestHost& operator=(const PlugTestHost&) = delete;

    // Opens the library by path (RTLD_LOCAL) and takes "main", "Main" or "MAIN" from its own handle.
    bool Load(const std::string& path);
    PlugEntryPoint Entry() const { return entry_; }

    // What 'CREA' answers: 'OVAM' (the animation program, the default) or 'OVAR' (the render engine).
    uint32_t creator = kPlugHostAnimator;
    // What 'SETM' sends.
    int32_t frame = 0;
    double time = 0.0, timeStep = 1.0 / 30.0;
    double pointMatrix[16], normalMatrix[16], referenceMatrix[16];
    // The int32 'LCHN' passes at its offset 48.
    int32_t loadWord = 0;

    // Sends a selector with the record the animation program sends for it (INIT, FINI, INTF, INFO, DESC, CHEK,
    // ICHN, LCHN, UCHN, SETM, GENM; any other with the header alone), the header made from the host's blocks.
    int32_t Send(uint32_t selector, uint32_t word = 0);
    // Sends a record as it is, after putting the host's header into its first bytes (when size allows).
    int32_t Call(uint32_t selector, int32_t size, void* record);
    PluginInfoRec Header();
    // The records of the last INFO and DESC sent.
    PluginInformationRec lastInfo{};
    PlugDescRecord lastDescription{};

    // The instance's blocks, as the host holds them (exactly the sizes asked, so a write past them is caught).
    uint8_t* Control() const { return static_cast<uint8_t*>(control_); }
    int32_t ControlSize() const { return controlSize_; }
    uint8_t* Work() const { return static_cast<uint8_t*>(work_); }
    int32_t WorkSize() const { return workSize_; }
    void SetControl(const void* bytes, int32_t size);   // e.g. a block read from a project
    void SetWork(const void* bytes, int32_t size);

    // Requests, in order, and the number of one kind.
    std::vector<uint32_t> log;
    int Count(uint32_t code) const;
    std::string LogText() const;   // "ALOC CREA ADDG ..."
    void ClearLog() { log.clear(); }

    // Answers to force: the nth (from 1) request of the code answers the value without being carried out;
    // n = 0 makes every one of them answer it.
    void Fail(uint32_t code, int nth, int32_t answer);
    void ClearFailures() { failures_.clear(); }
    // The largest block 'MMAL' gives (1 above it).
    int64_t memoryLimit = int64_t(1) << 30;
    size_t LiveAllocations() const { return allocations_.size(); }
    int64_t LargestAllocation() const { return largestAllocation_; }

    // The model built so far ('RSET' and 'CFIG' empty it; 'ADDG' starts a group).
    TestModel model;
    TestCounts Counts() const;
    // Writes the model as OBJ (positions, normals, texture coordinates; points as "p", lines as "l"), the counts
    // in its first comment line. False when the file cannot be written.
    bool WriteObj(const std::string& path) const;

    std::map<int32_t, TestChannel> channels;   // by handle
    TestChannel* ChannelByOwner(intptr_t ownerWord);
    // The progress reports: titles and positions sent with 'STAT'.
    std::vector<int32_t> progress;
    std::string progressTitle;

    // The model that 'GETG', 'GETV' and 'GETF' answer from (the element one place before the plug-in's).
    bool hasSource = false;
    TestGroup source;
    double sourceMatrices[3][16];

    // The callback every record carries; exposed for tests that send requests themselves.
    static int32_t Callback(uint32_t request, int32_t size, void* record);

private:
    int32_t Answer(uint32_t request, int32_t size, void* record);
    bool Resize(void*& block, int32_t& size, int32_t wanted);
    TestGroup& CurrentGroup();

    void* library_ = nullptr;
    PlugEntryPoint entry_ = nullptr;
    void* control_ = nullptr;
    int32_t controlSize_ = 0;
    void* work_ = nullptr;
    int32_t workSize_ = 0;
    std::map<uint32_t, std::pair<int, int32_t>> failures_;   // code -> (nth, answer)
    std::map<uint32_t, int> seen_;
    std::set<void*> allocations_;
    int64_t largestAllocation_ = 0;
    int32_t nextHandle_ = 1000;
};

// Four characters of a code, for messages.
std::string PlugCodeText(uint32_t code);
