// The interpreter and the default native dispatcher. Dispatch goes through a
// table of handler addresses indexed by opcode, built from the opcode list so
// that it follows the loader's numbering. The loader guarantees that every
// opcode is known and that the code cannot run past its end; the interpreter
// checks the rest as it goes: every data access against the data section,
// heap and stack, every code address it follows against the instruction
// starts, and the margin between stack and heap.
#include "AmxInternal.h"
#include "AmxOpcode.h"
#include <climits>

namespace {

// Accesses of width bytes at a data address: below the heap top, or in the
// stack below the zero cell at its top (which keeps every string ended).
inline bool valid(cell address, ucell width, cell hea, cell stk, cell stp) {
  ucell a = (ucell)address;
  return (a < (ucell)hea && width <= (ucell)hea - a) ||
         (a >= (ucell)stk && a < (ucell)stp && width <= (ucell)stp - a);
}

cell load(const unsigned char* p) {
  cell v;
  memcpy(&v, p, 4);
  return v;
}

void store(unsigned char* p, cell v) { memcpy(p, &v, 4); }

// A call refused at its entry takes the host's pushed arguments with it:
// the next run starts on the stack the host found before pushing.
int refuse(AMX* amx, int err) {
  amx->stk += amx->paramcount * 4;
  amx->paramcount = 0;
  return err;
}

int numNatives(const AMX* amx) {
  const AMX_HEADER* h = amxHeader(amx);
  return (h->libraries - h->natives) / h->defsize;
}

}  // namespace

int amx_Callback(AMX* amx, cell index, cell* result, const cell* params) {
  if (index < 0 || index >= numNatives(amx))
    return AMX_ERR_INDEX;
  AMX_NATIVE f = (AMX_NATIVE)(uintptr_t)amxEntry(amx, amxHeader(amx)->natives, index)->address;
  if (!f)
    return AMX_ERR_NOTFOUND;
  // Patch the calling SYSREQ.C (the instruction just before amx->cip) into a
  // direct call. A SYSREQ.pri is never patched: the cell two before it cannot
  // be the start of a SYSREQ.C, as SYSREQ.pri itself starts an instruction.
  ucell at = (ucell)amx->cip - 8;
  cell* code = (cell*)amxCode(amx);
  if (amx->sysreq_d && amx->cip >= 8 && amxIsInstruction(amx, at) &&
      code[at / 4] == OP_SYSREQ_C && code[at / 4 + 1] == index) {
    code[at / 4] = amx->sysreq_d;
    code[at / 4 + 1] = (cell)(uintptr_t)f;
  }
  amx->error = AMX_ERR_NONE;
  *result = f(amx, params);
  return amx->error;
}

