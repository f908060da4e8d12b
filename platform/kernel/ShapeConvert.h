// The layer's own view of a converted body for the algorithms built on the shape kernel: a body turned into a
// shape with the maps between entities and sub-shapes, and a shape turned back into entities with the reverse
// map. Only this folder's .cpp files include it; the shape types are declared, never defined, here, so the
// shape kernel's headers stay in those .cpp files.
#pragma once

#include "platform/kernel/KernelApi.h"

#include <functional>
#include <memory>
#include <vector>

class TopoDS_Shape;

namespace shape_convert {

struct body_shape_data;
struct shape_body_data;

// A body (or one face of a body) as a shape. Faces, edges and vertices of the graph map to the sub-shapes made
// for them; seam and degenerate edges the shape kernel needs on periodic surfaces map to no entity.
class body_shape {
public:
    enum class space { own, world };
    // own: the body's own coordinates (its transform left out); world: its transform, or `given` in its place,
    // applied (similarities exactly, other maps baked). Raises the layer's errors for what cannot be converted.
    body_shape(BODY* body, space where, const transf* given = nullptr);
    ~body_shape();
    body_shape(const body_shape&) = delete;
    body_shape& operator=(const body_shape&) = delete;

    const TopoDS_Shape& shape() const;
    // The entity a face, edge or vertex of the shape was made for, or null.
    ENTITY* entity_of(const TopoDS_Shape& sub) const;
    // The sub-shape made for a face, edge or vertex (in the body's own coordinates), or null.
    const TopoDS_Shape* shape_of(const ENTITY* e) const;
    // Faces in the graph's walk order with their shapes (own coordinates).
    const std::vector<std::pair<FACE*, const TopoDS_Shape*>>& faces() const;

private:
    std::unique_ptr<body_shape_data> d_;
};

// A shape turned into a new body: solids become lumps, free shells lumps of their own, free wires and edges the
// body's wires. Seam and degenerate edges are left out, so a periodic face keeps its boundaries as loops of
// their own as the graph wants them.
class shape_body {
public:
    explicit shape_body(const TopoDS_Shape& shape);
    ~shape_body();
    shape_body(const shape_body&) = delete;
    shape_body& operator=(const shape_body&) = delete;

    BODY* body() const;
    ENTITY* entity_of(const TopoDS_Shape& sub) const;

private:
    std::unique_ptr<shape_body_data> d_;
};

// One free edge of the shape kernel as a new EDGE with its own vertices (for isolines, silhouettes and the like).
EDGE* edge_from_shape(const TopoDS_Shape& edge);

// Runs f; shape-kernel exceptions become KERNEL_FOREIGN_EXCEPTION (inside the caller's frame).
void guarded(const std::function<void()>& f);

// The shape carried by an affine map of the layer (similarities exactly, other maps through B-splines).
TopoDS_Shape transformed(const TopoDS_Shape& s, const transf& t);

// The body an entity belongs to, or null.
BODY* owning_body(ENTITY* e);

}  // namespace shape_convert
