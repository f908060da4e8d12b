// The clock of the plug-in interface's timers: milliseconds since the program started, from the monotonic clock
// (compared unsigned, so it may wrap).
#pragma once

#include <cstdint>

uint32_t Api_TimerClock();
// Tests put a clock of their own in place; null restores the monotonic clock.
void Api_SetTimerClock(uint32_t (*clock)());