int amx_Exec(AMX* amx, cell* retval, int index) {
  if (!amx)
    return AMX_ERR_PARAMS;
  if (!amx->callback)
    return AMX_ERR_CALLBACK;
  if (!(amx->flags & AMX_FLAG_NTVREG))
    return AMX_ERR_NOTFOUND;
  if (!(amx->flags & AMX_FLAG_RELOC))
    return AMX_ERR_INIT;
  const AMX_HEADER* h = amxHeader(amx);
  unsigned char* const data = amxDataSection(amx);
  const unsigned char* const code = amxCode(amx);
  const cell stp = amx->stp, hlw = amx->hlw;
  const unsigned char* const map = amx->codemap;
  const ucell codeCells = amxCodeSize(amx) / 4;
  cell pri = 0, alt = 0, frm = amx->frm, stk = amx->stk, hea = amx->hea;
  cell resetStk = 0, resetHea = 0;
  ucell entry;
  if (index == AMX_EXEC_CONT) {
    pri = amx->pri;
    alt = amx->alt;
    resetStk = amx->reset_stk;
    resetHea = amx->reset_hea;
    entry = (ucell)amx->cip;
    if (!amxIsInstruction(amx, entry))
      return AMX_ERR_MEMACCESS;
  } else if (index == AMX_EXEC_MAIN) {
    if (h->cip < 0)
      return refuse(amx, AMX_ERR_INDEX);
    entry = (ucell)h->cip;
  } else {
    if (index < 0 || index >= (h->natives - h->publics) / h->defsize)
      return refuse(amx, AMX_ERR_INDEX);
    entry = amxEntry(amx, h->publics, index)->address;
  }
  if (stk > stp)
    return AMX_ERR_STACKLOW;
  if (hea < hlw)
    return AMX_ERR_HEAPLOW;
  if (index != AMX_EXEC_CONT) {
    // The run leaves the stack as it was before the host pushed arguments.
    resetStk = stk + amx->paramcount * 4;
    resetHea = hea;
    if (amxCollides(stk - 8, hea))
      return refuse(amx, AMX_ERR_STACKERR);
    stk -= 4;
    store(data + stk, amx->paramcount * 4);
    stk -= 4;
    store(data + stk, 0);  // returns to the HALT 0 at code address 0
    amx->paramcount = 0;
  }
  const cell* cip = (const cell*)(code + entry);
  int err = AMX_ERR_NONE;
  cell operand;
  int64_t moved;  // a new stack or heap top, before its checks
  bool direct;    // a native call through an address patched in by the machine

  auto codeOffset = [code](const cell* p) { return (cell)((const unsigned char*)p - code); };
  auto absolute = [code](cell target) { return (int64_t)(ucell)target - (int64_t)(uintptr_t)code; };

#define AMX_OP_LABEL(op, name, kind) &&op_##op,
  static const void* const dispatch[OP_COUNT] = {&&op_NONE, AMX_OPCODE_LIST(AMX_OP_LABEL)};
#undef AMX_OP_LABEL
#define NEXT goto* dispatch[*cip++]
#define FAIL(code_) do { err = (code_); goto done; } while (0)
#define CHECK(address, width) do { if (!valid((address), (width), hea, stk, stp)) FAIL(AMX_ERR_MEMACCESS); } while (0)
#define PUSH_VALUE(v) do { if (amxCollides(stk - 4, hea)) FAIL(AMX_ERR_STACKERR); \
                           stk -= 4; store(data + stk, (v)); } while (0)
#define POP_VALUE(v) do { if (stk > stp - 4) FAIL(AMX_ERR_STACKLOW); \
                          (v) = load(data + stk); stk += 4; } while (0)
// What a native or the debug hook sees, and where a nested run starts.
#define KEEP_STATE() do { amx->cip = codeOffset(cip); amx->frm = frm; amx->stk = stk; amx->hea = hea; } while (0)
#define JUMP_TO(offset) do { int64_t o_ = (offset); if (!amxMapHas(map, codeCells, o_)) FAIL(AMX_ERR_MEMACCESS); \
                             cip = (const cell*)(code + o_); } while (0)

  NEXT;

op_NONE: FAIL(AMX_ERR_INVINSTR);
op_LOAD_PRI: operand = *cip++; CHECK(operand, 4); pri = load(data + operand); NEXT;
op_LOAD_ALT: operand = *cip++; CHECK(operand, 4); alt = load(data + operand); NEXT;
op_LOAD_S_PRI: operand = frm + *cip++; CHECK(operand, 4); pri = load(data + operand); NEXT;
op_LOAD_S_ALT: operand = frm + *cip++; CHECK(operand, 4); alt = load(data + operand); NEXT;
op_LREF_PRI: operand = *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); pri = load(data + operand); NEXT;
op_LREF_ALT: operand = *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); alt = load(data + operand); NEXT;
op_LREF_S_PRI: operand = frm + *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); pri = load(data + operand); NEXT;
op_LREF_S_ALT: operand = frm + *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); alt = load(data + operand); NEXT;
op_LOAD_I: CHECK(pri, 4); pri = load(data + pri); NEXT;
op_LODB_I:
  operand = *cip++;
  if (operand != 1 && operand != 2 && operand != 4)
    FAIL(AMX_ERR_INVINSTR);
  CHECK(pri, operand);
  {
    ucell v = 0;
    memcpy(&v, data + pri, operand);
    pri = (cell)v;
  }
  NEXT;
