// INI access: typed reads with the caller's default, typed writes and the
// enumeration of sections and keys, for any INI file at a location and for
// the program's own INI file beside the program.
#pragma once
#include <cstdint>

#include "R0String.h"

// Called for each name of an enumeration with a read-only view of the name
// and the key id of its ANSI bytes; -1 stops the enumeration.
typedef int (*R0IniCallback)(const R0String* name, uint32_t keyId);

// Each returns 0, or -1 when the INI file's path cannot be resolved (the
// output is then left as it was).
int R0IniGetString(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   const R0String* defaultValue, R0String* out);
int R0IniGetUnsigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     uint32_t defaultValue, uint32_t* out);
int R0IniGetSigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   int32_t defaultValue, int32_t* out);
int R0IniGetFloat(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                  float defaultValue, float* out);

// -1 also when the write fails.
int R0IniSetString(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   const R0String* value);
int R0IniSetUnsigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     uint32_t value);
int R0IniSetSigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   int32_t value);
int R0IniSetFloat(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                  float value);

int R0IniEnumerateSections(uint32_t location, const R0String* fileName, R0IniCallback callback);
int R0IniEnumerateKeys(uint32_t location, const R0String* fileName, const R0String* section,
                       R0IniCallback callback);
// 0 with the first section whose name has the key id; -1 with out emptied.
int R0IniFindSection(uint32_t location, const R0String* fileName, uint32_t keyId, R0String* out);

// The program's INI file: its name without extension plus ".ini", in the
// program's folder. Each returns -1 when that name cannot be formed.
int  R0ConfigGetFileName(R0String* out);
int  R0ConfigGetString(const R0String* section, const R0String* key, const R0String* defaultValue, R0String* out);
int  R0ConfigGetUnsigned(const R0String* section, const R0String* key, uint32_t defaultValue, uint32_t* out);
int  R0ConfigGetSigned(const R0String* section, const R0String* key, int32_t defaultValue, int32_t* out);
void R0ConfigGetFloat(const R0String* section, const R0String* key, float defaultValue, float* out);
int  R0ConfigEnumerateSections(R0IniCallback callback);
int  R0ConfigEnumerateKeys(const R0String* section, R0IniCallback callback);
int  R0ConfigFindSection(uint32_t keyId, R0String* out);
