// The archive manifest: a readable description of an archive, one statement
// a line, read into the builder's chunk tree.
//
//   # a comment, to the end of the line
//   cat [TYPE]                      a "CAT " chunk; its chunks follow up to "end"
//   form TYPE [OPTIONS]             a big-endian form, up to "end"
//   riff TYPE [OPTIONS]             a little-endian form, up to "end"
//     OPTIONS: version MAJOR.MINOR (1.0), pool N (1), flags N (the whole
//              flags word instead of the pool), first ID (0), code CODE
//     entry VALUES                  a table entry (the form is a table)
//     entry empty                   an empty slot of the table
//     data VALUES                   bytes of the single block (the form is a block)
//     + VALUES                      more bytes of the last entry or block
//   end
//   chunk ID VALUES                 any other chunk; readers skip it
//
// VALUES are numbers after a width word that holds until the next one (u8,
// u16, u32, f32; numbers decimal, 0x hexadecimal or negative), text "..."
// (the characters, no terminator; \" and \\ inside), zeros N, and file PATH
// (a file's bytes as they are, the path relative to the manifest's folder),
// drawobject PATH (a model draw-object resource over the PRO file PATH).
#pragma once
#include "ArcBuilder.h"

#include <string>

// Reads the manifest; files named in it are read relative to folder. False
// with "line N: ..." in *error for a manifest that does not read.
bool ArcParseManifest(const std::string& text, const std::string& folder, ArcChunk* top, std::string* error);
