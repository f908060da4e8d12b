// Engine error reports: the kept first report, the quiet flag, user-error texts and the 255-byte cap.
#include <string>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Err.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::KeptMessage;

class ErrTest : public enginetest::EngineJobTest {};

TEST_F(ErrTest, FirstReportIsKeptAndLaterOnesOnlyFindTheAbortFlag) {
    Err_ReportInternal(FourCC("RLOP"), 4, -17, nullptr);
    Err_ReportSystem(FourCC("ANIO"), 9, 1, nullptr);
    EXPECT_EQ(gJobErrors.abortFlag, 1);
    EXPECT_EQ(gJobErrors.kind, kErrorInternal);
    EXPECT_EQ(gJobErrors.libraryCode, FourCC("RLOP"));
    EXPECT_EQ(gJobErrors.number, 4);
    EXPECT_EQ(KeptMessage(), "An internal error has been detected.  Library: RLOP  Error ID: 4  Error value: -17");
}

TEST_F(ErrTest, QuietReportSetsTheAbortFlagAndKeepsNothing) {
    gJobErrors.quietFlag = 1;
    Err_ReportSystem(FourCC("ANIO"), 10, 0, nullptr);
    EXPECT_EQ(gJobErrors.abortFlag, 1);
    EXPECT_EQ(gJobErrors.message[0], 0);
    EXPECT_EQ(gJobErrors.kind, 0);
    EXPECT_EQ(gJobErrors.number, 0);
}

TEST_F(ErrTest, ReportersBuildTheirTexts) {
    struct Case {
        void (*report)();
        int32_t kind;
        std::string text;
    };
    const Case cases[] = {
        {[] { Err_ReportOutOfMemory(FourCC("BFIO"), 1, 262176, nullptr); }, kErrorOutOfMemory,
         "This application ran out of memory.  Library: BFIO  Error ID: 1  Allocation size: 262176"},
        {[] { Err_ReportOutOfMemory(0, 12, 5000000, nullptr); }, kErrorOutOfMemory,
         "A map file was too large to be read into memory.  Converting the file to Orvane format will use less "
         "memory.  Error ID: 12  Allocation size: 5000000"},
        {[] { Err_ReportInternal(0, 13, 0, nullptr); }, kErrorInternal,
         "An unknown internal error has been reported.  Error ID: 13  Error value: 0"},
        {[] { Err_ReportInternal(0, -2, 0, nullptr); }, kErrorInternal,
         "An unknown internal error has been reported.  Error ID: -2  Error value: 0"},
        {[] { Err_ReportSystem(FourCC("QTUT"), 3, -2003, nullptr); }, kErrorSystem,
         "A system API function has returned an unexpected error number.  Library: QTUT  Error ID: 3  Error "
         "number: -2003"},
        {[] {
             static const unsigned char description[] = "\x08" "bad lens";
             Err_ReportPlugIn(FourCC("LENS"), 2, 5, description, nullptr);
         },
         kErrorPlugIn,
         "A plug-in or shader error has been detected.  Library: LENS  Error ID: 2  Error number: 5  Error "
         "description: bad lens"},
    };
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        c.report();
        EXPECT_EQ(gJobErrors.kind, c.kind);
        EXPECT_EQ(KeptMessage(), c.text);
    }
}

TEST_F(ErrTest, LongFileNameStopsTheMessageAt255Characters) {
    std::string longName = "/" + std::string(300, 'd') + "/scene.map";
    bool exists = false;
    EngineFile* file = ANIO_OpenByName(longName.c_str(), &exists);
    Err_ReportSystem(FourCC("ANIO"), 10, 1, file);
    std::string message = KeptMessage();
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message.rfind("A system API function", 0), 0u);
    EXPECT_NE(message.find("  File: /ddd"), std::string::npos);
    ANIO_DisposeFile(file);
}

}  // namespace