op_CONST_PRI: pri = *cip++; NEXT;
op_CONST_ALT: alt = *cip++; NEXT;
op_ADDR_PRI: pri = frm + *cip++; NEXT;
op_ADDR_ALT: alt = frm + *cip++; NEXT;
op_STOR_PRI: operand = *cip++; CHECK(operand, 4); store(data + operand, pri); NEXT;
op_STOR_ALT: operand = *cip++; CHECK(operand, 4); store(data + operand, alt); NEXT;
op_STOR_S_PRI: operand = frm + *cip++; CHECK(operand, 4); store(data + operand, pri); NEXT;
op_STOR_S_ALT: operand = frm + *cip++; CHECK(operand, 4); store(data + operand, alt); NEXT;
op_SREF_PRI: operand = *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); store(data + operand, pri); NEXT;
op_SREF_ALT: operand = *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); store(data + operand, alt); NEXT;
op_SREF_S_PRI: operand = frm + *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); store(data + operand, pri); NEXT;
op_SREF_S_ALT: operand = frm + *cip++; CHECK(operand, 4); operand = load(data + operand);
  CHECK(operand, 4); store(data + operand, alt); NEXT;
op_STOR_I: CHECK(alt, 4); store(data + alt, pri); NEXT;
op_STRB_I:
  operand = *cip++;
  if (operand != 1 && operand != 2 && operand != 4)
    FAIL(AMX_ERR_INVINSTR);
  CHECK(alt, operand);
  memcpy(data + alt, &pri, operand);  // the low bytes on this byte order
  NEXT;
op_LIDX: operand = (cell)((ucell)alt + (ucell)pri * 4); CHECK(operand, 4); pri = load(data + operand); NEXT;
op_LIDX_B: operand = (cell)((ucell)alt + ((ucell)pri << (*cip++ & 31)));
  CHECK(operand, 4); pri = load(data + operand); NEXT;
op_IDXADDR: pri = (cell)((ucell)alt + (ucell)pri * 4); NEXT;
op_IDXADDR_B: pri = (cell)((ucell)alt + ((ucell)pri << (*cip++ & 31))); NEXT;
// Packed strings keep their first character in the top byte: on this byte
// order a byte offset flips within its cell.
op_ALIGN_PRI: operand = *cip++; if (operand > 0 && operand < 4) pri ^= 4 - operand; NEXT;
op_ALIGN_ALT: operand = *cip++; if (operand > 0 && operand < 4) alt ^= 4 - operand; NEXT;
op_LCTRL:
  switch (*cip++) {
  case 0: pri = h->cod; break;
  case 1: pri = h->dat; break;
  case 2: pri = hea; break;
  case 3: pri = stp; break;
  case 4: pri = stk; break;
  case 5: pri = frm; break;
  case 6: pri = codeOffset(cip); break;
  default: FAIL(AMX_ERR_INVINSTR);
  }
  NEXT;
op_SCTRL:
  moved = pri;
  switch (*cip++) {
  case 2: goto moveHeap;
  case 4: goto moveStack;
  case 5: frm = pri; NEXT;
  case 6: JUMP_TO(pri); NEXT;
  default: FAIL(AMX_ERR_INVINSTR);
  }
op_MOVE_PRI: pri = alt; NEXT;
op_MOVE_ALT: alt = pri; NEXT;
op_XCHG: operand = pri; pri = alt; alt = operand; NEXT;
op_PUSH_PRI: PUSH_VALUE(pri); NEXT;
op_PUSH_ALT: PUSH_VALUE(alt); NEXT;
op_PUSH_R:  // pushes pri as many times as the operand says
  for (operand = *cip++; operand > 0; operand--)
    PUSH_VALUE(pri);
  NEXT;
