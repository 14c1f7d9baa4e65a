// Dictionary natives. A handle names a world object (its own property
// dictionary) or a dictionary a script made; only the latter may be deleted
// by a script. A get creates the key; a value of another type stays as it
// is and the getter traces and yields the type's default.
#include "ScGameNativesInternal.h"
#include "R0Hash.h"
#include "RsResourceManager.h"
#include "UtDict.h"
#include "UtString.h"

namespace {

// The key's value, created empty when absent.
UtVariant& valueOf(UtDict* dict, const cell* params) { return (*dict)[(uint32_t)ScArg(params, 2)]; }

// A null handle gives the table's value for none; any other handle that
// names no dictionary is a bad argument.
cell noDict(const cell* params, cell nullResult) { return ScArg(params, 1) ? SC_BAD_ARGUMENT : nullResult; }

// The typed setters that assign through their getter: a key that holds
// another type keeps it, the getter traces why, and the script hears -3.
bool holdsOther(UtVariant& value, uint32_t type) {
  return value.GetType() != UT_TYPE_NONE && value.GetType() != type;
}

cell newScriptDict(UtDict* dict) {
  if (!dict)
    return 0;
  cell handle = ScHandleIssue(dict, SC_HANDLE_DICT);
  if (!handle)
    delete dict;
  return handle;
}

}  // namespace

// The CRC-32 of the name's bytes, as the engine keys its dictionaries.
SC_NATIVE(n_UtGetDictKey) {
  std::string name = ScGetScriptBytes(amx, ScArg(params, 1));
  return name.empty() ? 0 : (cell)R0HashString(name.c_str());
}

SC_NATIVE(n_UtDictCreate) {
  (void)amx;
  auto* dict = new UtDict;
  if (dict && ScArg(params, 1) != -1)
    RsResourceManager::LoadDictionary(ScArg(params, 1), dict);
  return newScriptDict(dict);
}

// An object's dictionary goes only with its object.
SC_NATIVE(n_UtDictDelete) {
  (void)amx;
  return ScDeleteScriptThing<UtDict>(ScArg(params, 1), SC_HANDLE_DICT);
}

SC_NATIVE(n_UtDictHasKey) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  return dict->count((uint32_t)ScArg(params, 2)) ? 1 : 0;
}

SC_NATIVE(n_UtDictErase) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  dict->erase((uint32_t)ScArg(params, 2));
  return 0;
}

SC_NATIVE(n_UtDictGetU32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  return dict ? (cell)valueOf(dict, params).GetU32() : noDict(params, 0);
}

SC_NATIVE(n_UtDictSetU32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  valueOf(dict, params).SetU32((unsigned long)(ucell)ScArg(params, 3));
  return 0;
}

SC_NATIVE(n_UtDictGetS32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  return dict ? (cell)valueOf(dict, params).GetS32() : noDict(params, 0);
}

SC_NATIVE(n_UtDictSetS32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  valueOf(dict, params).SetS32((long)ScArg(params, 3));
  return 0;
}

SC_NATIVE(n_UtDictGetF32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  return dict ? ScFloatCell(valueOf(dict, params).GetF32()) : noDict(params, 0);
}

SC_NATIVE(n_UtDictSetF32) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  valueOf(dict, params).SetF32(ScArgFloat(params, 3));
  return 0;
}

// Stores the value as a packed string of at most size cells; one that does
// not fit, terminator included, is stored as the empty string.
SC_NATIVE(n_UtDictGetString) {
  UtDict* dict = ScDictArg(ScArg(params, 1));
  cell size = ScArg(params, 4);
  if (!dict)
    return noDict(params, -1);
  if (size <= 0 || !amxNativeCells(amx, ScArg(params, 3), size))
    return -1;
  UtString text(valueOf(dict, params).GetUtString());
  const char* bytes = text.GetCString();
  size_t length = strlen(bytes);
  if (length >= (size_t)size * 4)
    length = 0;
  std::vector<ucell> chars(bytes, bytes + length);
  amxNativeWriteText(amx, ScArg(params, 3), chars.data(), (int64_t)length, true);
  return 0;
}

SC_NATIVE(n_UtDictSetString) {
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  UtVariant& value = valueOf(dict, params);
  if (holdsOther(value, UT_TYPE_STRING)) {
    value.GetUtString();
    return SC_BAD_ARGUMENT;
  }
  UtString text;
  ScGetScriptText(amx, ScArg(params, 3), &text);
  UtString& stored = value.GetUtString();  // an absent key becomes the empty string
  if (text.GetByteLength())
    stored = text;
  return 0;
}

SC_NATIVE(n_UtDictGetVector) {
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, -1);
  if (!amxNativeCells(amx, ScArg(params, 3), 3))
    return -1;
  ScWriteVector(amx, ScArg(params, 3), valueOf(dict, params).GetMpVector3D());
  return 0;
}

SC_NATIVE(n_UtDictSetVector) {
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  UtVariant& value = valueOf(dict, params);
  if (holdsOther(value, UT_TYPE_VECTOR3D)) {
    value.GetMpVector3D();
    return SC_BAD_ARGUMENT;
  }
  UtVector3D& stored = value.GetMpVector3D();  // an absent key becomes the zero vector
  ScReadVector(amx, ScArg(params, 3), &stored);
  return 0;
}

SC_NATIVE(n_UtDictGetDict) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  if (!dict)
    return noDict(params, 0);
  return newScriptDict(new UtDict(valueOf(dict, params).GetUtDict()));
}

SC_NATIVE(n_UtDictSetDict) {
  (void)amx;
  UtDict* dict = ScDictArg(ScArg(params, 1));
  cell sourceHandle = ScArg(params, 3);
  UtDict* source = ScDictArg(sourceHandle);
  if (!dict)
    return noDict(params, 0);
  if (sourceHandle && !source)
    return SC_BAD_ARGUMENT;
  UtVariant& value = valueOf(dict, params);
  if (holdsOther(value, UT_TYPE_UTDICT)) {
    value.GetUtDict();
    return SC_BAD_ARGUMENT;
  }
  UtDict& stored = value.GetUtDict();
  if (source) {
    UtDict copy(*source);  // the source may be the dictionary that holds the value
    stored = copy;
  }
  return 0;
}
