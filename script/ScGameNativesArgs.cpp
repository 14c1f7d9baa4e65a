// Reading and writing the cells the game natives take: vectors and texts
// through the machine's address check, handles through the handle table.
#include "ScGameNativesInternal.h"
#include "ObBase.h"
#include "UtString.h"

bool ScReadVector(AMX* amx, cell address, MpVector3D* out) {
  const cell* p = amxNativeCells(amx, address, 3);
  if (!p)
    return false;
  memcpy(out, p, sizeof *out);
  return true;
}

bool ScWriteVector(AMX* amx, cell address, const MpVector3D& v) {
  cell* p = amxNativeCells(amx, address, 3);
  if (!p)
    return false;
  memcpy(p, &v, sizeof v);
  return true;
}

std::string ScGetScriptBytes(AMX* amx, cell address) {
  AmxText read;
  std::string bytes;
  if (amxNativeReadText(amx, address, &read))
    for (ucell c : read.chars)
      bytes += (char)(c & 0xFF);
  return bytes;
}

void ScGetScriptText(AMX* amx, cell address, UtString* text) { text->Assign(ScGetScriptBytes(amx, address).c_str(), 0); }

UtDict* ScDictArg(cell handle) {
  if (ObBase* object = ScHandleObject(handle))
    return object;
  return (UtDict*)ScHandleGet(handle, SC_HANDLE_DICT);
}

cell ScObjectHandle(ObBase* object) { return ScHandleOf(object); }
