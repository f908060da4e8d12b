// The texture-map and shadow-map caches as the interpreter sees them.
#pragma once

struct EngineFile;

// Forget every cached map made from the file, so a file about to be rewritten is read again.
void TRTN_ForgetMapsOfFile(const EngineFile* file);
void SHDO_ForgetMapsOfFile(const EngineFile* file);
// Release the maps that are no longer in use (end of a job).
void TRTN_ReleaseUnusedMaps();
