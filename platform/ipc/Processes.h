// The current user's running processes, read from /proc: a process that has ended but is not yet reaped (a
// zombie) is not running and is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ipc {

// Calls visit with each live process of the current user: its id and its program file's path (empty when
// it cannot be read). visit answers false to stop. False when /proc cannot be read.
bool ForEachProcess(const std::function<bool(uint32_t processId, const std::string& path)>& visit);
// A live process of the current user runs a program file whose name, without folder and without what
// follows its last '.', equals name exactly (case counts).
bool IsProgramRunning(const std::string& name);
// A live process of the current user runs exactly this program file (an absolute path).
bool IsProgramFileRunning(const std::string& path);
// The process is alive and not a zombie.
bool IsProcessAlive(uint32_t processId);

}  // namespace ipc
