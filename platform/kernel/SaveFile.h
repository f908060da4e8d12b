// The save and restore protocol: a file interface with one operation per value kind, and the write_ and read_
// calls that entities' save and restore bodies make on the current one. SatFile (text), BinaryFile and SabFile
// (tagged binary) implement FileInterface; the program supplies its own for its document streams.
//
// Pointers travel as save indices: write_pointer (the global call) turns an entity into its index in the save
// in progress (-1 for none or for an entity not saved), and the file writes the number. On restore the index is
// kept for the second pass, which links the entities once every record has been read.
#pragma once

#include "platform/kernel/KernelValues.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class ENTITY;

// One tagged value of the binary encoding (kinds are the tag numbers).
struct TaggedData {
    enum Kind {
        NONE = 0, CHAR = 2, SHORT = 3, LONG = 4, FLOAT = 5, DOUBLE = 6, STRING_SHORT = 7, STRING_MEDIUM = 8,
        STRING_LONG = 9, LOGICAL_TRUE = 10, LOGICAL_FALSE = 11, POINTER = 12, ID_LAST = 13, ID_MORE = 14,
        SUBTYPE_START = 15, SUBTYPE_END = 16, TERMINATOR = 17, LITERAL_STRING = 18, POSITION = 19, VECTOR = 20,
        ENUM = 21
    };
    int kind = NONE;
    long integer = 0;   // characters, shorts, longs, pointers, enumerations
    double real = 0;    // floats and doubles
    std::string text;   // texts and identifier parts
    position pos;
    vector vec;
};

class FileInterface {
public:
    virtual ~FileInterface() = default;
    // Record framing hooks (the layer's save walk calls them around each record's save).
    virtual void begin_record(const ENTITY*) {}
    virtual void end_record(const ENTITY*) {}

    virtual void write_logical(logical v, const char* false_text, const char* true_text) = 0;
    virtual logical read_logical(const char* false_text, const char* true_text) = 0;
    virtual void write_enum(int v) { write_long(v); }
    virtual int read_enum() { return static_cast<int>(read_long()); }
    virtual void write_char(char c) { write_long(c); }
    virtual char read_char() { return static_cast<char>(read_long()); }
    virtual void write_short(short v) { write_long(v); }
    virtual short read_short() { return static_cast<short>(read_long()); }
    virtual void write_int(int v) = 0;
    virtual int read_int() = 0;
    virtual void write_long(long v) = 0;
    virtual long read_long() = 0;
    virtual void write_float(float v) { write_real(v); }
    virtual float read_float() { return static_cast<float>(read_real()); }
    virtual void write_real(double v) = 0;
    virtual double read_real() = 0;
    virtual void write_string(const char* text) = 0;
    virtual std::string read_string() = 0;
    virtual void write_literal_string(const char* text) { write_string(text); }
    virtual void write_position(const position& p) = 0;
    virtual position read_position() = 0;
    virtual void write_vector(const vector& v) = 0;
    virtual vector read_vector() = 0;
    // A save index (-1: none).
    virtual void write_pointer(long index) = 0;
    virtual long read_pointer() = 0;
    // The four header numbers: save version times 100, record count, top-level entity count, flags.
    virtual void write_header(int a, int b, int c, int d) {
        write_long(a);
        write_long(b);
        write_long(c);
        write_long(d);
    }
    virtual logical read_header(int& a, int& b, int& c, int& d) {
        a = static_cast<int>(read_long());
        b = static_cast<int>(read_long());
        c = static_cast<int>(read_long());
        d = static_cast<int>(read_long());
        return TRUE;
    }
    // One part of a record's type id; parts of level 2 and above are followed by more parts.
    virtual void write_id(const char* id, int level) = 0;
    // The whole type id of the next record, parts joined with '-'.
    virtual std::string read_id();
    virtual void write_sequence(long) {}
    virtual long read_sequence() { return -1; }
    virtual void write_newline(int count) = 0;
    virtual void write_terminator() {}
    virtual void write_subtype_start() {}
    virtual logical read_subtype_start() { return TRUE; }
    virtual void write_subtype_end() {}
    virtual logical read_subtype_end() { return TRUE; }
    // Any value by its tag; reading the terminator (or the end of the data) answers kind NONE.
    virtual void write_data(const TaggedData& d);
    virtual TaggedData read_data();
    virtual long set_mark() { return -1; }
    virtual long goto_mark(long mark) { return mark; }
    virtual logical unknown_types_ok() { return TRUE; }
    // Reads values up to and including the record terminator; answers how many values were passed over.
    virtual long skip_to_terminator();
    // Bytes left to read, or -1 when the file cannot tell; counts read from the file are checked against it.
    virtual long remaining() { return -1; }
    // False once a write failed; the save then fails with file error 2.
    virtual bool write_ok() const { return true; }
    // Where the reader stands, for error reports ("line 12", "byte 345").
    virtual std::string where() const { return std::string(); }
};

// The file the save and restore bodies write to and read from; null outside a save or restore.
FileInterface* get_savres_file();
void set_savres_file(FileInterface* file);

// The save version in force while a record is written (400, 500 or 600).
int get_save_version_number();

// Writes go to the current file; without one they do nothing. Reads without one raise file error 1.
void write_id_level(const char* id, int level);
void write_int(int v);
void write_long(long v);
void write_real(double v);
void write_logical(logical v, const char* false_text = "F", const char* true_text = "T");
void write_enum(int v);
void write_string(const char* text);
void write_position(const position& p);
void write_vector(const vector& v);
void write_pointer(const ENTITY* e);
void write_newline(int count = 1);
int read_int();
long read_long();
double read_real();
logical read_logical(const char* false_text = "F", const char* true_text = "T");
int read_enum();
std::string read_string();
position read_position();
vector read_vector();
// Reads a pointer; inside a restore the index is kept for the second pass, which links the record. Answers
// null (the entity may not be read yet).
ENTITY* read_pointer();
// The index read, for restore bodies that link their own pointers (-1: none).
long read_pointer_index();
// A read count checked against the data left (each item at least min_item_size bytes of the file) and a
// ceiling; a count outside 0 .. ceiling fails with file error 4 naming what was read.
long read_count(const char* what, long min_item_size = 1, long ceiling = 100000000L);
// Raises file error `message` (kernel_fileio_errmod) and keeps what went wrong and where, for
// last_file_error_detail.
[[noreturn]] void savres_error(int message, const std::string& what);
// What and where of the last file error raised through savres_error ("" when none since the last restore).
const std::string& last_file_error_detail();
void clear_file_error_detail();
// The record being read (its index and type id), named by error reports.
void set_savres_record(long index, const std::string& type_id);

// The state of the save or restore in progress: the file, the save indices of the entities being written, the
// index list the current record's pointers go to, and the save version. Scopes nest (a nested entity list is
// saved and restored inside its record) and put the outer state back when they end.
class savres_scope {
public:
    savres_scope(FileInterface* file, const std::unordered_map<const ENTITY*, long>* save_indices,
                 std::vector<long>* pointer_sink, int version);
    ~savres_scope();
    savres_scope(const savres_scope&) = delete;
    savres_scope& operator=(const savres_scope&) = delete;
    void set_pointer_sink(std::vector<long>* sink);

private:
    FileInterface* file_;
    const std::unordered_map<const ENTITY*, long>* indices_;
    std::vector<long>* sink_;
    int version_;
};
