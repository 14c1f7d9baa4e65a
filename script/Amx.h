// The abstract machine that runs compiled scripts: the program image format,
// the instance record and the host interface (loading, natives, execution,
// script memory and strings). The instruction set is in AmxOpcode.h.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int32_t  cell;
typedef uint32_t ucell;

// Result codes of the machine; 0 is success.
enum {
  AMX_ERR_NONE,
  AMX_ERR_EXIT,       // 1
  AMX_ERR_ASSERT,     // 2
  AMX_ERR_STACKERR,   // 3 stack and heap collide
  AMX_ERR_BOUNDS,     // 4
  AMX_ERR_MEMACCESS,  // 5
  AMX_ERR_INVINSTR,   // 6
  AMX_ERR_STACKLOW,   // 7
  AMX_ERR_HEAPLOW,    // 8
  AMX_ERR_CALLBACK,   // 9 no native dispatcher
  AMX_ERR_NATIVE,     // 10
  AMX_ERR_DIVIDE,     // 11
  AMX_ERR_SLEEP,      // 12
  AMX_ERR_MEMORY = 16,
  AMX_ERR_FORMAT,     // 17
  AMX_ERR_VERSION,    // 18
  AMX_ERR_NOTFOUND,   // 19
  AMX_ERR_INDEX,      // 20
  AMX_ERR_INIT = 22,
  AMX_ERR_USERDATA,   // 23
  AMX_ERR_INIT_JIT,   // 24
  AMX_ERR_PARAMS,     // 25
  AMX_ERR_DOMAIN,     // 26 a maths function outside its domain
};

enum {
  AMX_MAGIC = 0xF1E0,
  AMX_MIN_FILE_VERSION = 6,
  AMX_MAX_FILE_VERSION = 8,   // newest file layout this machine reads
  AMX_MIN_AMX_VERSION = 6,
  AMX_MAX_AMX_VERSION = 8,    // newest machine a file may ask for
  AMX_HEADER_SIZE = 56,
  AMX_NAME_MAX = 127,         // longest name a name table may announce
  AMX_USERTAGS = 4,
  AMX_STACK_MARGIN = 16 * 4,  // bytes the stack keeps above the heap
  AMX_EXEC_MAIN = -1,
  AMX_EXEC_CONT = -2,
};

// Header flags (the compact bit is the only one the machine acts on).
enum { AMX_FLAG_COMPACT = 0x04 };
// Instance flags.
enum { AMX_FLAG_NTVREG = 0x1000, AMX_FLAG_BROWSE = 0x4000, AMX_FLAG_RELOC = 0x8000 };

#pragma pack(push, 1)
struct AMX_HEADER {
  int32_t  size;          // stored image: header, tables, code and data
  uint16_t magic;
  uint8_t  file_version;
  uint8_t  amx_version;
  int16_t  flags;
  int16_t  defsize;       // table entry size: 8 or 24
  int32_t  cod, dat, hea, stp, cip;
  int32_t  publics, natives, libraries, pubvars, tags, nametable;
};
// One table entry: an address, then a name offset (defsize 8) or, with
// defsize 24, the name itself in the 20 bytes that follow the address.
struct AMX_FUNCSTUB {
  ucell    address;
  uint32_t nameofs;
};
#pragma pack(pop)
static_assert(sizeof(AMX_HEADER) == AMX_HEADER_SIZE);
static_assert(offsetof(AMX_HEADER, cod) == 12 && offsetof(AMX_HEADER, nametable) == 52);
static_assert(sizeof(AMX_FUNCSTUB) == 8);

struct AMX;
typedef cell (*AMX_NATIVE)(AMX* amx, const cell* params);
typedef int (*AMX_CALLBACK)(AMX* amx, cell index, cell* result, const cell* params);
typedef int (*AMX_DEBUG)(AMX* amx);

struct AMX_NATIVE_INFO {
  const char* name;
  AMX_NATIVE func;
};

