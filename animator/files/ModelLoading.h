// Reading a model file into the scene for its model element: every camera, light, group, effector and
// smoke volume becomes an element named by the model's link and placed in the file's tree; groups get
// meshes that note where their geometry lies, to be loaded on demand. Also the classification of a
// file's objects before a load, and the least readers of the objects' header chunks.
#pragma once
#include <cstdint>

#include "animator/files/AttributeBlocks.h"
#include "animator/files/MeshRecords.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ResourceData.h"

inline constexpr uint32_t kFactCameraHeader = FourCC("CHDR");
inline constexpr uint32_t kFactLightHeader = FourCC("LHDR");
inline constexpr uint32_t kFactSmokeHeader = FourCC("SHDR");
inline constexpr uint32_t kFactCameraInfo = FourCC("CINF");
inline constexpr uint32_t kFactLightInfo = FourCC("LINF");
inline constexpr uint32_t kFactSmokeInfo = FourCC("SINF");

// Reads the model's file into the scene under a progress display. True when the file was read, also
// when it holds no FORM '3DFL' (the model stays empty); false after a cancel (silently) or a failure
// (with the warning naming the file). Elements read before a failure stay in the scene.
bool Model_ReadFile(NodeHeader* model);
// Reads a FORM '3DFL' body of `size` bytes at the stream's position; true at its end.
bool Model_ReadObjects(Strm_Stream& stream, int32_t size, NodeHeader* model);
// Reads one FORM 'GRUP' body: a group (kind 5) when it holds a polygon chunk of some bytes, otherwise
// an effector (kind 6); null when it has no 'GHDR'. A group gets a registered mesh with the chunk slots.
NodeHeader* Fact_ReadGroup(Strm_Stream& stream, int32_t size, NodeHeader* model, int32_t pendingChildren,
                           uint32_t* childCount, uint32_t* descendantCount);

// 1 no object, 2 several objects none of which has children, 3 otherwise (also one object or no FORM
// '3DFL'); 0 when the file cannot be read.
int32_t Model_ClassifyFile(const NodeHeader* model);
int32_t Fact_ClassifyObjects(Strm_Stream& stream, int32_t size);

// Applies every 'FINF' of an 'FHDR' or 'FINF' body to the model (the last one wins); true when one was read.
bool Fact_ReadFileInfo(Strm_Stream& stream, int32_t size, NodeHeader* model);

// The object readers: a new element, not in the scene, with its name, active state and the counts of
// its information block, or null when the body holds no header FORM. What the object kinds keep beyond
// that is read by their own chunk readers once those are part of the program. The group and effector
// readers take a 'GHDR' body and also give the information block they read.
NodeHeader* Fact_ReadGroupHeader(Strm_Stream& stream, int32_t size, NodeHeader* model, int32_t pendingChildren,
                                 uint32_t* childCount, uint32_t* descendantCount, GroupInfoRecord* info = nullptr);
NodeHeader* Fact_ReadEffectorHeader(Strm_Stream& stream, int32_t size, int32_t pendingChildren, uint32_t* childCount,
                                    uint32_t* descendantCount, GroupInfoRecord* info = nullptr);
NodeHeader* Fact_ReadCamera(Strm_Stream& stream, int32_t size, int32_t pendingChildren, uint32_t* childCount,
                            uint32_t* descendantCount);
NodeHeader* Fact_ReadLight(Strm_Stream& stream, int32_t size, int32_t pendingChildren, uint32_t* childCount,
                           uint32_t* descendantCount);
NodeHeader* Fact_ReadSmoke(Strm_Stream& stream, int32_t size, int32_t pendingChildren, uint32_t* childCount,
                           uint32_t* descendantCount);
