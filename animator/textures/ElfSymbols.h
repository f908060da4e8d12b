// A small bounded reader of the dynamic symbol table of an ELF shared object: tells what a library
// exports without loading it, so classifying a file never runs its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The names of the defined global or weak symbols of the dynamic symbol table (the section of type
// SHT_DYNSYM and its string table, found through the section headers). False, with the reason in error,
// for anything that is not a well-formed 32- or 64-bit ELF shared object of either byte order:
// truncated, no dynamic symbol table, offsets or sizes outside the bytes, a string table without terminators.
bool Elf_ReadDynamicSymbols(const uint8_t* bytes, std::size_t size, std::vector<std::string>& names,
                            std::string* error = nullptr);

// The same for a file; files above 512 MiB are refused.
bool Elf_ReadDynamicSymbolsOfFile(const char* path, std::vector<std::string>& names, std::string* error = nullptr);
