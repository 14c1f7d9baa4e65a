// The material table operations the 3D library's drawing and loading need
// from the graphics services. These stand in until the materials exist.
#pragma once
#include <cstdint>

#include "R0Material.h"

// Makes a table of n rows, colour 255, 255, 255 and everything else 0.
int  R0MaterialSystemInit(int n);
// Heap id 0 frees the whole table; another frees the rows that context owns.
void R0MaterialFreeContext();
// Copies the record into the first free row (growing the table when none is
// free): reference count 1, owner the caller's heap id, overlay index -1.
int  R0MaterialAdd(const R0Material* record);
// Name and key (CRC-32 of the name exactly as passed).
void R0MaterialSetName(R0Material* material, const char* name);
int  R0MaterialGetCount();
