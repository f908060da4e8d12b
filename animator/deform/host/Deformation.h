// The host side of deformations: a deformable element's `Deformation` with its regions and their deformers,
// the region matrix, the deformers' set-up, and moving points the direct way (command by command through
// the registry).
#pragma once

#include <cstdint>

#include "animator/deform/DeformRecords.h"

struct NodeHeader;
struct Deformation;

using DeformHostCallback = int32_t (*)(uint32_t selector, void* record);

// A region's cage (built and drawn by the region editing code); all null for a region made without one.
struct DeformCage {
    float* undeformed = nullptr;   // 192 points
    float* deformed = nullptr;     // 192 points
    int32_t* edges = nullptr;      // 180 links
};

struct DeformerEntry {
    DeformerEntry* previous = nullptr;
    DeformerEntry* next = nullptr;
    DeformerSettings settings{};     // the 'DCLS' image
    int32_t channels[8] = {};        // slot 1 (index 0) the amount channel, then the deformer's own
    void* work = nullptr;            // private work data (size answered by 'DDSZ'); never inside the image
    int32_t workBytes = 0;
};

struct DeformRegion {
    DeformRegion* previous = nullptr;
    DeformRegion* next = nullptr;
    DeformRegionData data{};         // the 'RCLS' image
    // position, angle x, angle y, angle z, box low corner, box high corner
    int32_t channels[6] = {};
    int32_t deformerCount = 0;
    DeformerEntry* firstDeformer = nullptr;
    DeformCage cage;
};

struct Deformation {
    int32_t format = kDeformFormatVersion;
    int32_t flags = 0;               // bit 0: the centre has been set
    double centre[3] = {0, 0, 0};    // added to every region position in the region matrices
    NodeHeader* owner = nullptr;
    DeformHostCallback hostCallback = nullptr;
    int32_t regionCount = 0;
    DeformRegion* firstRegion = nullptr;
};

// ---- Records ----
// A new deformation for the element: format 4, no regions, the host callback set.
Deformation* Deform_New(NodeHeader* element);
// Frees every region with its deformers (their work data first) and cages; the record stays. Null: nothing.
void Deform_Free(Deformation* deformation);
// Frees and deletes the deformation the field points to, and clears the field.
void Deform_Delete(Deformation** field);
// A copy for the element: same structure, channel ids shared, every deformer made anew ('DIND' with reset,
// common fields copied, 'DUPE'). Null when the source is null or a deformer cannot be made.
Deformation* Deform_Copy(const Deformation* source, NodeHeader* element);
// Replaces *target by a copy of source when both exist and the copy succeeds.
void Deform_ReplaceWithCopy(const Deformation* source, Deformation** target, NodeHeader* element);

// Appends a region (box low and high given) or a deformer of the type; the caller defines channels.
DeformRegion* Deform_AppendRegion(Deformation* deformation, const double low[3], const double high[3]);
// Appends a deformer of the type to the region and initialises it ('DDSZ', 'DIND' with the reset byte 1).
// Null for a type outside 0-11 or when its initialisation fails.
DeformerEntry* Deform_AppendEntry(Deformation* deformation, DeformRegion* region, int16_t type);
// Clears the work pointer, allocates 'DDSZ' bytes of work data when asked (2 when that fails), then sends
// 'DIND' with the reset byte and the work byte 1; the command's answer.
int32_t Deform_InitEntry(Deformation* deformation, DeformerEntry* entry, DeformRegion* region, uint8_t reset);

// Rebuilds the region matrix from the angles (degrees, about x then y then z) and the position plus the
// centre (left out when deformation is null), and its inverse.
void Deform_BuildRegionMatrix(const Deformation* deformation, DeformRegionData& region);
// Copies the centre and sets flag bit 0, unless bit 0 is set and force is false.
void Deform_SetCentre(Deformation* deformation, const double centre[3], bool force);
// True when a deformer of the deformation has the type with that code (searched from type 0).
bool Deform_UsesType(const Deformation* deformation, uint32_t typeCode);

// ---- Evaluation, the direct way ----
// Moves the point through every region's deformers by 'DFRM'; the frame (4x4, its upper 3x3 used), when
// given, comes back orthonormal. 0, or the last deformer result whose low 16 bits were not 0. Does nothing
// (frame set to the identity) for a null deformation or point, or while deformation is disabled.
int32_t Deform_ApplyDeformation(Deformation* deformation, double point[3], double frame[16]);
// The direct way for the element's own deformation: writes the point and the frame matrix only when the
// element has an active deformer and the deformation answered 0; true then.
bool Deform_DeformPointOfElement(NodeHeader* element, double point[3], double matrix[4][4]);
// The union of the region boxes (corners as stored), each widened by its deformers' 'DEXT' answers.
void Deform_RegionExtents(Deformation* deformation, double low[3], double high[3]);

// ---- Channel ids for saving ----
int32_t Deform_RegionChannelCount(const DeformRegion& region);
int32_t Deform_RegionChannelAt(const DeformRegion& region, int32_t n);   // n from 1; 0 beyond
int32_t Deform_EntryChannelCount(const DeformerEntry& entry);
int32_t Deform_EntryChannelAt(const DeformerEntry& entry, int32_t n);

// The element's deformation (its deformer field), or null.
Deformation* Deform_OfElement(const NodeHeader* element);
// Installs the deformation's services in the scene: element deformer fields own `Deformation` records,
// and the baking code's point deformation runs the direct way.
void Deform_InstallSceneServices();
