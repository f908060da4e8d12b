// Booleans of bodies on the shape kernel. The result replaces the blank's contents in place (the blank keeps its
// identity, attributes and transform); the tool is used up. Attributes of faces and edges follow the
// operation's history: a face or edge that comes out in pieces keeps its attributes on the first piece and
// calls split_owner for each further one; one that disappears loses them.
#pragma once

#include "platform/kernel/KernelApi.h"

enum BOOL_TYPE { UNION = 0, INTERSECTION = 1, SUBTRACTION = 2 };

// tool op blank into blank; the tool is deleted on success. Fails with GEOM_BOOLEAN_FAILED when the shape
// kernel cannot do it, and with the bridge's errors for bodies it cannot convert; the model is unchanged then.
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE op);
outcome api_unite(BODY* tool, BODY* blank);
outcome api_intersect(BODY* tool, BODY* blank);
outcome api_subtract(BODY* tool, BODY* blank);

// Puts the new body's lumps and wires into `target` in place of its own (whose entities are deleted), then
// deletes the empty new body. Used by every operation that keeps the body it changes.
void replace_body_contents(BODY* target, BODY* from);
