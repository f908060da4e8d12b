// Faceting: refinements (how finely), mesh managers (who receives the nodes and polygons), api_facet_entity
// (the faceter, on the shape kernel's incremental mesher), the binary STL writer, curve faceting and the
// interrupt checker called during long kernel calls.
//
// The faceter announces a body's faces in the graph's walk order. For each face the manager gets
// begin_mesh_output, the face's nodes (announce_indexed_node with a body-wide index, the surface parameters, the
// position in the body's own coordinates and the outward normal), then its polygons (start_indexed_polygon with
// a body-wide index, one announce_indexed_polynode per corner, end_indexed_polygon), then end_mesh_output and
// save_mesh_output. Polygons run counter-clockwise seen from outside. In triangulation mode 1 every polygon is
// a triangle; in the other modes a planar face bounded by one convex loop of straight edges is one polygon of
// its vertices (a block's faces arrive as quadrilaterals) and other faces come as triangles.
#pragma once

#include "platform/kernel/Attrib.h"
#include "platform/kernel/KernelApi.h"

#include <cstdio>
#include <vector>

enum AF_GRID_MODE { AF_GRID_NONE = 0, AF_GRID_INTERIOR = 1, AF_GRID_TO_EDGES = 2 };
enum AF_ADJUST_MODE { AF_ADJUST_NONE = 0, AF_ADJUST_NON_GRID = 1, AF_ADJUST_ALL = 2 };
enum AF_TRIANG_MODE {
    AF_TRIANG_NONE = 0,
    AF_TRIANG_ALL = 1,
    AF_TRIANG_FRINGE_1 = 2,
    AF_TRIANG_FRINGE_2 = 3,
    AF_TRIANG_FRINGE_3 = 4,
    AF_TRIANG_FRINGE_4 = 5,
};

// How finely a face is faceted. Tolerances of 0 or less are "not set": the faceter then uses its own (a
// surface tolerance of a thousandth of the body's box diagonal). The normal tolerance is in degrees. Grid
// modes, grid line counts, the aspect ratio and the adjust mode are kept for the callers; the mesher places its
// nodes by the tolerances.
class REFINEMENT : public ENTITY {
    KERNEL_ENTITY_DECL(REFINEMENT, ENTITY)
public:
    REFINEMENT();
    KERNEL_ENTITY_COPY_DATA(REFINEMENT)
    logical is_use_counted() const override { return TRUE; }

    AF_GRID_MODE get_grid_mode() const { return grid_mode_; }
    AF_ADJUST_MODE get_adjust_mode() const { return adjust_mode_; }
    AF_TRIANG_MODE get_triang_mode() const { return triang_mode_; }
    double get_normal_tol() const { return normal_tol_; }
    double get_surface_tol() const { return surface_tol_; }
    int get_max_grid_lines() const { return max_grid_lines_; }
    int get_min_u_grid_lines() const { return min_u_grid_lines_; }
    int get_min_v_grid_lines() const { return min_v_grid_lines_; }
    double get_max_edge_length() const { return max_edge_length_; }
    double get_grid_aspect_ratio() const { return grid_aspect_ratio_; }

    void set_grid_mode(AF_GRID_MODE m);
    void set_adjust_mode(AF_ADJUST_MODE m);
    void set_triang_mode(AF_TRIANG_MODE m);
    void set_normal_tol(double degrees);
    void set_surface_tol(double t);
    void set_max_grid_lines(int n);
    void set_min_u_grid_lines(int n);
    void set_min_v_grid_lines(int n);
    void set_max_edge_length(double l);
    void set_grid_aspect_ratio(double r);

    void dump_data(entity_dump& d) const override;

private:
    AF_GRID_MODE grid_mode_ = AF_GRID_TO_EDGES;
    AF_ADJUST_MODE adjust_mode_ = AF_ADJUST_NONE;
    AF_TRIANG_MODE triang_mode_ = AF_TRIANG_NONE;
    double normal_tol_ = 30;
    double surface_tol_ = -1;
    int max_grid_lines_ = 300;
    int min_u_grid_lines_ = 0;
    int min_v_grid_lines_ = 0;
    double max_edge_length_ = 0;
    double grid_aspect_ratio_ = 0;
};

// The attribute by which an entity carries its refinement (one use of it).
class ATTRIB_REFINEMENT : public ATTRIB {
    KERNEL_ENTITY_DECL(ATTRIB_REFINEMENT, ATTRIB)
public:
    ATTRIB_REFINEMENT();
    ATTRIB_REFINEMENT(ENTITY* owner, REFINEMENT* ref);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_REFINEMENT)
    logical copyable() const override { return FALSE; }
    REFINEMENT* refinement() const { return ref_; }
    void set_refinement(REFINEMENT* r);
    void lose() override;

private:
    REFINEMENT* ref_ = nullptr;
};

#define REFINEMENT_TYPE (REFINEMENT::type_code())
inline bool is_REFINEMENT(const ENTITY* e) { return is_entity_of<REFINEMENT>(e); }

