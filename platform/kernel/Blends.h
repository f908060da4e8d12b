// Blends of bodies: radius functions and cross sections, the blend attributes that wait on edges and vertices
// until they are fixed, blend instructions, fixing (one fillet or chamfer build of the shape kernel whose result
// replaces the body's contents in place), the staged build of blend sheets, and rolling-ball blends between
// two entities.
//
// Forms the shape kernel cannot build are refused when they are set, with an error of kernel_blend_errmod and
// nothing changed: different left and right radii of a round, chamfer distances that vary along the edge,
// rounded chamfers and thumbweights, non-zero setbacks, and vertex bulges other than 1. Instructions are kept
// on the edge and change nothing.
#pragma once

#include "platform/kernel/Attrib.h"
#include "platform/kernel/Geometry.h"
#include "platform/kernel/KernelApi.h"

#include <vector>

// Messages of kernel_blend_errmod (18000 + index; the module is declared with the others in Outcome.h).
enum kernel_blend_message {
    BLEND_LEFT_RIGHT_DIFFER = 0,      // "left and right blend radii must be the same"
    BLEND_CHAMFER_VARIES = 1,         // "chamfer distances must be constant along the edge"
    BLEND_CROSS_SECTION_FORM = 2,     // "rounded chamfers and thumbweights cannot be built"
    BLEND_SETBACK = 3,                // "blend setbacks must be zero"
    BLEND_BULGE = 4,                  // "vertex blend bulge must be 1"
    BLEND_NOTHING_TO_FIX = 5,         // "no blend attributes to fix"
    BLEND_MIXED_KINDS = 6,            // "rounds and chamfers cannot be fixed in one build"
    BLEND_CHAIN_RADII = 7,            // "radii differ along a tangent chain"
    BLEND_NOT_ONE_BODY = 8,           // "blended entities belong to different bodies"
    BLEND_ENTITY_PAIR = 9,            // "entity-entity blends take two faces, or one edge twice"
    BLEND_ROLLING_BALL_FAILED = 10,   // "the rolling ball blend could not be made"
    BLEND_STAGE_ORDER = 11,           // "blend stage called out of order"
    BLEND_BAD_RADIUS = 12,            // "blend radius must be positive"
    OFFSET_FAILED = 13,               // "the offset could not be made"
    OFFSET_WIRE_NOT_PLANAR = 14,      // "wire is not planar"
    LOP_REMOVE_FAILED = 15,           // "the faces could not be removed"
    LOP_TOPOLOGY_CHANGE = 16,         // "the tweak would change the body's topology"
    LOP_INVALID_RESULT = 17,          // "the tweak would make an invalid body"
    LOP_EDGE_CURVE = 18,              // "the tweak cannot rebuild an edge between these surfaces"
};
err_mess_type blend_message(kernel_blend_message m);

// ---- Radius functions and cross sections --------------------------------------------------------------------

// A radius along an edge: constant, linear from start to end, or through radii at positions on the edge
// (positions are projected to the edge when the blend is built).
class var_radius {
public:
    enum kind_type { constant, two_ends, pos_rads };
    kind_type kind() const { return kind_; }
    double start_radius() const { return radii_.front(); }
    double end_radius() const { return radii_.back(); }
    const std::vector<double>& radii() const { return radii_; }
    const std::vector<position>& positions() const { return positions_; }
    EDGE* edge() const { return edge_; }
    // Constant along the edge (a two-ends radius with equal ends too).
    bool is_constant() const;
    bool same_as(const var_radius& o) const;
    var_radius* copy() const { return new var_radius(*this); }

private:
    friend outcome api_make_radius_constant(double, var_radius*&);
    friend outcome api_make_radius_two_ends(double, double, var_radius*&);
    friend outcome api_make_radius_pos_rads(EDGE*, int, const position*, const double*, var_radius*&);
    kind_type kind_ = constant;
    std::vector<double> radii_;
    std::vector<position> positions_;
    EDGE* edge_ = nullptr;
};