op_PUSH_C: PUSH_VALUE(*cip++); NEXT;
op_PUSH: operand = *cip++; CHECK(operand, 4); PUSH_VALUE(load(data + operand)); NEXT;
op_PUSH_S: operand = frm + *cip++; CHECK(operand, 4); PUSH_VALUE(load(data + operand)); NEXT;
op_POP_PRI: POP_VALUE(pri); NEXT;
op_POP_ALT: POP_VALUE(alt); NEXT;
// STACK and HEAP move by a constant, SCTRL 4 and 2 set the register; alt
// gets the old value of the moved one.
op_STACK: alt = stk; moved = (int64_t)stk + *cip++; goto moveStack;
op_HEAP: alt = hea; moved = (int64_t)hea + *cip++; goto moveHeap;
moveStack:
  if (moved > stp)
    FAIL(AMX_ERR_STACKLOW);
  if (moved - hea < AMX_STACK_MARGIN)
    FAIL(AMX_ERR_STACKERR);
  stk = (cell)moved;
  NEXT;
moveHeap:
  if (moved < hlw)
    FAIL(AMX_ERR_HEAPLOW);
  if (stk - moved < AMX_STACK_MARGIN)
    FAIL(AMX_ERR_STACKERR);
  hea = (cell)moved;
  NEXT;
op_PROC: PUSH_VALUE(frm); frm = stk; NEXT;
op_RET: POP_VALUE(frm); POP_VALUE(operand); JUMP_TO(operand); NEXT;
op_RETN: {
  POP_VALUE(frm);
  POP_VALUE(operand);
  cell bytes = stk <= stp - 4 ? load(data + stk) : -1;
  if (bytes < 0 || (int64_t)stk + 4 + bytes > stp)
    FAIL(AMX_ERR_STACKLOW);
  stk += 4 + bytes;
  JUMP_TO(operand);
  NEXT;
}
op_CALL: PUSH_VALUE(codeOffset(cip + 1)); JUMP_TO(absolute(*cip)); NEXT;
op_CALL_PRI: PUSH_VALUE(codeOffset(cip)); JUMP_TO(pri); NEXT;
op_JUMP: JUMP_TO(absolute(*cip)); NEXT;
op_JREL: JUMP_TO((int64_t)codeOffset(cip + 1) + *cip); NEXT;
#define JUMP_IF(condition) do { if (condition) JUMP_TO(absolute(*cip)); else cip++; NEXT; } while (0)
op_JZER: JUMP_IF(pri == 0);
op_JNZ: JUMP_IF(pri != 0);
op_JEQ: JUMP_IF(pri == alt);
op_JNEQ: JUMP_IF(pri != alt);
op_JLESS: JUMP_IF((ucell)pri < (ucell)alt);
op_JLEQ: JUMP_IF((ucell)pri <= (ucell)alt);
op_JGRTR: JUMP_IF((ucell)pri > (ucell)alt);
op_JGEQ: JUMP_IF((ucell)pri >= (ucell)alt);
op_JSLESS: JUMP_IF(pri < alt);
op_JSLEQ: JUMP_IF(pri <= alt);
op_JSGRTR: JUMP_IF(pri > alt);
op_JSGEQ: JUMP_IF(pri >= alt);
#undef JUMP_IF
op_SHL: pri = (cell)((ucell)pri << (alt & 31)); NEXT;
op_SHR: pri = (cell)((ucell)pri >> (alt & 31)); NEXT;
op_SSHR: pri >>= (alt & 31); NEXT;
op_SHL_C_PRI: pri = (cell)((ucell)pri << (*cip++ & 31)); NEXT;
op_SHL_C_ALT: alt = (cell)((ucell)alt << (*cip++ & 31)); NEXT;
op_SHR_C_PRI: pri = (cell)((ucell)pri >> (*cip++ & 31)); NEXT;
op_SHR_C_ALT: alt = (cell)((ucell)alt >> (*cip++ & 31)); NEXT;
op_SMUL:
op_UMUL: pri = (cell)((ucell)pri * (ucell)alt); NEXT;
// Division truncates toward zero; the remainder goes to alt.
op_SDIV: operand = alt; goto signedDivide;
op_SDIV_ALT: operand = pri; pri = alt; goto signedDivide;
signedDivide:
  if (operand == 0)
    FAIL(AMX_ERR_DIVIDE);
  if (pri == INT_MIN && operand == -1) {
    alt = 0;  // the quotient wraps to INT_MIN
  } else {
    alt = pri % operand;
    pri /= operand;
  }
  NEXT;
