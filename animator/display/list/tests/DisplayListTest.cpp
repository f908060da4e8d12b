// The display list on a recording engine: interrupts and resume indices, batches, draw modes.
#include "animator/display/list/DisplayList.h"
#include <gtest/gtest.h>
#include "animator/display/list/tests/RecordingEngine.h"
TEST(DisplayListBuild, Compiles) { SUCCEED(); }