// The radius functions are the caller's (delete them); each fails with BLEND_BAD_RADIUS for a radius <= resabs.
outcome api_make_radius_constant(double radius, var_radius*& result);
outcome api_make_radius_two_ends(double start_radius, double end_radius, var_radius*& result);
// Radii at `count` positions on the edge (at least two), in any order along it.
outcome api_make_radius_pos_rads(EDGE* edge, int count, const position* positions, const double* radii,
                                 var_radius*& result);
// A chamfer's left and right distances from their start and end values.
outcome api_make_radius_rnd_chamfer(double left_start, double left_end, double right_start, double right_end,
                                    var_radius*& left, var_radius*& right);

// The shape of a blend's cross section: form 3 a chamfer rounded by the two values (0, 0 a plain chamfer),
// form 1 a chamfer with thumbweights. Only the plain chamfer can be built.
class var_cross_section {
public:
    var_cross_section(int form = 0, double start_value = 0, double end_value = 0)
        : form_(form), start_(start_value), end_(end_value) {}
    int form() const { return form_; }
    double start_value() const { return start_; }
    double end_value() const { return end_; }
    bool plain_chamfer() const { return form_ == 3 && start_ == 0 && end_ == 0; }

private:
    int form_;
    double start_;
    double end_;
};

// ---- Attributes ----------------------------------------------------------------------------------------------

// The kernel's own attributes: not copied; a save writes them and a restore skips them with a warning.
class ATTRIB_SYS : public ATTRIB {
    KERNEL_ENTITY_DECL(ATTRIB_SYS, ATTRIB)
public:
    explicit ATTRIB_SYS(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    KERNEL_ENTITY_COPY_DATA(ATTRIB_SYS)
    logical copyable() const override { return FALSE; }
    // A split or changed owner is no longer what the blend was set on.
    void split_owner(ENTITY*) override { lose(); }
    void merge_owner(ENTITY*, logical) override { lose(); }
};

// A blend waiting on an edge or vertex (or, for an entity-entity blend, on the body).
class ATTRIB_BLEND : public ATTRIB_SYS {
    KERNEL_ENTITY_DECL(ATTRIB_BLEND, ATTRIB_SYS)
public:
    explicit ATTRIB_BLEND(ENTITY* owner = nullptr) : ATTRIB_SYS(owner) {}
    KERNEL_ENTITY_COPY_DATA(ATTRIB_BLEND)
};

// A blend between the two faces of an edge: a round (left radius) or a chamfer (left and right distances).
class ATTRIB_FFBLEND : public ATTRIB_BLEND {
    KERNEL_ENTITY_DECL(ATTRIB_FFBLEND, ATTRIB_BLEND)
public:
    enum kind_type { round, chamfer };
    ATTRIB_FFBLEND() = default;
    ATTRIB_FFBLEND(ENTITY* owner, kind_type kind, const var_radius& left, const var_radius& right);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_FFBLEND)
    kind_type kind() const { return kind_; }
    const var_radius& left() const { return left_; }
    const var_radius& right() const { return right_; }
    void dump_data(entity_dump& d) const override;

private:
    kind_type kind_ = round;
    var_radius left_;
    var_radius right_;
};

// A vertex blend: the corner patch where the blends of the vertex's edges meet.
class ATTRIB_VBLEND : public ATTRIB_BLEND {
    KERNEL_ENTITY_DECL(ATTRIB_VBLEND, ATTRIB_BLEND)
public:
    ATTRIB_VBLEND() = default;
    ATTRIB_VBLEND(ENTITY* owner, double bulge, double size, int continuity, int property, bool automatic);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_VBLEND)
    double bulge() const { return bulge_; }
    bool automatic() const { return automatic_; }
    void dump_data(entity_dump& d) const override;

private:
    double bulge_ = 1;
    double size_ = 0;
    int continuity_ = 2;
    int property_ = 0;
    bool automatic_ = true;
};

