// Saving and restoring entity lists through a FileInterface (SatFile, SabFile or the program's own), the save
// version and file information, and the warning list of the last restore. The record design is this layer's
// own; its grammar is in SaveFiles.md.
#pragma once

#include "platform/kernel/Bspline.h"
#include "platform/kernel/EntityList.h"
#include "platform/kernel/Outcome.h"
#include "platform/kernel/SaveFile.h"

#include <cstdio>
#include <string>
#include <vector>

// File information written into every header.
struct FileInfo {
    std::string product_id;
    double units = 1.0;  // millimetres per model unit
};
enum { FileId = 1, FileUnits = 2 };

// Sets the fields of the file information that mask selects (FileId, FileUnits).
outcome api_set_file_info(unsigned long mask, const FileInfo& info);
outcome api_get_file_info(FileInfo& info);
// The save version of the files written from now on: 4.0, 5.0 or 6.0 (the default); others fail with
// file error 7 and change nothing.
outcome api_save_version(int major_version, int minor_version);
// The save version in force as 100 * major + 10 * minor (400, 500 or 600).
int get_save_version();

// Saves the entities of the list and everything they reach into the file: a header, one record per entity and
// an end record. Inside another save (a record saving a nested list) the list is written where the file
// stands, with its own indices.
outcome api_save_entity_list_file(FileInterface* file, const ENTITY_LIST& list);
// Reads a saved list and appends its top-level entities to the list in file order. A damaged file fails with
// a file error (last_file_error_detail says what and where) and leaves nothing behind; records of unknown
// types are skipped with a warning.
outcome api_restore_entity_list_file(FileInterface* file, ENTITY_LIST& list);
// The same on an open C file: text_mode picks SatFile, otherwise SabFile.
outcome api_save_entity_list(FILE* fp, logical text_mode, const ENTITY_LIST& list);
outcome api_restore_entity_list(FILE* fp, logical text_mode, ENTITY_LIST& list);

// Warnings collected since init_warnings (the restores add theirs): their numbers, and the detail of each.
int get_warnings(err_mess_type*& warnings);
const std::vector<std::string>& get_warning_details();
void init_warnings();
void add_warning(err_mess_type number, const std::string& detail);
// Prints the warning's text (and nothing for a number without one).
void print_warning_mess(err_mess_type number, FILE* fp);

// B-spline data in the save layout, with every count and knot vector checked while it is read (file error 4
// or 5 naming what was wrong). The surface layout: thirteen ints (dimension, rational u, rational v, form u,
// form v, pole u, pole v, count u, count v, degree u, degree v, knot count u, knot count v), the control points
// u-major as three reals each with a weight after each when rational in either direction, then the u and v
// knots.
void write_bs3_surface(bs3_surface sur);
bs3_surface read_bs3_surface();
void write_bs3_curve(bs3_curve cur);
bs3_curve read_bs3_curve();
void write_bs2_curve(bs2_curve cur);
bs2_curve read_bs2_curve();
