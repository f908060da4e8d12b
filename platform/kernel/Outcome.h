// Errors, outcomes and API frames of the kernel layer.
//
// An error number belongs to a message module: each module owns a block of numbers (its base plus the message
// index). sys_error raises a number as a kernel_error; an API frame catches it, takes back every change made
// inside the frame and hands the number back as the frame's outcome. The numbers and texts are listed in
// platform/kernel/README.md.
#pragma once

#include "platform/kernel/KernelValues.h"

#include <exception>

typedef int err_mess_type;

// A block of error numbers with their texts.
struct message_module {
    const char* name;
    int base;
    const char* const* texts;
    int count;
    // The error number of message i of this module.
    err_mess_type message_code(int i) const { return base + i; }
};

extern const message_module kernel_fileio_errmod;  // file reading and writing (messages 0..9; 10 and 11 are warnings)
extern const message_module kernel_heap_errmod;    // memory (message 7: out of memory)
extern const message_module kernel_errmod;          // the layer's own API errors
extern const message_module kernel_geom_errmod;     // geometry the layer cannot honour
extern const message_module kernel_sweep_errmod;    // sweep, revolve and skin forms the layer cannot honour
extern const message_module kernel_blend_errmod;     // blend, offset and local-operation forms (Blends.cpp)
extern const message_module kernel_law_errmod;       // law text and geometry made from laws (Laws.h)

// Numbers that the modelling program gives texts of its own for; produced by the operations that mean them.
inline constexpr err_mess_type BLEND_EDGES_INCOMPLETE = 35006;
inline constexpr err_mess_type BLEND_RADIUS_TOO_LARGE = 35018;
inline constexpr err_mess_type SURFACE_PINCHED = 31007;
inline constexpr err_mess_type SURFACE_TWISTED = 32003;

// Messages of kernel_errmod, by index.
enum kernel_api_message {
    KERNEL_NULL_ENTITY = 0,        // "entity is null"
    KERNEL_DELETED_ENTITY = 1,     // "entity has been deleted"
    KERNEL_WRONG_TYPE = 2,         // "entity is of the wrong type"
    KERNEL_UNKNOWN_OPTION = 3,     // "unknown option"
    KERNEL_NO_STATE = 4,           // "delta state not found in the history"
    KERNEL_SINGULAR_TRANSF = 5,    // "transformation is singular"
    KERNEL_NOT_STARTED = 6,        // "modeller not started"
    KERNEL_BAD_TOPOLOGY = 7,       // "entity is not linked into a body"
    KERNEL_BAD_ARGUMENT = 8,       // "argument out of range"
    KERNEL_FOREIGN_EXCEPTION = 9,  // "unexpected failure inside a kernel call"
};
enum kernel_geom_message {
    GEOM_NON_SIMILAR_TRANSF = 0,   // "curved geometry cannot take a shear or non-uniform scale"
    GEOM_DEGENERATE = 1,           // "geometry is degenerate"
    GEOM_NO_SURFACE = 2,           // "face has no geometry"
    GEOM_OPEN_BODY = 3,            // "body is not closed"
    GEOM_NOT_CONVERTED = 4,        // "geometry kind not converted yet"
    GEOM_BOOLEAN_FAILED = 5,       // "boolean operation failed"
    GEOM_FACET_FAILED = 6,         // "faceting failed"
    GEOM_NO_MESH_MANAGER = 7,      // "no mesh manager is set"
    GEOM_CHECK_PROBLEMS = 8,       // "the entity check found problems"
    GEOM_WIRE_SELF_INTERSECTS = 9, // "wire intersects itself"
};

enum kernel_sweep_message {
    SWEEP_DRAFT_NOT_PLANAR = 0,     // "draft needs a planar face profile swept along its normal"
    SWEEP_REVOLVE_FORM = 1,         // "revolves take no steps and no draft"
    SWEEP_PATH_FORM = 2,            // "path sweeps take no twist, steps, draft or end face"
    SWEEP_FAILED = 3,               // "the sweep could not be made"
    SKIN_FAILED = 4,                // "the sections could not be skinned"
};

err_mess_type kernel_message(kernel_api_message m);
err_mess_type sweep_message(kernel_sweep_message m);
err_mess_type geom_message(kernel_geom_message m);

// The text of an error number; "" when the number has none.
const char* find_err_mess(err_mess_type number);

// What sys_error throws; API frames catch it.
class kernel_error : public std::exception {
public:
    explicit kernel_error(err_mess_type number) : number_(number) {}
    err_mess_type number() const { return number_; }
    const char* what() const noexcept override;

private:
    err_mess_type number_;
};

[[noreturn]] void sys_error(err_mess_type number);

class outcome {
public:
    outcome(err_mess_type number = 0) : number_(number) {}
    logical ok() const { return number_ == 0; }
    err_mess_type error_number() const { return number_; }

private:
    err_mess_type number_;
};

// Raises a failed outcome's error (inside a frame, so the frame rolls back).
void check_outcome(const outcome& result);

// One API frame: a bulletin board of its own. close(ok) joins the changes to the enclosing board (and, for a
// top-level frame, ends a delta state); close(failed) takes them back in place. A frame left without close
// (an exception passing through) takes its changes back.
class api_frame {
public:
    api_frame();
    ~api_frame();
    api_frame(const api_frame&) = delete;
    api_frame& operator=(const api_frame&) = delete;
    void close(const outcome& result);

private:
    bool open_ = true;
};

// Turns the exception being handled into an outcome: a kernel_error's number, the heap message for
// std::bad_alloc. Any other exception is rethrown after the frame rolled back (see API_END).
outcome kernel_current_exception_outcome();

// Hooks of the frame sequence the modelling program writes out by hand. They keep no state of their own here:
// the frame object does the work.
void set_global_error_info();
int get_error_mark();
void ACISExceptionCheck(const char* where);
void update_from_bb();

// The frame as code writes it: API_BEGIN ... work setting `result` ... API_END; `result` is visible after.
#define API_BEGIN                          \
    outcome result;                        \
    {                                      \
        api_frame api_frame_guard_;        \
        try {
#define API_END                                                       \
        } catch (const kernel_error&) {                              \
            result = kernel_current_exception_outcome();             \
        } catch (const std::bad_alloc&) {                            \
            result = kernel_current_exception_outcome();             \
        }                                                             \
        api_frame_guard_.close(result);                              \
    }