// A rolling-ball blend between two faces of a body that share no edge (kept on the body).
class ATTRIB_EEBLEND : public ATTRIB_BLEND {
    KERNEL_ENTITY_DECL(ATTRIB_EEBLEND, ATTRIB_BLEND)
public:
    ATTRIB_EEBLEND() = default;
    ATTRIB_EEBLEND(ENTITY* owner, FACE* first, FACE* second, double radius, int convexity, const position& help);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_EEBLEND)
    FACE* first() const { return first_; }
    FACE* second() const { return second_; }
    double radius() const { return radius_; }
    void dump_data(entity_dump& d) const override;

private:
    FACE* first_ = nullptr;
    FACE* second_ = nullptr;
    double radius_ = 0;
    int convexity_ = 0;
    position help_;
};

// Blend information that is not a blend.
class ATTRIB_BLINFO : public ATTRIB_SYS {
    KERNEL_ENTITY_DECL(ATTRIB_BLINFO, ATTRIB_SYS)
public:
    explicit ATTRIB_BLINFO(ENTITY* owner = nullptr) : ATTRIB_SYS(owner) {}
    KERNEL_ENTITY_COPY_DATA(ATTRIB_BLINFO)
};

// How a blend should pass an edge it meets: 1, 2 or 3 (the modelling program's transitions).
typedef int bl_transition;

// A blend instruction on an edge: kept for the program, honoured by no build.
class ATT_BL_INST : public ATTRIB_BLINFO {
    KERNEL_ENTITY_DECL(ATT_BL_INST, ATTRIB_BLINFO)
public:
    ATT_BL_INST() = default;
    ATT_BL_INST(ENTITY* owner, bl_transition action, const position* at);
    KERNEL_ENTITY_COPY_DATA(ATT_BL_INST)
    bl_transition action() const { return action_; }
    bool has_position() const { return has_position_; }
    const position& at() const { return at_; }
    void dump_data(entity_dump& d) const override;

private:
    bl_transition action_ = 0;
    bool has_position_ = false;
    position at_;
};

#define ATTRIB_SYS_TYPE (ATTRIB_SYS::type_code())
#define ATTRIB_BLEND_TYPE (ATTRIB_BLEND::type_code())
#define ATTRIB_FFBLEND_TYPE (ATTRIB_FFBLEND::type_code())
#define ATTRIB_VBLEND_TYPE (ATTRIB_VBLEND::type_code())
#define ATTRIB_EEBLEND_TYPE (ATTRIB_EEBLEND::type_code())
#define ATTRIB_BLINFO_TYPE (ATTRIB_BLINFO::type_code())
#define ATT_BL_INST_TYPE (ATT_BL_INST::type_code())
inline bool is_ATTRIB_BLEND(const ENTITY* e) { return is_entity_of<ATTRIB_BLEND>(e); }

// Kinds of the spline surfaces of faces a blend makes ("varblndsur" along edges, "vertexblendsur" at corners),
// as their equations' type names give them.
inline constexpr const char* kBlendSurfaceKind = "varblndsur-spline";
inline constexpr const char* kVertexBlendSurfaceKind = "vertexblendsur-spline";

// ---- Setting blends ------------------------------------------------------------------------------------------

// The tangent chain through the first edge of `edges`: its first and last edge, and a copy of the first edge's
// curve as the chain's calibration curve (the caller's; may be null for an edge without geometry). A vertex
// in place of the edge has no chain: success with nulls.
outcome api_smooth_edges_to_curve(const ENTITY_LIST& edges, curve*& calibration, EDGE*& first, EDGE*& last);

