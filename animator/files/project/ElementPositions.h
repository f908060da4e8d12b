// Elements named in a project file by their kind and 1-based position among the elements of that
// kind. While a file is read, positions count only the elements the file itself brought: a merge
// appends the file's elements after those of each kind already in the scene, so the reader keeps the
// count of each kind from before it started and looks positions up past it.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// Notes how many elements of each kind the scene holds now; positions read later count after them.
void Prj_BeginElementPositions();
// The element of the kind at the 1-based position within the file being read; null for a position
// below 1, an unknown kind or a position past the kind's elements.
NodeHeader* Prj_ElementAt(int32_t kind, int32_t position);
// For writing: the element's kind and position among its kind; 0 and 0 for null.
void Prj_ElementRef(const NodeHeader* element, int32_t& kind, int32_t& position);
// Writes the pair as two int32 (kind, position), and reads it back as an element (null for none).
void Prj_WriteElementRef(Strm_Stream& stream, const NodeHeader* element);
NodeHeader* Prj_ReadElementRef(Strm_Stream& stream);
