// Loading a shared library by its file reference and looking up its exports by name.
#pragma once

#include "framework/tarvik/FS_Path.h"

#include <memory>

class Env_SharedLibraryPAC;

// The library is loaded by its absolute path (never searched for), with every symbol bound at once and
// kept local to it. It is never unloaded: addresses taken from it stay valid after the object is gone.
class Env_SharedLibrary {
public:
    // Any failure to load throws FS_FileNotFoundX.
    explicit Env_SharedLibrary(const FS_Path& path);
    ~Env_SharedLibrary();
    Env_SharedLibrary(const Env_SharedLibrary&) = delete;
    Env_SharedLibrary& operator=(const Env_SharedLibrary&) = delete;

    // The export's address, or null when the library itself has no export of that name (the program's
    // own symbols are never answered).
    void* GetSymbol(const char* name) const;

private:
    std::unique_ptr<Env_SharedLibraryPAC> platform;
};