// Puts a round (no cross section) or chamfer (plain cross section) on every edge of the list. `right` may be
// null (a round of the left radius; a chamfer of equal distances). Refusals: a right radius other than the
// left for a round; chamfer distances that vary; other cross sections; non-zero setbacks or thumbweights.
// The calibration curve, chain ends, stop entities, their forms, setback differences and fixed flags are taken
// as given and not used. Vertices in the list (the program hands picked vertices to this call too) take part as
// corners: they get an automatic vertex blend unless they have one.
outcome api_set_abh_blends(const ENTITY_LIST& edges, var_radius* left, var_radius* right, var_cross_section* section,
                           curve* calibration, EDGE* start_edge, EDGE* end_edge, ENTITY* start_stop,
                           ENTITY* end_stop, int start_stop_form, int end_stop_form, double start_setback,
                           double end_setback, ENTITY* reference, double start_setback_diff,
                           double end_setback_diff, int start_fixed, int end_fixed, double start_thumbweight,
                           double end_thumbweight);

// A constant chamfer of the left and right distances on every edge of the list; setbacks and thumbweights
// must be zero.
outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range,
                               double start_setback, double end_setback, double start_setback_diff,
                               double end_setback_diff, int start_setback_diff_set, int end_setback_diff_set,
                               double start_thumbweight, double end_thumbweight);

// A vertex blend (the corner patch of the blends meeting there). The bulge must be 1.
outcome api_set_vblend(VERTEX* vertex, double bulge, double size, int continuity, int property);
outcome api_set_vblend_auto(VERTEX* vertex, double bulge, int continuity, int property);

// A rolling-ball blend of the given radius between two faces of the body: faces that share edges get a round
// of those edges; faces that share none wait on the body for the rolling-ball build. Convexity and the help
// position are kept. An edge given twice is a round of that edge.
outcome api_set_ee_cr_blend(BODY* body, ENTITY* first, ENTITY* second, int convexity, const position& help,
                            double radius);

// Sets (or, with a transition outside 1..3, removes) the blend instruction of the edge.
outcome api_set_inst_blend(BODY* body, EDGE* edge, bl_transition action, const position* at);

// ---- Building ------------------------------------------------------------------------------------------------

// Builds every blend waiting on the bodies of the listed entities (bodies, edges, vertices): one fillet or
// chamfer build per body, whose result replaces the body's contents in place; the blend attributes go with the
// blended entities. 35006 when a tangent chain holds an edge without a blend, 35018 when the build fails or
// gives an invalid body; the model is unchanged then.
outcome api_fix_blends(const ENTITY_LIST& entities);
// Removes the blend attributes of the listed entities (bodies: of every entity of the body).
outcome api_delete_blends(const ENTITY_LIST& entities);

// The staged build: the first stages gather the blends, the sheet stage builds them (the sheet is a new body
// holding copies of the faces the build made), the wire stage makes the wire where the sheet meets the body,
// and completion puts the build's result in place of the body's contents.
class blend1_data {
public:
    blend1_data(const ENTITY_LIST& blend_attribs, int level);
    ~blend1_data();
    blend1_data(const blend1_data&) = delete;
    blend1_data& operator=(const blend1_data&) = delete;
    int count() const { return attribs_.count(); }
    struct build_state;
    build_state& state() { return *state_; }

private:
    ENTITY_LIST attribs_;
    int level_;
    build_state* state_;
    friend outcome api_init_blend_ss(blend1_data&, BODY*&);
    friend outcome api_do_one_blend_ss(blend1_data&, int, BODY*&);
    friend outcome api_concl_blend_ss(blend1_data&, BODY*&);
};

outcome api_init_blend_ss(blend1_data& data, BODY*& sheet);
outcome api_do_one_blend_ss(blend1_data& data, int index, BODY*& sheet);
outcome api_concl_blend_ss(blend1_data& data, BODY*& sheet);
// The three stages above in one call, on the blend attributes of the list.
outcome api_make_blend_sheet(const ENTITY_LIST& blend_attribs, BODY*& sheet);
// The free boundary of the sheet (where it meets the body) as a new wire body.
outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire);
// Puts the built result in place of the body's contents; the sheet and the wire are deleted.
outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body);