op_UDIV: operand = alt; goto unsignedDivide;
op_UDIV_ALT: operand = pri; pri = alt; goto unsignedDivide;
unsignedDivide:
  if (operand == 0)
    FAIL(AMX_ERR_DIVIDE);
  alt = (cell)((ucell)pri % (ucell)operand);
  pri = (cell)((ucell)pri / (ucell)operand);
  NEXT;
op_ADD: pri = (cell)((ucell)pri + (ucell)alt); NEXT;
op_SUB: pri = (cell)((ucell)pri - (ucell)alt); NEXT;
op_SUB_ALT: pri = (cell)((ucell)alt - (ucell)pri); NEXT;
op_AND: pri &= alt; NEXT;
op_OR: pri |= alt; NEXT;
op_XOR: pri ^= alt; NEXT;
op_NOT: pri = !pri; NEXT;
op_NEG: pri = (cell)(0u - (ucell)pri); NEXT;
op_INVERT: pri = ~pri; NEXT;
op_ADD_C: pri = (cell)((ucell)pri + (ucell)*cip++); NEXT;
op_SMUL_C: pri = (cell)((ucell)pri * (ucell)*cip++); NEXT;
op_ZERO_PRI: pri = 0; NEXT;
op_ZERO_ALT: alt = 0; NEXT;
op_ZERO: operand = *cip++; CHECK(operand, 4); store(data + operand, 0); NEXT;
op_ZERO_S: operand = frm + *cip++; CHECK(operand, 4); store(data + operand, 0); NEXT;
op_SIGN_PRI: pri = (int8_t)pri; NEXT;
op_SIGN_ALT: alt = (int8_t)alt; NEXT;
op_EQ: pri = pri == alt; NEXT;
op_NEQ: pri = pri != alt; NEXT;
op_LESS: pri = (ucell)pri < (ucell)alt; NEXT;
op_LEQ: pri = (ucell)pri <= (ucell)alt; NEXT;
op_GRTR: pri = (ucell)pri > (ucell)alt; NEXT;
op_GEQ: pri = (ucell)pri >= (ucell)alt; NEXT;
op_SLESS: pri = pri < alt; NEXT;
op_SLEQ: pri = pri <= alt; NEXT;
op_SGRTR: pri = pri > alt; NEXT;
op_SGEQ: pri = pri >= alt; NEXT;
op_EQ_C_PRI: pri = pri == *cip++; NEXT;
op_EQ_C_ALT: pri = alt == *cip++; NEXT;
op_INC_PRI: pri = (cell)((ucell)pri + 1); NEXT;
op_INC_ALT: alt = (cell)((ucell)alt + 1); NEXT;
op_INC: operand = *cip++; goto increment;
op_INC_S: operand = frm + *cip++; goto increment;
op_INC_I: operand = pri; goto increment;
increment:
  CHECK(operand, 4);
  store(data + operand, (cell)((ucell)load(data + operand) + 1));
  NEXT;
op_DEC_PRI: pri = (cell)((ucell)pri - 1); NEXT;
op_DEC_ALT: alt = (cell)((ucell)alt - 1); NEXT;
op_DEC: operand = *cip++; goto decrement;
op_DEC_S: operand = frm + *cip++; goto decrement;
op_DEC_I: operand = pri; goto decrement;
decrement:
  CHECK(operand, 4);
  store(data + operand, (cell)((ucell)load(data + operand) - 1));
  NEXT;
// The block operations take a byte count: MOVS copies it from pri to alt,
// CMPS compares alt's bytes with pri's (pri -1, 0 or 1), FILL stores pri
// into each cell of it at alt (whole cells only).
op_MOVS: operand = *cip++; CHECK(pri, operand); CHECK(alt, operand);
  memmove(data + alt, data + pri, operand); NEXT;
op_CMPS: {
  operand = *cip++;
  CHECK(pri, operand);
  CHECK(alt, operand);
  int order = memcmp(data + alt, data + pri, operand);
  pri = (order > 0) - (order < 0);
  NEXT;
}
op_FILL:
  operand = *cip++;
  if (operand & 3)
    FAIL(AMX_ERR_INVINSTR);
  CHECK(alt, operand);
  for (cell at = 0; at < operand; at += 4)
    store(data + alt + at, pri);
  NEXT;
