// Timers of the plug-in interface, run from the program's idle processing, and colour picking.
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/ApiTimers.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/FWIdleProcess.h"

#include <chrono>

namespace {

uint32_t MonotonicMilliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint32_t (*gClock)() = MonotonicMilliseconds;

// A plug-in's timer. It keeps the home directory registered when it was made and registers it again around
// each call of the plug-in's function, so the function resolves its files in its own plug-in's folder.
class OV_IdleTimer final : public FWIdleProcess {
public:
    OV_IdleTimer() : home(Api_GetHomeDirectoryRef()) {}

    void Begin(int milliseconds, bool once) {
        Stop();
        interval = milliseconds;
        oneShot = once;
        due = Api_TimerClock() + uint32_t(interval);
        Start();
    }

    // A timer destroyed by its own function is deleted when the function has returned.
    void Destroy() {
        Stop();
        if (firing) destroyPending = true;
        else delete this;
    }

    void Idle() override {
        if (function == nullptr) return;
        const uint32_t now = Api_TimerClock();
        if (int32_t(now - due) < 0) return;
        if (oneShot) Stop();
        firing = true;
        {
            Api_HomeDirectoryScope scope(home);
            function(reinterpret_cast<OV_Timer>(this));
        }
        firing = false;
        if (destroyPending) {
            delete this;
            return;
        }
        due = now + uint32_t(interval);
    }

    OV_TimerFunction function = nullptr;
    int extraData = 0;

private:
    const FS_Path* home;
    int interval = 0;
    uint32_t due = 0;
    bool oneShot = false;
    bool firing = false;
    bool destroyPending = false;
};

OV_IdleTimer* Timer(OV_Timer timer) { return reinterpret_cast<OV_IdleTimer*>(timer); }

}  // namespace

uint32_t Api_TimerClock() { return gClock(); }

void Api_SetTimerClock(uint32_t (*clock)()) { gClock = clock != nullptr ? clock : MonotonicMilliseconds; }

extern "C" {

OV_Timer OV_MakeTimer(void) {
    try {
        return reinterpret_cast<OV_Timer>(new OV_IdleTimer);
    } catch (...) {
        return nullptr;
    }
}

void OV_DestroyTimer(OV_Timer timer) {
    if (timer != nullptr) Timer(timer)->Destroy();
}

void OV_SetTimerFunction(OV_Timer timer, OV_TimerFunction function) {
    if (timer != nullptr) Timer(timer)->function = function;
}

void OV_SetTimerExtraData(OV_Timer timer, int data) {
    if (timer != nullptr) Timer(timer)->extraData = data;
}

int OV_GetTimerExtraData(OV_Timer timer) { return timer != nullptr ? Timer(timer)->extraData : 0; }

int OV_StartPeriodicTimer(OV_Timer timer, int milliseconds) {
    if (timer == nullptr) return 0;
    try {
        Timer(timer)->Begin(milliseconds, false);
        return 0;
    } catch (...) {
        return -1;
    }
}

int OV_StartOneShotTimer(OV_Timer timer, int milliseconds) {
    if (timer == nullptr) return 0;
    try {
        Timer(timer)->Begin(milliseconds, true);
        return 0;
    } catch (...) {
        return -1;
    }
}

int OV_StopTimer(OV_Timer timer) {
    if (timer == nullptr) return 0;
    try {
        Timer(timer)->Stop();
        return 0;
    } catch (...) {
        return -1;
    }
}

// The framework has no colour picker dialog yet: every pick counts as cancelled and writes nothing.
int OV_PickColor(const char* prompt, const OV_RGBColor* in, unsigned char* out) {
    (void)prompt;
    if (in == nullptr || out == nullptr) return 0;
    return 0;
}

int OV_PickColorWithAlpha(const char* prompt, const OV_RGBColor* in, int alphaIn, unsigned char* out,
                          unsigned char* alphaOut) {
    (void)prompt;
    (void)alphaIn;
    if (in == nullptr || out == nullptr || alphaOut == nullptr) return 0;
    return 0;
}

}  // extern "C"
