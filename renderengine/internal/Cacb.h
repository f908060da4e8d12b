// The tile cache: pages of the texture and shadow maps, backed by a page file in the per-user folder.
#pragma once

#include <cstdint>

void CACB_Init();
// The arena's purge callback: gives cached pages back; answers nonzero when it released something.
int32_t CACB_Purge(uint64_t requestedSize);
void CACB_OpenPageFile();
void CACB_FlushPages();
void CACB_ClosePageFile();
