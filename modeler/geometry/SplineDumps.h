// Text dumps of kernel B-spline curves and surfaces, and a sampled export of a surface with its derivatives, for
// looking at splines outside the program. Paths come from the caller; each file is replaced.
#pragma once

#include "platform/kernel/BsplineOps.h"

// Each answers 0 when the file cannot be opened (nothing written), else the result of closing it (0 on success,
// as fclose) -- so callers test the file, not the answer. A null spline writes nothing and answers 0.
int AcisUtil_DumpBs3Curve(bs3_curve cur, const char* path);
int AcisUtil_DumpBs3Surface(bs3_surface sur, const char* path);
// Writes base + ".dat": nu x nv sample lines of u, v, position, normal and first and second derivatives. nu or
// nv below 1 would divide the ranges by zero: refused (answers 0, no file).
int AcisUtil_ExportSampledSurface(bs3_surface sur, int nu, int nv, const char* base);
// A copy of the text, owned by the caller (delete[]); null for null.
char* AcisUtil_CopyString(const char* text);
