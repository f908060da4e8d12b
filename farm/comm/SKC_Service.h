// The node's half of the render-control protocol: the reservation (which master owns the node, for which
// job), the job folders, the handlers of the eight commands and the answer builders.
//
// A master is known by the address it is connected from: a command whose master id is not its connection's
// peer address is a bad request. Names from the wire (job names, file names) become single path components
// or are refused with code 2 before anything on disk is touched.
#pragma once

#include <cstdint>
#include <string>

#include "farm/comm/SKC_Commands.h"

// --- Reservation (process-wide, each operation under its mutex) ---
// False with the owner's data (where the pointers are not null) when another master owns the node; else
// makes this master the owner.
bool SKC_TryReserve(uint32_t masterId, const std::string& jobFolderName, const std::string& jobName,
                    uint32_t* ownerId, std::string* ownerFolderName, std::string* ownerJobName);
void SKC_ClearReservation();
// Clears the reservation when the master owns it (or nobody does); false, nothing changed, otherwise.
bool SKC_ReleaseBy(uint32_t masterId);
void SKC_GetOwner(uint32_t* ownerId, std::string* jobName, std::string* jobFolderName);
uint32_t SKC_GetOwnerId();
void SKC_GetOwnerJobName(std::string& jobName);
void SKC_GetDefaultStatus(uint8_t& rendering, uint16_t& progress);

// --- Folders ---
// The folder that holds the job folders, the working control file and the renderer: the program's folder
// unless set (a node started in another folder, or a test).
void SKC_SetServiceFolder(const FS_Path& folder);
void SKC_GetServiceFolder(FS_Path& folder);
// "%d_%d_%d_%d" of the owner id, then the owner's job name when not empty; made when missing. A plain file
// in the way is not deleted: FS_NotADirectoryX.
void SKC_MakeJobFolder(FS_Path& folder);
// Gives the file the date-time (read back by FS_GetModificationTime as the same six fields).
void SKC_SetModificationTime(const FS_Path& file, const FS_DateTime& time);

// --- Requests ---
// Reads the command header and the command byte; SKC_BadRequestX when malformed. offset: after the code.
uint8_t SKC_ParseCommand(const SKT_Request& request, SKC_CommandHeader& header, size_t* offset);
uint32_t SKC_GetMasterId(const SKT_Request& request);
// The file name and block index of a put-block or get-block request (for status texts).
void SKC_ParseBlockRequest(const SKT_Request& request, std::string& name, uint32_t& index);
// Answers the request: the command's handler, or code 2 for an unknown code, a damaged request or a master
// id that is not the peer's. Socket and transport exceptions pass unanswered.
void SKC_Dispatch(SKT_Server& server, const SKT_Request& request, uint8_t code, const SKC_CommandHeader& header,
                  uint32_t peerAddress);

// --- Answers ---
void SKC_ReplyCode(SKT_Server& server, const SKT_Request& request, uint16_t code);
void SKC_ReplyBusy(SKT_Server& server, const SKT_Request& request);
void SKC_ReplyCheckFile(SKT_Server& server, const SKT_Request& request, uint8_t present);
void SKC_ReplyStatusValues(SKT_Server& server, const SKT_Request& request, uint8_t rendering, uint16_t progress);
// Code 12 for an error, else 13 when aborted, else 0; then version 1, the rendering flag (running and
// nothing else) and the progress (1000 when finished).
void SKC_ReplyStatus(SKT_Server& server, const SKT_Request& request, bool running, bool finished, bool error,
                     bool aborted);
// The result code of a failure as the handlers map it (1 for anything not mapped).
uint16_t SKC_CodeOfCurrentException();
