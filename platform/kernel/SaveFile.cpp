// The current save or restore file and the write_ and read_ calls on it.
#include "platform/kernel/SaveFile.h"

#include "platform/kernel/Outcome.h"

namespace {
FileInterface*& Current() {
    static FileInterface* file = nullptr;
    return file;
}
FileInterface& Reader() {
    if (!Current()) sys_error(kernel_fileio_errmod.message_code(1));
    return *Current();
}
}  // namespace

FileInterface* get_savres_file() { return Current(); }
void set_savres_file(FileInterface* file) { Current() = file; }

void write_id_level(const char* id, int level) { if (Current()) Current()->write_id(id, level); }
void write_int(int v) { if (Current()) Current()->write_int(v); }
void write_long(long v) { if (Current()) Current()->write_long(v); }
void write_real(double v) { if (Current()) Current()->write_real(v); }
void write_logical(logical v, const char* f, const char* t) { if (Current()) Current()->write_logical(v, f, t); }
void write_string(const char* text) { if (Current()) Current()->write_string(text); }
void write_position(const position& p) { if (Current()) Current()->write_position(p); }
void write_vector(const vector& v) { if (Current()) Current()->write_vector(v); }
void write_pointer(const ENTITY* e) { if (Current()) Current()->write_pointer(e); }
void write_newline(int count) { if (Current()) Current()->write_newline(count); }
int read_int() { return Reader().read_int(); }
long read_long() { return Reader().read_long(); }
double read_real() { return Reader().read_real(); }
logical read_logical(const char* f, const char* t) { return Reader().read_logical(f, t); }
std::string read_string() { return Reader().read_string(); }
position read_position() { return Reader().read_position(); }
vector read_vector() { return Reader().read_vector(); }
ENTITY* read_pointer() { return Reader().read_pointer(); }
