// The polygon array lives with the mesh records in geometry/; this name stays for its existing users.
#pragma once
#include "animator/display/geometry/DLPolygonArray.h"
