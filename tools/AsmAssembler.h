// The script assembler: turns a readable script source into a program image
// for the abstract machine. Instructions are written by their names in the
// machine's opcode table.
//
// Source, one statement a line; ';' starts a comment:
//   name:                  a label (code or data, by the section it is in)
//   .code / .data          the section that follows
//   .main LABEL            main; without it the program has none
//   .public NAME [LABEL]   a public function (LABEL defaults to NAME)
//   .native NAME           a native, called by name with sysreq.c NAME
//   .pubvar NAME LABEL     a public variable at a data label
//   .tag NAME ID           a tag
//   .library NAME          an extension library
//   .stack CELLS           cells of stack and heap (default 1024)
//   .cell V ...            data cells: numbers, characters 'c', labels
//   .zero N                N zero cells
//   .string "text"         an unpacked string; .packed "text" a packed one
//   MNEMONIC OPERANDS      e.g. "const.pri 5", "jzer done", "call square"
// Operands are numbers (decimal or 0x hex, negative allowed), characters,
// or labels with an optional +N/-N. A code label gives its code address, a
// data label its data address; jrel takes the label it jumps to; sysreq.c
// a native's name; "casetbl DEFAULT V1 L1 V2 L2 ..." writes its own count;
// file and symbol take a quoted text. The code begins with "halt 0" by
// itself, where the outermost function returns, and must end with an
// instruction that does not run on (halt, ret, retn, a jump, switch,
// casetbl or file), as the machine refuses code that runs past its end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AsmOptions {
  int defsize = 8;       // table entry size: 8 (with a name table) or 24
  bool compact = false;  // store code and data in the compact encoding
};

// The image holds the header's size bytes; the machine needs a block of the
// header's stp bytes. On failure error says which line and why.
bool AsmAssemble(const std::string& source, const AsmOptions& options,
                 std::vector<uint8_t>* image, std::string* error);

// The image copied into a block that reaches its stp, ready for amx_Init.
std::vector<uint8_t> AsmLoadBlock(const std::vector<uint8_t>& image);
