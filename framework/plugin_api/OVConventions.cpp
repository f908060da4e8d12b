// The interface's version and its one destroy function, exported under four names.
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/OVInterface.h"

extern "C" {

int OV_GetAPIVersion(void) { return 1; }

// Deletes a drawing context, dialog, image buffer or stream the interface made, through its own destructor;
// anything else (null, a context lent to a callback) is left alone.
void OV_DestroyContext(void* object) {
    if (object != nullptr) Api_DestroyObject(object);
}

void OV_DestroyDialog(void* object) __attribute__((alias("OV_DestroyContext")));
void OV_DestroyImageBuffer(void* object) __attribute__((alias("OV_DestroyContext")));
void OV_CloseStream(void* object) __attribute__((alias("OV_DestroyContext")));

}  // extern "C"
