// The instruction set: the one table of opcodes (number, name, operands and
// how the loader treats them) that the loader, the interpreter and the
// project's assembler share. The list below is the definition of every
// instruction; the interpreter's dispatch table is built from it, so the
// numbering cannot drift between the three.
#pragma once
#include <cstdint>

// How an instruction's operands are read and relocated.
enum AmxOperand : uint8_t {
  AMXO_NONE,      // no operand
  AMXO_VALUE,     // one cell: a value, data address, offset or width
  AMXO_CODE,      // one cell: a code address, made absolute at load
  AMXO_JREL,      // one cell: a byte offset from the next instruction
  AMXO_NATIVE,    // one cell: a native's index
  AMXO_FUNCTION,  // one cell: a native function's address (SYSREQ.D, patched in only)
  AMXO_TWO,       // two cells of values (LINE, SRANGE)
  AMXO_BYTES,     // a byte count, then that many bytes padded to whole cells
  AMXO_CASETBL,   // a record count n, the default address, then n value/address pairs
};

// X(enumerator, name, operand kind), in opcode order from 1.
#define AMX_OPCODE_LIST(X) \
  X(LOAD_PRI, "load.pri", AMXO_VALUE) X(LOAD_ALT, "load.alt", AMXO_VALUE) \
  X(LOAD_S_PRI, "load.s.pri", AMXO_VALUE) X(LOAD_S_ALT, "load.s.alt", AMXO_VALUE) \
  X(LREF_PRI, "lref.pri", AMXO_VALUE) X(LREF_ALT, "lref.alt", AMXO_VALUE) \
  X(LREF_S_PRI, "lref.s.pri", AMXO_VALUE) X(LREF_S_ALT, "lref.s.alt", AMXO_VALUE) \
  X(LOAD_I, "load.i", AMXO_NONE) X(LODB_I, "lodb.i", AMXO_VALUE) \
  X(CONST_PRI, "const.pri", AMXO_VALUE) X(CONST_ALT, "const.alt", AMXO_VALUE) \
  X(ADDR_PRI, "addr.pri", AMXO_VALUE) X(ADDR_ALT, "addr.alt", AMXO_VALUE) \
  X(STOR_PRI, "stor.pri", AMXO_VALUE) X(STOR_ALT, "stor.alt", AMXO_VALUE) \
  X(STOR_S_PRI, "stor.s.pri", AMXO_VALUE) X(STOR_S_ALT, "stor.s.alt", AMXO_VALUE) \
  X(SREF_PRI, "sref.pri", AMXO_VALUE) X(SREF_ALT, "sref.alt", AMXO_VALUE) \
  X(SREF_S_PRI, "sref.s.pri", AMXO_VALUE) X(SREF_S_ALT, "sref.s.alt", AMXO_VALUE) \
  X(STOR_I, "stor.i", AMXO_NONE) X(STRB_I, "strb.i", AMXO_VALUE) \
  X(LIDX, "lidx", AMXO_NONE) X(LIDX_B, "lidx.b", AMXO_VALUE) \
  X(IDXADDR, "idxaddr", AMXO_NONE) X(IDXADDR_B, "idxaddr.b", AMXO_VALUE) \
  X(ALIGN_PRI, "align.pri", AMXO_VALUE) X(ALIGN_ALT, "align.alt", AMXO_VALUE) \
  X(LCTRL, "lctrl", AMXO_VALUE) X(SCTRL, "sctrl", AMXO_VALUE) \
  X(MOVE_PRI, "move.pri", AMXO_NONE) X(MOVE_ALT, "move.alt", AMXO_NONE) \
  X(XCHG, "xchg", AMXO_NONE) X(PUSH_PRI, "push.pri", AMXO_NONE) \
  X(PUSH_ALT, "push.alt", AMXO_NONE) X(PUSH_R, "push.r", AMXO_VALUE) \
  X(PUSH_C, "push.c", AMXO_VALUE) X(PUSH, "push", AMXO_VALUE) \
  X(PUSH_S, "push.s", AMXO_VALUE) X(POP_PRI, "pop.pri", AMXO_NONE) \
  X(POP_ALT, "pop.alt", AMXO_NONE) X(STACK, "stack", AMXO_VALUE) \
  X(HEAP, "heap", AMXO_VALUE) X(PROC, "proc", AMXO_NONE) \
  X(RET, "ret", AMXO_NONE) X(RETN, "retn", AMXO_NONE) \
  X(CALL, "call", AMXO_CODE) X(CALL_PRI, "call.pri", AMXO_NONE) \
  X(JUMP, "jump", AMXO_CODE) X(JREL, "jrel", AMXO_JREL) \
  X(JZER, "jzer", AMXO_CODE) X(JNZ, "jnz", AMXO_CODE) \
  X(JEQ, "jeq", AMXO_CODE) X(JNEQ, "jneq", AMXO_CODE) \
  X(JLESS, "jless", AMXO_CODE) X(JLEQ, "jleq", AMXO_CODE) \
  X(JGRTR, "jgrtr", AMXO_CODE) X(JGEQ, "jgeq", AMXO_CODE) \
  X(JSLESS, "jsless", AMXO_CODE) X(JSLEQ, "jsleq", AMXO_CODE) \
  X(JSGRTR, "jsgrtr", AMXO_CODE) X(JSGEQ, "jsgeq", AMXO_CODE) \
  X(SHL, "shl", AMXO_NONE) X(SHR, "shr", AMXO_NONE) X(SSHR, "sshr", AMXO_NONE) \
  X(SHL_C_PRI, "shl.c.pri", AMXO_VALUE) X(SHL_C_ALT, "shl.c.alt", AMXO_VALUE) \
  X(SHR_C_PRI, "shr.c.pri", AMXO_VALUE) X(SHR_C_ALT, "shr.c.alt", AMXO_VALUE) \
  X(SMUL, "smul", AMXO_NONE) X(SDIV, "sdiv", AMXO_NONE) X(SDIV_ALT, "sdiv.alt", AMXO_NONE) \
  X(UMUL, "umul", AMXO_NONE) X(UDIV, "udiv", AMXO_NONE) X(UDIV_ALT, "udiv.alt", AMXO_NONE) \
  X(ADD, "add", AMXO_NONE) X(SUB, "sub", AMXO_NONE) X(SUB_ALT, "sub.alt", AMXO_NONE) \
  X(AND, "and", AMXO_NONE) X(OR, "or", AMXO_NONE) X(XOR, "xor", AMXO_NONE) \
  X(NOT, "not", AMXO_NONE) X(NEG, "neg", AMXO_NONE) X(INVERT, "invert", AMXO_NONE) \
  X(ADD_C, "add.c", AMXO_VALUE) X(SMUL_C, "smul.c", AMXO_VALUE) \
  X(ZERO_PRI, "zero.pri", AMXO_NONE) X(ZERO_ALT, "zero.alt", AMXO_NONE) \
  X(ZERO, "zero", AMXO_VALUE) X(ZERO_S, "zero.s", AMXO_VALUE) \
  X(SIGN_PRI, "sign.pri", AMXO_NONE) X(SIGN_ALT, "sign.alt", AMXO_NONE) \
  X(EQ, "eq", AMXO_NONE) X(NEQ, "neq", AMXO_NONE) X(LESS, "less", AMXO_NONE) \
  X(LEQ, "leq", AMXO_NONE) X(GRTR, "grtr", AMXO_NONE) X(GEQ, "geq", AMXO_NONE) \
  X(SLESS, "sless", AMXO_NONE) X(SLEQ, "sleq", AMXO_NONE) X(SGRTR, "sgrtr", AMXO_NONE) \
  X(SGEQ, "sgeq", AMXO_NONE) X(EQ_C_PRI, "eq.c.pri", AMXO_VALUE) X(EQ_C_ALT, "eq.c.alt", AMXO_VALUE) \
  X(INC_PRI, "inc.pri", AMXO_NONE) X(INC_ALT, "inc.alt", AMXO_NONE) X(INC, "inc", AMXO_VALUE) \
  X(INC_S, "inc.s", AMXO_VALUE) X(INC_I, "inc.i", AMXO_NONE) \
  X(DEC_PRI, "dec.pri", AMXO_NONE) X(DEC_ALT, "dec.alt", AMXO_NONE) X(DEC, "dec", AMXO_VALUE) \
  X(DEC_S, "dec.s", AMXO_VALUE) X(DEC_I, "dec.i", AMXO_NONE) \
  X(MOVS, "movs", AMXO_VALUE) X(CMPS, "cmps", AMXO_VALUE) X(FILL, "fill", AMXO_VALUE) \
  X(HALT, "halt", AMXO_VALUE) X(BOUNDS, "bounds", AMXO_VALUE) \
  X(SYSREQ_PRI, "sysreq.pri", AMXO_NONE) X(SYSREQ_C, "sysreq.c", AMXO_NATIVE) \
  X(FILE, "file", AMXO_BYTES) X(LINE, "line", AMXO_TWO) \
  X(SYMBOL, "symbol", AMXO_BYTES) X(SRANGE, "srange", AMXO_TWO) \
  X(JUMP_PRI, "jump.pri", AMXO_NONE) X(SWITCH, "switch", AMXO_CODE) \
  X(CASETBL, "casetbl", AMXO_CASETBL) X(SWAP_PRI, "swap.pri", AMXO_NONE) \
  X(SWAP_ALT, "swap.alt", AMXO_NONE) X(PUSH_ADR, "push.adr", AMXO_VALUE) \
  X(NOP, "nop", AMXO_NONE) X(SYSREQ_D, "sysreq.d", AMXO_FUNCTION) \
  X(SYMTAG, "symtag", AMXO_VALUE) X(BREAK, "break", AMXO_NONE)

