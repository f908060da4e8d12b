// The project's change count.
#include "animator/scene/ProjectModified.h"

int32_t Prj_ModifiedCount = 0;
