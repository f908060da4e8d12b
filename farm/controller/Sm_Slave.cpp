// The controller's slaves.
#include "farm/controller/Sm_Slave.h"

const char* Sm_SlaveStateName(int32_t state) {
    static const char* const kNames[] = {"Transferring File", "Rendering", "Idle", "Error", "Busy"};
    return state >= 0 && state < 5 ? kNames[state] : nullptr;
}
