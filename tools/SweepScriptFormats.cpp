// Sweep row of compiled script images: each is loaded as the scripting
// manager loads one (copied into a block of the header's stack-top size,
// initialised, natives bound), its publics looked up, and its main and
// publics run within a time budget before the instance is cleared.
#include "SweepDriver.h"

#include "Amx.h"
#include "AmxNatives.h"
#include "AsmAssembler.h"
#include "R0Memory.h"
#include "ScScript.h"

#include <cstring>

namespace {

const char* const kSources[] = {
    // A counting loop over data, a public and a native call.
    ".main main\n.public started\n.native setproperty\n.native strlen\n.data\n"
    "name: .string \"started\"\nsum: .cell 0\n.code\n"
    "main: proc\n  const.pri 0\n  const.alt 5\nloop:\n  add.c 1\n  stor.pri sum\n  jsless loop\n"
    "  push.c name\n  push.c 4\n  sysreq.c strlen\n  stack 8\n  retn\n"
    "started: proc\n  push.c name\n  push.pri\n  push.c name\n  push.c 1\n  push.c 16\n"
    "  sysreq.c setproperty\n  stack 20\n  retn\n",
    // Arithmetic and a call with arguments.
    ".main main\n.data\nvalues: .cell 3 5 7\n.code\n"
    "twice: proc\n  load.s.pri 12\n  shl.c.pri 1\n  retn\n"
    "main: proc\n  const.pri values\n  load.i\n  push.pri\n  push.c 4\n  call twice\n  retn\n",
};

void ScriptSeeds(std::vector<SweepBytes>* out) {
  for (const char* source : kSources)
    for (int form = 0; form < 2; ++form) {
      AsmOptions options;
      options.compact = form == 1;
      options.defsize = form == 1 ? 24 : 8;
      SweepBytes image;
      std::string error;
      if (AsmAssemble(source, options, &image, &error)) out->push_back(image);
      else fprintf(stderr, "sqfuzz: a script seed does not assemble: %s\n", error.c_str());
    }
}

SweepResult RunScript(uint8_t* data, uint32_t size) {
  ScScript script = {};
  AMX_HEADER header;
  if (size < sizeof header) return SweepRefused();
  memcpy(&header, data, sizeof header);
  if (header.magic != AMX_MAGIC || header.size < int32_t(sizeof header) || uint32_t(header.size) > size ||
      header.stp < header.size)
    return SweepRefused();
  script.block = R0MemoryAllocZeroed(uint32_t(header.stp));
  if (!script.block) return SweepRefused();
  script.heap = R0MemoryGetHeapID();
  memcpy(script.block, data, size_t(header.size));
  int error = amx_Init(&script.amx, script.block, uint32_t(header.stp));
  if (error == AMX_ERR_NONE) error = ScBindNatives(&script.amx);
  if (error != AMX_ERR_NONE) {
    ScClearScript(&script);
    return SweepRefused();
  }
  int publics = 0;
  amx_NumPublics(&script.amx, &publics);
  char name[AMX_NAME_MAX + 1];
  cell result;
  amx_Exec(&script.amx, &result, AMX_EXEC_MAIN);
  for (int i = 0; i < publics && i < 4; ++i) {
    if (amx_GetPublic(&script.amx, i, name) == AMX_ERR_NONE) amx_Exec(&script.amx, &result, i);
  }
  amx_CoreCleanup(&script.amx);  // the properties it set, which outlive a script otherwise
  ScClearScript(&script);
  return SweepAccepted();
}

}  // namespace

void SweepAddScriptFormats(std::vector<SweepFormat>* rows) {
  rows->push_back({"script-image", ScriptSeeds, RunScript, false, false, 2000});
}
