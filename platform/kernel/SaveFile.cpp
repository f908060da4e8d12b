// The current save or restore state and the write_ and read_ calls on it.
#include "platform/kernel/SaveFile.h"

#include "platform/kernel/Outcome.h"

namespace {
struct SavresState {
    FileInterface* file = nullptr;
    const std::unordered_map<const ENTITY*, long>* indices = nullptr;
    std::vector<long>* sink = nullptr;
    int version = 600;
    long record = -1;
    std::string record_type;
    std::string detail;
};
SavresState& State() {
    static SavresState s;
    return s;
}
FileInterface& Reader() {
    if (!State().file) sys_error(kernel_fileio_errmod.message_code(1));
    return *State().file;
}
[[noreturn]] void FileError(int message) { sys_error(kernel_fileio_errmod.message_code(message)); }
}  // namespace

// ---- FileInterface defaults --------------------------------------------------------------------------------
std::string FileInterface::read_id() { FileError(4); }

void FileInterface::write_data(const TaggedData& d) {
    switch (d.kind) {
    case TaggedData::CHAR: write_char(static_cast<char>(d.integer)); break;
    case TaggedData::SHORT: write_short(static_cast<short>(d.integer)); break;
    case TaggedData::LONG:
    case TaggedData::ENUM: write_long(d.integer); break;
    case TaggedData::FLOAT: write_float(static_cast<float>(d.real)); break;
    case TaggedData::DOUBLE: write_real(d.real); break;
    case TaggedData::STRING_SHORT:
    case TaggedData::STRING_MEDIUM:
    case TaggedData::STRING_LONG: write_string(d.text.c_str()); break;
    case TaggedData::LOGICAL_TRUE: write_logical(TRUE, "F", "T"); break;
    case TaggedData::LOGICAL_FALSE: write_logical(FALSE, "F", "T"); break;
    case TaggedData::POINTER: write_pointer(d.integer); break;
    case TaggedData::ID_LAST: write_id(d.text.c_str(), 1); break;
    case TaggedData::ID_MORE: write_id(d.text.c_str(), 2); break;
    case TaggedData::SUBTYPE_START: write_subtype_start(); break;
    case TaggedData::SUBTYPE_END: write_subtype_end(); break;
    case TaggedData::TERMINATOR: write_terminator(); break;
    case TaggedData::LITERAL_STRING: write_literal_string(d.text.c_str()); break;
    case TaggedData::POSITION: write_position(d.pos); break;
    case TaggedData::VECTOR: write_vector(d.vec); break;
    default: break;
    }
}

TaggedData FileInterface::read_data() { FileError(4); }

long FileInterface::skip_to_terminator() {
    long n = 0;
    while (read_data().kind != TaggedData::NONE) ++n;
    return n;
}

// ---- State ---------------------------------------------------------------------------------------------------
FileInterface* get_savres_file() { return State().file; }
void set_savres_file(FileInterface* file) { State().file = file; }
int get_save_version_number() { return State().version; }

savres_scope::savres_scope(FileInterface* file, const std::unordered_map<const ENTITY*, long>* save_indices,
                           std::vector<long>* pointer_sink, int version)
    : file_(State().file), indices_(State().indices), sink_(State().sink), version_(State().version) {
    State().file = file;
    State().indices = save_indices;
    State().sink = pointer_sink;
    State().version = version;
}
savres_scope::~savres_scope() {
    State().file = file_;
    State().indices = indices_;
    State().sink = sink_;
    State().version = version_;
}
void savres_scope::set_pointer_sink(std::vector<long>* sink) { State().sink = sink; }

// ---- Writes ----------------------------------------------------------------------------------------------------
#define SAVRES_WRITE(call) \
    if (FileInterface* file_ = State().file) file_->call
void write_id_level(const char* id, int level) { SAVRES_WRITE(write_id(id, level)); }
void write_int(int v) { SAVRES_WRITE(write_int(v)); }
void write_long(long v) { SAVRES_WRITE(write_long(v)); }
void write_real(double v) { SAVRES_WRITE(write_real(v)); }
void write_logical(logical v, const char* ft, const char* tt) { SAVRES_WRITE(write_logical(v, ft, tt)); }
void write_enum(int v) { SAVRES_WRITE(write_enum(v)); }
void write_string(const char* text) { SAVRES_WRITE(write_string(text ? text : "")); }
void write_position(const position& p) { SAVRES_WRITE(write_position(p)); }
void write_vector(const vector& v) { SAVRES_WRITE(write_vector(v)); }
void write_newline(int count) { SAVRES_WRITE(write_newline(count)); }
#undef SAVRES_WRITE

void write_pointer(const ENTITY* e) {
    FileInterface* f = State().file;
    if (!f) return;
    long index = -1;
    if (e && State().indices) {
        auto it = State().indices->find(e);
        if (it != State().indices->end()) index = it->second;
    }
    f->write_pointer(index);
}

// ---- Reads ---------------------------------------------------------------------------------------------------
int read_int() { return Reader().read_int(); }
long read_long() { return Reader().read_long(); }
double read_real() { return Reader().read_real(); }
logical read_logical(const char* f, const char* t) { return Reader().read_logical(f, t); }
int read_enum() { return Reader().read_enum(); }
std::string read_string() { return Reader().read_string(); }
position read_position() { return Reader().read_position(); }
vector read_vector() { return Reader().read_vector(); }

long read_pointer_index() {
    const long index = Reader().read_pointer();
    if (index < -1) savres_error(6, "pointer " + std::to_string(index));
    if (State().sink) State().sink->push_back(index);
    return index;
}

ENTITY* read_pointer() {
    read_pointer_index();
    return nullptr;
}

long read_count(const char* what, long min_item_size, long ceiling) {
    const long n = Reader().read_long();
    const long left = Reader().remaining();
    if (n < 0 || n > ceiling || (left >= 0 && min_item_size > 0 && n > left / min_item_size))
        savres_error(4, std::string(what) + " count " + std::to_string(n) + " does not fit the data left");
    return n;
}

void savres_error(int message, const std::string& what) {
    std::string d = what;
    if (State().record >= 0) d += ", record " + std::to_string(State().record) + " (" + State().record_type + ")";
    if (State().file) {
        const std::string w = State().file->where();
        if (!w.empty()) d += ", at " + w;
    }
    State().detail = d;
    FileError(message);
}
const std::string& last_file_error_detail() { return State().detail; }
void clear_file_error_detail() { State().detail.clear(); }
void set_savres_record(long index, const std::string& type_id) {
    State().record = index;
    State().record_type = type_id;
}
