// Commands that replace the selection by related elements of the hierarchy: the roots, the parents,
// the children, or the unbranched chain above. With the help key (or the right button) held, three of
// them take the whole line: all roots of the scene, all ancestors, all descendants.
#pragma once

struct NodeHeader;

// Each marks with the transient mark (element flag bit 16).
void Hier_MarkParent(NodeHeader* element);
void Hier_MarkAncestors(NodeHeader* element);      // the parent first
void Hier_MarkChildren(NodeHeader* element);
void Hier_MarkDescendants(NodeHeader* element);
// Up from the parent, each ancestor while it has at most one child (the first with more stops the
// walk unmarked), then the element itself.
void Hier_MarkUnbranchedChain(NodeHeader* element);
void Hier_MarkRoot(NodeHeader* element);           // the element itself when it has no parent
// Clears the selection, then selects every small or full element carrying the mark, in scene order.
void Hier_SelectMarked();

void Hier_CmdSelectRoots();
void Hier_CmdSelectParents();
void Hier_CmdSelectChildren();
// With an element: its chain; with null: the chain of every selected full element.
void Hier_CmdSelectChain(NodeHeader* element);
