// Name search, undoable flag setters and the material-channel note.
#include "animator/scene/ElementSearch.h"

#include <cctype>
#include <cstring>
#include <string>

#include "animator/scene/CurrentTime.h"
#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"
#include "animator/scene/Hierarchy.h"
#include "framework/util/FWString.h"

namespace {

NodeHeader* gRemembered = nullptr;
FlagSetterServices gFlagServices{};

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string NameOf(const NodeHeader* e) {
    uint8_t name[256] = {};
    Elem_GetNameCounted(e, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

bool Matches(const std::string& n0, const std::string& s, uint32_t options, const WildcardPattern* pattern) {
    if (options & kSearchPattern) {
        if (!pattern) return false;
        FWStr<255> name;
        name.Assign(n0.data(), uint32_t(n0.size()));
        return Str_MatchPattern(pattern, name);
    }
    const std::string n = options & kSearchCaseSensitive ? n0 : Upper(n0);
    if (options & kSearchWholeName) return n == s;
    if (n.size() == s.size()) return n == s;
    if (n.size() < s.size()) return false;
    return n.find(s) != std::string::npos;
}

uint8_t FlagByte(bool on) { return on ? 1 : 0; }

}  // namespace

NodeHeader* Scene_FindElementByName(const NodeHeader* after, const char* text, uint32_t options,
                                    const WildcardPattern* pattern) {
    std::string s = text ? std::string(text).substr(0, 255) : std::string();
    if (!(options & (kSearchPattern | kSearchCaseSensitive))) s = Upper(s);
    for (NodeHeader* e = after ? Scene_GetNext(after) : Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (Matches(NameOf(e), s, options, pattern)) return e;
    return nullptr;
}

NodeHeader* Scene_FindElementByWholeName(const NodeHeader* after, const char* text) {
    return Scene_FindElementByName(after, text, kSearchWholeName, nullptr);
}

void Find_SetRememberedElement(NodeHeader* element) { gRemembered = element; }
NodeHeader* Find_GetRememberedElement() { return gRemembered; }
void Find_ForgetElement(const NodeHeader* element) {
    if (element && gRemembered == element) gRemembered = nullptr;
}

void Elem_SetFlagSetterServices(const FlagSetterServices* services) {
    gFlagServices = services ? *services : FlagSetterServices{};
}

bool Elem_SetHiddenUndoable(NodeHeader* e, bool hidden) {
    if (!e) return false;
    const uint8_t old = FlagByte(Elem_IsHidden(e));
    Undo_RecordElementField(e, kFieldHidden, 1, &old);
    Elem_SetHidden(e, FlagByte(hidden));
    return hidden != (old != 0);
}

bool Elem_SetKeyingUndoable(NodeHeader* e, bool keying) {
    if (!e) return false;
    // Field 4 holds the no-keying flag and its replay sets that flag, so the flag itself is recorded
    // (recording the keying value would turn the flag over on undo).
    const uint8_t noKeying = FlagByte(Elem_IsNoKeying(e));
    const uint8_t old = FlagByte(!noKeying);
    Undo_RecordElementField(e, kFieldNoKeying, 1, &noKeying);
    if (Node_GetKind(e) == kKindIKHandle) {
        const bool wasSolvable = IKHandle_IsSolvable(e);
        Elem_SetNoKeying(e, FlagByte(!keying));
        if (wasSolvable && !IKHandle_IsSolvable(e) && gFlagServices.ikMoveToStart) gFlagServices.ikMoveToStart(e);
        Elem_UpdateChannels(e, Time_Settings().positionMode);
        Elem_RebuildTransform(e);
        Hier_UpdateTree(e);
        Notify_Post(1, 0, 0x7FFFFF00);
        Notify_Post(14, 0, 0x7FFFF0FF);
    } else {
        Elem_SetNoKeying(e, FlagByte(!keying));
    }
    return keying != (old != 0);
}

bool Elem_SetActiveUndoable(NodeHeader* e, bool active) {
    if (!e) return false;
    const bool old = Elem_IsActive(e);
    const uint8_t oldByte = FlagByte(old);
    Undo_RecordElementField(e, kFieldActive, 1, &oldByte);
    if (Node_GetKind(e) == kKindGroup && old != active && gFlagServices.markPlugInsDirty)
        gFlagServices.markPlugInsDirty(e, 2);
    Elem_SetActive(e, FlagByte(active));
    if (Node_GetKind(e) != kKindSound) {
        Elem_UpdateSubtreeOnStates(e);
        Notify_Post(41, 0, 0x7FFFFFFF);
        Notify_Post(1, 0, 0x7FFFFF00);
        if (Node_GetKind(e) == kKindLight) Notify_Post(4, 0, 0x7FFFFF00);
    }
    return active != old;
}

void Group_NoteMaterialChannelEdited(NodeHeader* e, int32_t channelId) {
    if (!Group_AsRecord(e) || channelId < 2010 || channelId > 2019) return;
    const int32_t word = Group_GetSettingWord(e);
    if (word & (1 << 7)) return;
    Undo_RecordElementField(e, kFieldGroupSettingWord, 4, &word);
    Group_SetSettingWord(e, word | (1 << 7));
}

void Mesh_FreeUnused() {
    const SubRecordListServices* m = Undo_GetSubRecordServices(kKindMesh);
    if (!m->first || !m->clearUse || !m->addUse || !m->useCount || !m->free) return;
    for (NodeHeader* mesh = m->first(); mesh; mesh = Node_GetNext(mesh)) m->clearUse(mesh);
    for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g))
        if (NodeHeader* mesh = Node_GetAttachment(g, kAttachMesh)) m->addUse(mesh);
    for (NodeHeader* mesh = m->first(); mesh;) {
        NodeHeader* next = Node_GetNext(mesh);   // taken before the mesh goes
        if (m->useCount(mesh) == 0) m->free(mesh);
        mesh = next;
    }
}
