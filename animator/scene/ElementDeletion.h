// Deleting an element or a deletable sub-record: every reference to it in the scene is cleared (each
// change recorded for undo when asked), the whole record is recorded, and it leaves the scene and is
// freed. Windows, dialogs and kinds that hold elements of their own let them go through the services
// their owners install; until then those steps do nothing.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

// What deletion asks of the subsystems above the scene core. Every entry may be null: that step then
// does nothing.
struct ElementDeletionServices {
    // The removal sequence: the project window, the layout window's rows (then the selection sets and
    // the selection list, which the scene core keeps itself).
    void (*projWinForgetElement)(NodeHeader* element);
    void (*layoutForgetElement)(NodeHeader* element);
    // Each object dialog (and the link dialog) that shows the element hides itself and forgets it.
    void (*dialogsLetGo)(NodeHeader* element);
    // The camera views' active camera.
    NodeHeader* (*getActiveCamera)();
    void (*setActiveCamera)(NodeHeader* camera);
    // Lights' flare plug-in and groups' model plug-in: recorded, unlinked and freed by their owner.
    void (*dropPlugIn)(NodeHeader* element, bool recordUndo);
    // Groups: every 3D display engine forgets the texture built from the group's preview image.
    void (*releasePreviewTextures)(NodeHeader* group);
    // Groups: mark the model plug-ins dirty with a reason.
    void (*markPlugInsDirty)(NodeHeader* group, int32_t reason);
    // Morph target parts that name the group, in every element not pending deletion.
    void (*dropMorphPartsOf)(NodeHeader* group, bool recordUndo);
    // Lights: the two smoke references and the parameter-source light, read and cleared.
    NodeHeader* (*lightSmokeReference)(const NodeHeader* light, int32_t which);   // 1 or 2
    void (*clearLightSmokeReference)(NodeHeader* light, int32_t which);
    void (*clearLightSource)(NodeHeader* light);
    // IK handles: their end (top) and start (tip) elements.
    NodeHeader* (*ikEndElement)(const NodeHeader* handle);
    void (*ikSetEndElement)(NodeHeader* handle, NodeHeader* element);
    void (*ikSetStartElement)(NodeHeader* handle, NodeHeader* element);
};
void Elem_SetDeletionServices(const ElementDeletionServices* services);   // null: none

// Deletes the element or sub-record (meshes are only recorded: their owner frees them). The only
// camera of the scene is kept silently. recordUndo writes every change to the open step first.
void Elem_Delete(NodeHeader* element, bool recordUndo);
// A creation record for every full element carrying the transient mark (bit 16).
void Undo_RecordMarkedCreations();

// The clean-up steps, each over the whole scene.
void Scene_DropIntervalRefs1(NodeHeader* deleted, bool recordUndo);
void Scene_DropIntervalRefs2(NodeHeader* deleted, bool recordUndo);
void Scene_DropSmokeReferences(NodeHeader* smoke, bool recordUndo);
void Scene_DropLightSourceReferences(NodeHeader* light, bool recordUndo);
void Scene_DropMaterialLinks(NodeHeader* material, bool recordUndo);
void IKHandle_DetachChain(NodeHeader* handle);
// Every IK handle whose end or start element is the deleted element loses that end, with the
// attachments its chain set under keys 1 and 2 (for any full element, not only effectors).
void Scene_DropIKChainEnds(NodeHeader* deleted);
// Every element showing the model and not pending deletion is deleted, its children made roots first.
void Model_DeleteUsers(NodeHeader* model, bool recordUndo);
