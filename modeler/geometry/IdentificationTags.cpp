// Identification tags on kernel entities.
#include "modeler/geometry/IdentificationTags.h"

#include <new>

namespace {
ATTRIB_GEN_INTEGER* FirstTag(const ENTITY* e) {
    ATTRIB_GEN_NAME* a = find_named_attrib(e, kIdentificationTagName);
    return is_entity_of<ATTRIB_GEN_INTEGER>(a) ? static_cast<ATTRIB_GEN_INTEGER*>(a) : nullptr;
}
}  // namespace

bool AcisUtil_TagEntity(ENTITY* entity, int value) {
    bool made = false;
    API_BEGIN
        if (!entity) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        made = new (std::nothrow) ATTRIB_GEN_INTEGER(entity, kIdentificationTagName, value, SplitKeep, MergeKeepKept,
                                                     TransIgnore, CopyCopy) != nullptr;
    API_END
    // A kernel error inside the frame leaves no tag, so the answer is false rather than a success.
    return result.ok() && made;
}

bool AcisUtil_UntagEntity(ENTITY* entity, int value) {
    bool found = false;
    API_BEGIN
        for (ATTRIB_GEN_NAME* a = find_named_attrib(entity, kIdentificationTagName); a; a = find_next_named_attrib(a)) {
            if (is_entity_of<ATTRIB_GEN_INTEGER>(a) && static_cast<ATTRIB_GEN_INTEGER*>(a)->value() == value) {
                a->unhook();
                api_del_entity(a);
                found = true;
                break;
            }
        }
    API_END
    return result.ok() && found;
}

ENTITY* AcisUtil_FindTagged(ENTITY_LIST& list, bool remove, int value) {
    for (int i = 0; i < list.count(); ++i) {
        ATTRIB_GEN_INTEGER* tag = FirstTag(list[i]);
        if (!tag || tag->value() != value) continue;
        ENTITY* owner = tag->entity();
        if (remove) {
            tag->unhook();
            api_del_entity(tag);
        }
        return owner;
    }
    return nullptr;
}

bool AcisUtil_GetTag(FACE* face, int& value) {
    bool found = false;
    API_BEGIN
        if (ATTRIB_GEN_INTEGER* tag = FirstTag(face)) {
            value = tag->value();
            found = true;
        }
    API_END
    return result.ok() && found;
}

outcome AcisUtil_ExtractFace(FACE* face, BODY*& body) {
    BODY* owner = get_owning_body(face);
    AcisUtil_TagEntity(face, 0);
    BODY* copy = nullptr;
    outcome result = api_copy_body(owner, copy);
    if (!result.ok()) {
        AcisUtil_UntagEntity(face, 0);
        return result;
    }
    ENTITY_LIST faces;
    api_get_faces(copy, faces);
    ENTITY* found = AcisUtil_FindTagged(faces, true, 0);
    AcisUtil_UntagEntity(face, 0);
    if (!found) {
        api_delent(copy);
        return outcome(kernel_message(KERNEL_BAD_TOPOLOGY));
    }
    result = api_unhook_face(static_cast<FACE*>(found), body);
    api_delent(copy);
    return result;
}
