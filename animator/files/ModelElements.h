// The model element (kind 3): one model file in the project. It keeps the file's path, its source code,
// the totals of its file information and the bounds of what was read from it; the groups, effectors,
// cameras, lights and smoke volumes read from the file name it through their model link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/scene/ElementRecord.h"
#include "framework/tarvik/FS_Path.h"

struct FileInfoRecord;

struct ModelElementRecord {
    SmallElementRecord small;   // common part of category 3
    ModelLinkRecord link;       // what the model's users point at; link.model is this element
    FS_Path filePath;
    int32_t sourceCode;         // 0 unknown, 1 the modelling program, 32767 another producer
    int32_t fileNumber;         // 1-based position among the models when a project was last written or read
    uint32_t pointTotal;        // file information words 1 to 4
    uint32_t polygonTotal;
    uint32_t objectCount;
    uint32_t fileWord4;
    bool boundsEmpty;           // no point added since the bounds were made empty
    double bounds[6];           // minimum x, y, z, maximum x, y, z
};

// Installs kind 3's create, copy and free functions (call after Elem_RegisterRecordKinds).
void Model_RegisterKind();

// The model record of an element made by the model kind; null for anything else.
ModelElementRecord* Model_AsRecord(NodeHeader* element);
const ModelElementRecord* Model_AsRecord(const NodeHeader* element);

// Path: cleared for no model; a null path clears it.
void Model_GetFilePath(const NodeHeader* model, FS_Path& path);
void Model_SetFilePath(NodeHeader* model, const FS_Path* path);
bool Model_HasFilePath(const NodeHeader* model);

// The number other records of a project name the model by (0 for no model).
int32_t Model_GetFileNumber(const NodeHeader* model);
void Model_SetFileNumber(NodeHeader* model, int32_t number);

int32_t Model_GetSourceCode(const NodeHeader* model);   // 0 for no model
void Model_SetSourceCode(NodeHeader* model, int32_t code);

// Words 1 to 4 of a file information record become the totals, its box the bounds.
void Model_SetFileInfo(const FileInfoRecord& record, NodeHeader* model);

void Model_MakeBoundsEmpty(NodeHeader* model);
// Widens the bounds by a box given as minimum x, y, z, maximum x, y, z.
void Model_AddBounds(NodeHeader* model, const double box[6]);
// False while empty (the box is then all zero).
bool Model_GetBounds(const NodeHeader* model, double box[6]);

// The link record the model's users point at (null for no model), and whether an element uses it.
ModelLinkRecord* Model_GetLink(NodeHeader* model);
bool Model_IsUsedBy(const NodeHeader* model, const NodeHeader* element);

// The full elements of the scene whose model link names the model, in increasing object number
// (scene order among equal numbers). An empty list for no model.
struct ModelUserList {
    std::vector<NodeHeader*> users;
    std::size_t next = 0;
};
NodeHeader* Model_FirstUser(const NodeHeader* model, ModelUserList& list);
NodeHeader* Model_NextUser(ModelUserList& list);
// Takes every user of the model out of the scene and frees it.
void Model_FreeUsers(const NodeHeader* model);