op_HALT: err = *cip++; goto done;
op_BOUNDS: if ((ucell)pri > (ucell)*cip++) FAIL(AMX_ERR_BOUNDS); NEXT;

// The index of SYSREQ.pri and SYSREQ.C comes from the script and goes to the
// dispatcher whatever its sign; only the machine's own SYSREQ.D calls an
// address directly.
op_SYSREQ_PRI: operand = pri; direct = false; goto callNative;
op_SYSREQ_C: operand = *cip++; direct = false; goto callNative;
op_SYSREQ_D: cip++; direct = true; goto callNative;
callNative: {
  // params: the byte count of the arguments, then the arguments, all on
  // the stack.
  if (stk > stp - 4)
    FAIL(AMX_ERR_STACKLOW);
  const cell* params = (const cell*)(data + stk);
  if (params[0] < 0 || (int64_t)stk + 4 + params[0] > stp)
    FAIL(AMX_ERR_MEMACCESS);
  KEEP_STATE();  // a native may run another function of this instance
  if (!direct) {
    err = amx->callback(amx, operand, &pri, params);
  } else {
    amx->error = AMX_ERR_NONE;
    pri = ((AMX_NATIVE)(uintptr_t)cip[-1])(amx, params);
    err = amx->error;
  }
  hea = amx->hea;  // a native may allot heap cells
  if (err == AMX_ERR_SLEEP)
    goto sleep;
  if (err)
    goto done;
  NEXT;
}
op_FILE: FAIL(AMX_ERR_INVINSTR);
op_LINE: cip += 2; NEXT;
op_SYMBOL: cip += amxOperandCells(AMXO_BYTES, *cip); NEXT;
op_SRANGE: cip += 2; NEXT;
op_JUMP_PRI: JUMP_TO(pri); NEXT;
op_SWITCH: {
  int64_t table = absolute(*cip);
  if (!amxMapHas(map, codeCells, table) || load(code + table) != OP_CASETBL)
    FAIL(AMX_ERR_MEMACCESS);
  const cell* record = (const cell*)(code + table) + 1;  // count, default, pairs
  cell target = record[1];
  for (cell k = 0; k < record[0]; k++)
    if (record[2 + 2 * k] == pri) {
      target = record[3 + 2 * k];
      break;
    }
  JUMP_TO(absolute(target));
  NEXT;
}
op_CASETBL: FAIL(AMX_ERR_INVINSTR);
op_SWAP_PRI: if (stk > stp - 4) FAIL(AMX_ERR_STACKLOW);
  operand = load(data + stk); store(data + stk, pri); pri = operand; NEXT;
op_SWAP_ALT: if (stk > stp - 4) FAIL(AMX_ERR_STACKLOW);
  operand = load(data + stk); store(data + stk, alt); alt = operand; NEXT;
op_PUSH_ADR: PUSH_VALUE(frm + *cip++); NEXT;
op_NOP: NEXT;
op_SYMTAG: cip++; NEXT;
op_BREAK:
  if (!amx->debug)
    NEXT;
  KEEP_STATE();
  err = amx->debug(amx);
  if (err == AMX_ERR_SLEEP)
    goto sleep;
  if (err)
    goto done;
  NEXT;

#undef NEXT
#undef FAIL
#undef CHECK
#undef PUSH_VALUE
#undef POP_VALUE
#undef JUMP_TO
#undef KEEP_STATE

sleep:
  // The continuation (index -2) goes on from here, on this stack and heap;
  // its own end restores the ones recorded at the start.
  amx->reset_stk = resetStk;
  amx->reset_hea = resetHea;
  resetStk = stk;
  resetHea = hea;
  err = AMX_ERR_SLEEP;
done:
  // Finished or failed: the next run starts afresh on the recorded stack.
  amx->pri = pri;
  amx->alt = alt;
  amx->frm = frm;
  amx->cip = codeOffset(cip);
  amx->stk = resetStk;
  amx->hea = resetHea;
  if (retval)
    *retval = pri;
  return err;
}
