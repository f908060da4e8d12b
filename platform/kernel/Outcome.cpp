// Errors, outcomes and API frames of the kernel layer.
#include "platform/kernel/Outcome.h"

#include "platform/kernel/Journal.h"

#include <new>

namespace {
const char* const kFileioTexts[] = {
    "text too long for its buffer",                       // 0
    "unexpected end of file",                             // 1
    "file could not be written",                          // 2
    "logical value not found where expected",             // 3
    "integer, text or pointer not found where expected",  // 4
    "real, position or vector not found where expected",  // 5
    "record refers to an entity not in the file",         // 6
    "unknown save version",                               // 7
    "record count does not match the header",             // 8
    "enumeration value not found where expected",         // 9
    "record of an unknown type skipped",                  // 10 (a warning)
    "record holds data its reader did not take",          // 11 (a warning)
};
const char* const kHeapTexts[] = {
    "", "", "", "", "", "", "",
    "out of memory",  // 7
};
const char* const kKernelTexts[] = {
    "entity is null",
    "entity has been deleted",
    "entity is of the wrong type",
    "unknown option",
    "delta state not found in the history",
    "transformation is singular",
    "modeller not started",
    "entity is not linked into a body",
    "argument out of range",
    "unexpected failure inside a kernel call",
};
const char* const kGeomTexts[] = {
    "curved geometry cannot take a shear or non-uniform scale",
    "geometry is degenerate",
    "face has no geometry",
    "body is not closed",
    "geometry kind not converted yet",
    "boolean operation failed",
    "faceting failed",
    "no mesh manager is set",
    "the entity check found problems",
    "wire intersects itself",
};

const char* const kSweepTexts[] = {
    "draft needs a planar face profile swept along its normal",
    "revolves take no steps and no draft",
    "path sweeps take no twist, steps, draft or end face",
    "the sweep could not be made",
    "the sections could not be skinned",
};

struct FixedText {
    err_mess_type number;
    const char* text;
};
const FixedText kFixedTexts[] = {
    {BLEND_EDGES_INCOMPLETE, "blend edge sequence is incomplete"},
    {BLEND_RADIUS_TOO_LARGE, "blend radius too large for the edge curvature"},
    {SURFACE_PINCHED, "surface is pinched"},
    {SURFACE_TWISTED, "surface is twisted"},
};

template <size_t N> constexpr int Count(const char* const (&)[N]) { return static_cast<int>(N); }
}  // namespace

const message_module kernel_fileio_errmod = {"kernel_fileio_errmod", 11000, kFileioTexts, Count(kFileioTexts)};
const message_module kernel_heap_errmod = {"kernel_heap_errmod", 12000, kHeapTexts, Count(kHeapTexts)};
const message_module kernel_errmod = {"kernel_errmod", 13000, kKernelTexts, Count(kKernelTexts)};
const message_module kernel_geom_errmod = {"kernel_geom_errmod", 14000, kGeomTexts, Count(kGeomTexts)};

err_mess_type kernel_message(kernel_api_message m) { return kernel_errmod.message_code(m); }
const message_module kernel_sweep_errmod = {"kernel_sweep_errmod", 15000, kSweepTexts, Count(kSweepTexts)};
err_mess_type geom_message(kernel_geom_message m) { return kernel_geom_errmod.message_code(m); }
err_mess_type sweep_message(kernel_sweep_message m) { return kernel_sweep_errmod.message_code(m); }

const char* find_err_mess(err_mess_type number) {
    for (const message_module* m :
         {&kernel_fileio_errmod, &kernel_heap_errmod, &kernel_errmod, &kernel_geom_errmod, &kernel_sweep_errmod,
          &kernel_blend_errmod, &kernel_law_errmod})
        if (number >= m->base && number < m->base + m->count) return m->texts[number - m->base];
    for (const FixedText& f : kFixedTexts)
        if (f.number == number) return f.text;
    return "";
}

const char* kernel_error::what() const noexcept { return find_err_mess(number_); }

void sys_error(err_mess_type number) { throw kernel_error(number); }

void check_outcome(const outcome& result) {
    if (!result.ok()) sys_error(result.error_number());
}

api_frame::api_frame() { kernel_journal::open_board(); }

api_frame::~api_frame() {
    if (open_) kernel_journal::close_board(false);
}

void api_frame::close(const outcome& result) {
    if (!open_) return;
    open_ = false;
    kernel_journal::close_board(result.ok());
}

outcome kernel_current_exception_outcome() {
    try {
        throw;
    } catch (const kernel_error& e) {
        return outcome(e.number());
    } catch (const std::bad_alloc&) {
        return outcome(kernel_heap_errmod.message_code(7));
    }
}

void set_global_error_info() {}
int get_error_mark() { return 0; }
void ACISExceptionCheck(const char*) {}
void update_from_bb() {}