struct AMX {
  unsigned char* base;      // the program image; null when empty
  unsigned char* data;      // a separate data section (clones), else null
  AMX_CALLBACK callback;
  AMX_DEBUG debug;
  cell cip, frm, hea, hlw, stk, stp;
  int flags;
  long usertags[AMX_USERTAGS];
  void* userdata[AMX_USERTAGS];
  int error;
  int paramcount;
  cell pri, alt, reset_stk, reset_hea;
  cell sysreq_d;
  // One bit per code cell, set where an instruction starts: every code
  // address the interpreter follows must be one. Made by amx_Init, owned by
  // the instance, freed by amx_Cleanup.
  unsigned char* codemap;
};

uint16_t* amx_Align16(uint16_t* v);
uint32_t* amx_Align32(uint32_t* v);
uint64_t* amx_Align64(uint64_t* v);

// Loading. amx_Init takes the length of the block that holds the image: the
// image is outside input, and the block must reach the header's stp.
int amx_Init(AMX* amx, void* program, uint32_t blocksize);
int amx_InitJIT(AMX* amx, void* reloc_table, void* native_code);
int amx_Cleanup(AMX* amx);
// The data block of a clone holds stp minus dat bytes.
int amx_Clone(AMX* clone, AMX* source, void* data);
int amx_Flags(AMX* amx, uint16_t* flags);
int amx_MemInfo(AMX* amx, long* codesize, long* datasize, long* stackheap);

// Tables and lookups. Name buffers hold amx_NameLength characters plus one.
int amx_NameLength(AMX* amx, int* length);
int amx_NumNatives(AMX* amx, int* number);
int amx_NumPublics(AMX* amx, int* number);
int amx_NumPubVars(AMX* amx, int* number);
int amx_NumTags(AMX* amx, int* number);
int amx_GetNative(AMX* amx, int index, char* name);
int amx_GetPublic(AMX* amx, int index, char* name);
int amx_GetPubVar(AMX* amx, int index, char* name, cell* address);
int amx_GetTag(AMX* amx, int index, char* name, cell* tag_id);
int amx_FindNative(AMX* amx, const char* name, int* index);
int amx_FindPublic(AMX* amx, const char* name, int* index);
int amx_FindPubVar(AMX* amx, const char* name, cell* address);
int amx_FindTagId(AMX* amx, cell tag_id, char* name);

int amx_GetUserData(AMX* amx, long tag, void** ptr);
int amx_SetUserData(AMX* amx, long tag, void* ptr);

// Natives.
int amx_Register(AMX* amx, const AMX_NATIVE_INFO* list, int number);
AMX_NATIVE_INFO* amx_NativeInfo(const char* name, AMX_NATIVE func);
int amx_Callback(AMX* amx, cell index, cell* result, const cell* params);
int amx_SetCallback(AMX* amx, AMX_CALLBACK callback);
int amx_SetDebugHook(AMX* amx, AMX_DEBUG debug);
int amx_RaiseError(AMX* amx, int error);

// Execution: index is a public function, AMX_EXEC_MAIN or AMX_EXEC_CONT.
int amx_Push(AMX* amx, cell value);
int amx_PushArray(AMX* amx, cell* amx_addr, cell** phys_addr, const cell array[], int numcells);
// text is a char string, or a char16_t string when use_wchar is set.
int amx_PushString(AMX* amx, cell* amx_addr, cell** phys_addr, const void* text, int pack, int use_wchar);
int amx_Exec(AMX* amx, cell* retval, int index);

// Script memory.
int amx_GetAddr(AMX* amx, cell amx_addr, cell** phys_addr);
int amx_Allot(AMX* amx, int cells, cell* amx_addr, cell** phys_addr);
int amx_Release(AMX* amx, cell amx_addr);

// Script strings: unpacked (one character a cell) or packed (four a cell,
// the first in the top byte). dest and source are char or char16_t strings
// by use_wchar; SetString's size counts cells, GetString's characters.
int amx_StrLen(const cell* cstring, int* length);
int amx_SetString(cell* dest, const void* source, int pack, int use_wchar, size_t size);
int amx_GetString(void* dest, const cell* source, int use_wchar, size_t size);

int amx_UTF8Get(const char* string, const char** endptr, cell* value);
int amx_UTF8Put(char* string, char** endptr, int maxchars, cell value);
int amx_UTF8Check(const char* string, int* length);
int amx_UTF8Len(const cell* cstr, int* length);
