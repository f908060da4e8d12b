// The save and restore protocol: a file interface that records and reads values, and the write_ and read_
// calls that entities' save and restore bodies make on the current one. The SAT and SAB files are
// implementations of FileInterface; tests use a recording one.
#pragma once

#include "platform/kernel/KernelValues.h"

#include <string>

class ENTITY;

class FileInterface {
public:
    virtual ~FileInterface() = default;
    virtual void begin_record(const ENTITY*) {}
    virtual void end_record(const ENTITY*) {}
    virtual void write_id(const char* id, int level) = 0;
    virtual void write_int(int v) = 0;
    virtual void write_long(long v) = 0;
    virtual void write_real(double v) = 0;
    virtual void write_logical(logical v, const char* false_text, const char* true_text) = 0;
    virtual void write_string(const char* text) = 0;
    virtual void write_position(const position& p) = 0;
    virtual void write_vector(const vector& v) = 0;
    virtual void write_pointer(const ENTITY* e) = 0;
    virtual void write_newline(int count) = 0;
    // Readers raise the file errors of kernel_fileio_errmod through sys_error.
    virtual int read_int() = 0;
    virtual long read_long() = 0;
    virtual double read_real() = 0;
    virtual logical read_logical(const char* false_text, const char* true_text) = 0;
    virtual std::string read_string() = 0;
    virtual position read_position() = 0;
    virtual vector read_vector() = 0;
    virtual ENTITY* read_pointer() = 0;
};

// The file the save and restore bodies write to and read from; null outside a save or restore.
FileInterface* get_savres_file();
void set_savres_file(FileInterface* file);

// Writes go to the current file; without one they do nothing. Reads without one raise file error 1.
void write_id_level(const char* id, int level);
void write_int(int v);
void write_long(long v);
void write_real(double v);
void write_logical(logical v, const char* false_text = "F", const char* true_text = "T");
void write_string(const char* text);
void write_position(const position& p);
void write_vector(const vector& v);
void write_pointer(const ENTITY* e);
void write_newline(int count = 1);
int read_int();
long read_long();
double read_real();
logical read_logical(const char* false_text = "F", const char* true_text = "T");
std::string read_string();
position read_position();
vector read_vector();
ENTITY* read_pointer();