// A new refinement with the kernel's defaults.
outcome api_create_refinement(REFINEMENT*& ref);
// Gives the entity (a body, lump, shell or face) the refinement; with apply_to_descendents the refinements of
// the entity's faces, shells and lumps are taken off, so the whole entity uses this one.
outcome api_set_entity_refinement(ENTITY* e, REFINEMENT* ref, logical apply_to_descendents = FALSE);
// The entity's own refinement, or with find_nearest the nearest of its owners' (null when none).
outcome api_get_entity_refinement(ENTITY* e, REFINEMENT*& ref, logical find_nearest = FALSE);

// The receiver of faceting output. The operations are in this order on purpose (the program's managers
// override them by position as well as by name); those not overridden do nothing or answer the default.
class MESH_MANAGER {
public:
    virtual ~MESH_MANAGER();                                                                // 0
    virtual void begin_global_mesh_output(ENTITY* entity);                                  // 1
    virtual void end_global_mesh_output(ENTITY* entity);                                    // 2
    virtual logical need_edge_data();                                                       // 3
    virtual logical need_global_counts();                                                   // 4
    virtual void begin_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format);          // 5
    virtual void end_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format);            // 6
    virtual void save_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format);           // 7
    virtual logical need_counts();                                                          // 8
    virtual void announce_counts(int npoly, int nnode, int npolynode);                      // 9
    virtual logical need_surface_parameters();                                              // 10
    virtual logical need_normals();                                                         // 11
    virtual logical need_global_indexed_polygons();                                         // 12
    virtual logical need_indexed_polygons();                                                // 13
    virtual logical need_indexed_polynode_with_data();                                      // 14
    virtual void* announce_indexed_node(int index, const par_pos& uv, const position& p,   // 15
                                        const unit_vector& n);
    virtual void start_indexed_polygon(int ipoly, int npolynode, int ishare = -2);         // 16
    virtual void end_indexed_polygon(int ipoly);                                            // 17
    virtual void announce_polygon_normal(int ipoly, const unit_vector& n);                  // 18
    virtual logical need_polygon_normals();                                                 // 19
    // With need_indexed_polynode_with_data: the face, the polygon, the corner, the node and its data.
    virtual void announce_indexed_polynode(ENTITY* face, int ipoly, int corner, void* node,  // 20
                                           const double& edge_tpar, const par_pos& uv, const position& p,
                                           const unit_vector& n);
    virtual void announce_indexed_polynode(int ipoly, int corner, void* node);              // 21
};

// Writes binary little-endian STL: an 80-byte header, the triangle count (patched when a body is done), then
// per triangle its normal, three corners (float32, world coordinates: the body's transform applied) and a zero
// attribute word. Polygons of more than three nodes are written as fans.
class STL_MESH_MANAGER : public MESH_MANAGER {
public:
    STL_MESH_MANAGER();
    ~STL_MESH_MANAGER() override;
    // The open binary file to write to (not closed here). It must be seekable for the count to be patched.
    void set_output_file(FILE* f);
    int triangles_written() const { return count_; }

    void begin_global_mesh_output(ENTITY* entity) override;
    void end_global_mesh_output(ENTITY* entity) override;
    logical need_indexed_polygons() override { return TRUE; }
    void* announce_indexed_node(int index, const par_pos& uv, const position& p, const unit_vector& n) override;
    void start_indexed_polygon(int ipoly, int npolynode, int ishare = -2) override;
    void end_indexed_polygon(int ipoly) override;
    void announce_indexed_polynode(int ipoly, int corner, void* node) override;
    using MESH_MANAGER::announce_indexed_polynode;

private:
    struct node;
    void WriteTriangle(const node& a, const node& b, const node& c);
    FILE* file_ = nullptr;
    long count_pos_ = -1;
    int count_ = 0;
    transf t_;
    std::vector<node*> nodes_;
    std::vector<node*> polygon_;
};

// The manager the faceter feeds (not owned; null for none).
outcome api_set_mesh_manager(MESH_MANAGER* mm);
MESH_MANAGER* get_mesh_manager();

// Facets a body, lump, shell or face into the current mesh manager. Fails with GEOM_NO_MESH_MANAGER when none
// is set, with the bridge's errors for bodies it cannot convert and GEOM_FACET_FAILED when the mesher fails.
outcome api_facet_entity(ENTITY* e);

// Points along a curve between two parameters: chords stay within `tol` of the curve (and no longer than
// max_len when positive); at most `max_npts` points, end points included. params may be null.
outcome api_facet_curve(const curve& crv, double t0, double t1, double tol, double max_len, int max_npts,
                        int& npts, position pts[], double params[]);

// The callback the kernel calls now and then during long operations (faceting, booleans, checks) with the name
// of the operation; null for none.
typedef void (*kernel_interrupt_checker)(const char* what);
void set_acis_interrupt_checker(kernel_interrupt_checker f);
// Calls the checker, when there is one.
void kernel_check_interrupt(const char* what);
