// The project's count of changes since it was last saved: the notification dispatcher adds one for
// each change notification (37), undoing a step takes one away, and a successful save sets it to 0.
#pragma once
#include <cstdint>

extern int32_t Prj_ModifiedCount;   // main thread only