enum AmxOp : uint8_t {
  OP_NONE,  // 0 is never a valid opcode
#define AMX_OP_ENUM(op, name, kind) OP_##op,
  AMX_OPCODE_LIST(AMX_OP_ENUM)
#undef AMX_OP_ENUM
  OP_COUNT
};
static_assert(OP_COUNT == 138 && OP_LIDX == 25 && OP_LCTRL == 31 && OP_CALL == 49 && OP_JZER == 53 &&
              OP_SHL == 65 && OP_EQ == 95 && OP_INC_PRI == 107 && OP_MOVS == 117 && OP_HALT == 120 &&
              OP_SYSREQ_PRI == 122 && OP_FILE == 124 && OP_JUMP_PRI == 128 && OP_SWAP_PRI == 131 &&
              OP_SYSREQ_D == 135 && OP_BREAK == 137);

struct AmxOpInfo {
  const char* name;
  AmxOperand operand;
};

inline constexpr AmxOpInfo amxOpcodes[OP_COUNT] = {
  {"", AMXO_NONE},
#define AMX_OP_INFO(op, name, kind) {name, kind},
  AMX_OPCODE_LIST(AMX_OP_INFO)
#undef AMX_OP_INFO
};

// Cells of operands that follow an opcode of this kind. count is the first
// operand, read only by the kinds that carry their own length; -1 when that
// count is impossible.
constexpr int64_t amxOperandCells(AmxOperand kind, cell count) {
  switch (kind) {
  case AMXO_NONE:    return 0;
  case AMXO_TWO:     return 2;
  case AMXO_BYTES:   return count < 0 ? -1 : 1 + ((int64_t)count + 3) / 4;
  case AMXO_CASETBL: return count < 0 ? -1 : 2 + 2 * (int64_t)count;
  default:           return 1;
  }
}

// True for the kinds whose operand count depends on their first operand.
constexpr bool amxCountedOperands(AmxOperand kind) {
  return kind == AMXO_BYTES || kind == AMXO_CASETBL;
}

// False for the instructions after which execution never goes on to the next
// cell: the code may end only with one of them.
constexpr bool amxFallsThrough(int op) {
  switch (op) {
  case OP_HALT: case OP_RET: case OP_RETN: case OP_JUMP: case OP_JREL: case OP_JUMP_PRI:
  case OP_SWITCH: case OP_CASETBL: case OP_FILE:
    return false;
  default:
    return true;
  }
}
