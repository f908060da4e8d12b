// Identification tags: a named integer attribute that marks a picked entity so that its counterpart is found
// again in a copy of its body.
#pragma once

#include "platform/kernel/KernelApi.h"

// The tag's name, as find_named_attrib looks it up.
inline constexpr const char* kIdentificationTagName = "identification attrib";

// Tags the entity with value (split, merge and transform keep it; a copy of the owner takes a copy). False
// when the tag could not be made.
bool AcisUtil_TagEntity(ENTITY* entity, int value);
// Deletes the entity's first tag holding value; false when it has none.
bool AcisUtil_UntagEntity(ENTITY* entity, int value);
// The first entity of the list whose first tag holds value, or null; with remove set that tag is deleted.
ENTITY* AcisUtil_FindTagged(ENTITY_LIST& list, bool remove, int value);
// The value of the face's first tag; false when it has none.
bool AcisUtil_GetTag(FACE* face, int& value);
// A new one-face body holding a copy of the face; the face's own body is left unchanged and without tags.
outcome AcisUtil_ExtractFace(FACE* face, BODY*& body);
