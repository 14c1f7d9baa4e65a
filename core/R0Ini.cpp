// INI access over the system's private-profile functions. Each call builds
// its own request on the stack: the file path, section and key in one text
// form, ANSI or (when any of them is UTF-16) UTF-16, and room for the answer.
#include "R0Ini.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "R0Hash.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"

// Every public read, write and listing here runs the same course: buildRequest resolves the file
// and converts the names, one profile call does the work, and the answer is converted for the
// caller. Reads go through readProfile into the request's value or names buffer, and writes fill
// the value buffer before writeValue sends it. The R0Config functions add one step in front,
// forming the program's INI file name and then calling their R0Ini counterparts. They resolve that
// name against the location table, so the table must hold the application folder before they can
// succeed. No state is kept between calls.
static const uint32_t FIELD_SIZE = 256;
static const uint32_t VALUE_SIZE = 1024;
static const uint32_t NAMES_SIZE = 8192;

struct R0IniRequest {
  uint8_t path[FIELD_SIZE];
  uint8_t section[FIELD_SIZE];
  uint8_t key[FIELD_SIZE];
  // The two members share memory: an enumeration needs the large names area, while a single value
  // is confined to the first VALUE_SIZE bytes.
  union {  // a value, or a run of names for the enumerations
    uint8_t value[VALUE_SIZE];
    uint8_t names[NAMES_SIZE];
  };
  uint32_t mode;  // R0_STRING_ANSI or R0_STRING_UTF16
  // An empty field and an absent one both hold just a terminator, so these two flags keep the
  // difference. readProfile turns a cleared flag into a null pointer, which asks the system for a
  // list of names.
  bool hasSection;
  bool hasKey;
};

// Sizes in this file are bytes unless divided by this. A 256-byte field therefore holds 255 ANSI
// bytes or 127 UTF-16 units, each with a terminator.
static uint32_t charSize(uint32_t mode) { return mode == R0_STRING_UTF16 ? 2 : 1; }

// Writes the text converted to the mode into a field with its terminator.
// Text too long for the field is cut to it when allowed, else refused.
static bool exportField(uint8_t* field, uint32_t size, uint32_t mode, const R0String* text, bool mayCut) {
  uint32_t unit = charSize(mode), room = size - unit, need = 0;
  // Two zero bytes terminate an empty field in either text form, so the early return below leaves
  // a valid empty text.
  field[0] = field[1] = 0;
  // A null or empty text counts as success; a caller for whom null has its own meaning must record
  // that separately, as buildRequest does.
  if (!text || text->length == 0) return true;
  // This first pass has no destination and just measures. The size it reports decides whether the
  // text can go straight into the field.
  R0TextConvert(text->data, text->length, text->encoding, nullptr, &need, mode);
  if (need == 0) return false;
  if (need > room && !mayCut) return false;
  // Text that does not fit is converted whole into a temporary block and then cut, so the
  // conversion itself does not have to fit the field.
  uint8_t* converted = need <= room ? field : static_cast<uint8_t*>(R0MemoryAlloc(need));
  if (!converted) return false;
  uint32_t written = need;
  written = R0TextConvert(text->data, text->length, text->encoding, converted, &written, mode);
  if (converted != field) {
    // Rounding down to whole units keeps a UTF-16 cut from leaving half a unit before the
    // terminator.
    if (written > room) written = room / unit * unit;
    memcpy(field, converted, written);
    R0MemoryFree(converted);
  }
  field[written] = 0;
  if (unit == 2) field[written + 1] = 0;
  return written > 0;
}

// Null counts as not wide, so an absent section or key has no say in the request's mode.
static bool isWide(const R0String* s) { return s && s->encoding == R0_STRING_UTF16; }

static bool buildRequest(R0IniRequest* request, uint32_t location, const R0String* fileName,
                         const R0String* section, const R0String* key) {
  R0LocPath path;
  // The path is resolved without requiring the file, so a first write can create it; the folder
  // that is to hold it must exist already.
  if (!R0LocGetFullPath(location, fileName, false, &path.s)) return false;
  // One profile call takes its texts all in one form, so a single UTF-16 text moves the others to
  // UTF-16 too. Any other mixture is converted to ANSI.
  request->mode = isWide(&path.s) || isWide(section) || isWide(key) ? R0_STRING_UTF16 : R0_STRING_ANSI;
  // The wide functions are reached through a table whose entries can be null. Refusing here lets
  // readProfile and writeValue call them without checking again.
  if (request->mode == R0_STRING_UTF16 &&
      !(g_R0Wide.GetPrivateProfileStringW && g_R0Wide.WritePrivateProfileStringW))
    return false;
  // These are taken from the pointers, not from the lengths: an empty section name is still a
  // section, and a null one means none was given.
  request->hasSection = section != nullptr;
  request->hasKey = key != nullptr;
  // A path cut to the field would name another file: it must fit whole.
  return exportField(request->path, FIELD_SIZE, request->mode, &path.s, false) &&
         exportField(request->section, FIELD_SIZE, request->mode, section, true) &&
         exportField(request->key, FIELD_SIZE, request->mode, key, true);
}

// Asks the system for the value or for a list of names; the characters written.
static uint32_t readProfile(R0IniRequest* request, uint8_t* answer, uint32_t size) {
  if (request->mode == R0_STRING_UTF16) {
    const wchar_t* section = request->hasSection ? reinterpret_cast<const wchar_t*>(request->section) : nullptr;
    const wchar_t* key = request->hasKey ? reinterpret_cast<const wchar_t*>(request->key) : nullptr;
    // The wide call counts its buffer in characters, hence half the byte size: 1024 bytes become
    // 512 characters, of which 511 can be text.
    return g_R0Wide.GetPrivateProfileStringW(section, key, L"", reinterpret_cast<wchar_t*>(answer), size / 2,
                                             reinterpret_cast<const wchar_t*>(request->path));
  }
  const char* section = request->hasSection ? reinterpret_cast<const char*>(request->section) : nullptr;
  const char* key = request->hasKey ? reinterpret_cast<const char*>(request->key) : nullptr;
  return GetPrivateProfileStringA(section, key, "", reinterpret_cast<char*>(answer), size,
                                  reinterpret_cast<const char*>(request->path));
}

// One read: the value's characters, 0 when there is none, -1 when the path
// cannot be resolved.
static int32_t readValue(R0IniRequest* request, uint32_t location, const R0String* fileName,
                         const R0String* section, const R0String* key) {
  if (!buildRequest(request, location, fileName, section, key)) return -1;
  // The system's empty default makes a missing key and a key with an empty value look alike: both
  // come back as 0 characters.
  return int32_t(readProfile(request, request->value, VALUE_SIZE));
}

int R0IniGetString(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   const R0String* defaultValue, R0String* out) {
  R0IniRequest request;
  int32_t n = readValue(&request, location, fileName, section, key);
  if (n < 0) return -1;
  // The system counts characters while strings are measured in bytes, so 5 characters in a UTF-16
  // request are assigned as 10 bytes.
  if (n > 0) R0StringAssign(out, request.value, uint32_t(n) * charSize(request.mode), request.mode);
  else if (defaultValue) R0StringCopy(out, defaultValue);
  else R0StringClear(out);
  return 0;
}

// A number read as text in the request's mode; the default when the value is
// empty, -1 when it cannot be read.
template <typename T, typename Wide, typename Narrow>
static int getNumber(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     T defaultValue, T* out, Wide fromWide, Narrow fromNarrow) {
  R0IniRequest request;
  int32_t n = readValue(&request, location, fileName, section, key);
  if (n < 0) return -1;
  // The default stands in for an empty or missing value, not for bad text. A value such as "abc"
  // goes to the parser and gives 0.
  if (n == 0) *out = defaultValue;
  else if (request.mode == R0_STRING_UTF16) *out = T(fromWide(reinterpret_cast<wchar_t*>(request.value)));
  else *out = T(fromNarrow(reinterpret_cast<char*>(request.value)));
  return 0;
}

int R0IniGetUnsigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     uint32_t defaultValue, uint32_t* out) {
  // Parsing is decimal and stops at the first character that does not belong: "12abc" gives 12 and
  // "0x10" gives 0. A leading minus wraps, so "-1" reads as 4294967295.
  return getNumber(location, fileName, section, key, defaultValue, out,
                   [](const wchar_t* t) { return wcstoul(t, nullptr, 10); },
                   [](const char* t) { return strtoul(t, nullptr, 10); });
}

int R0IniGetSigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   int32_t defaultValue, int32_t* out) {
  // Values out of range are held at the limits of a 32-bit long, so "3000000000" reads as
  // 2147483647.
  return getNumber(location, fileName, section, key, defaultValue, out,
                   [](const wchar_t* t) { return wcstol(t, nullptr, 10); },
                   [](const char* t) { return strtol(t, nullptr, 10); });
}

int R0IniGetFloat(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                  float defaultValue, float* out) {
  // The text is parsed as a double and then narrowed to float. Trailing text is ignored here as
  // well.
  return getNumber(location, fileName, section, key, defaultValue, out,
                   [](const wchar_t* t) { return wcstod(t, nullptr); },
                   [](const char* t) { return strtod(t, nullptr); });
}

// Section, key and value are passed as pointers to the request's fields and not as null, so this
// does not use the system's way of deleting a key or section by a null argument.
static int writeValue(R0IniRequest* request) {
  BOOL written;
  if (request->mode == R0_STRING_UTF16)
    written = g_R0Wide.WritePrivateProfileStringW(reinterpret_cast<const wchar_t*>(request->section),
                                                  reinterpret_cast<const wchar_t*>(request->key),
                                                  reinterpret_cast<const wchar_t*>(request->value),
                                                  reinterpret_cast<const wchar_t*>(request->path));
  else
    written = WritePrivateProfileStringA(reinterpret_cast<const char*>(request->section),
                                         reinterpret_cast<const char*>(request->key),
                                         reinterpret_cast<const char*>(request->value),
                                         reinterpret_cast<const char*>(request->path));
  return written ? 0 : -1;
}

int R0IniSetString(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   const R0String* value) {
  R0IniRequest request;
  if (!buildRequest(&request, location, fileName, section, key)) return -1;
  // The mode was settled by path, section and key, and the value is converted to it whatever its
  // own encoding. Long values are cut to 1023 ANSI bytes or 511 UTF-16 units; a null value stores
  // an empty one.
  if (!exportField(request.value, VALUE_SIZE, request.mode, value, true)) return -1;
  return writeValue(&request);
}

// Formats a number into the value field in the request's text form.
template <typename T>
static int setNumber(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     const char* format, const wchar_t* wideFormat, T value) {
  R0IniRequest request;
  if (!buildRequest(&request, location, fileName, section, key)) return -1;
  // The format must match the mode, because writeValue reads the buffer in that form. The wide
  // formatter takes its limit in characters, hence the halved size.
  if (request.mode == R0_STRING_UTF16)
    swprintf(reinterpret_cast<wchar_t*>(request.value), VALUE_SIZE / 2, wideFormat, value);
  else
    snprintf(reinterpret_cast<char*>(request.value), VALUE_SIZE, format, value);
  return writeValue(&request);
}

int R0IniSetUnsigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                     uint32_t value) {
  return setNumber(location, fileName, section, key, "%u", L"%u", unsigned(value));
}

int R0IniSetSigned(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                   int32_t value) {
  return setNumber(location, fileName, section, key, "%d", L"%d", int(value));
}

int R0IniSetFloat(uint32_t location, const R0String* fileName, const R0String* section, const R0String* key,
                  float value) {
  // Six decimals are written: 1.5 is stored as "1.500000", and 0.0000001 is stored as zero.
  return setNumber(location, fileName, section, key, "%f", L"%f", double(value));
}

// Visits the names of a run of terminated names until visit answers false.
template <typename Visit>
static void walkNames(const R0IniRequest* request, uint32_t characters, Visit visit) {
  // Positions and lengths below are in characters and are scaled by this unit for byte addresses.
  // With "ab", a terminator and "cd", the walk visits position 0, then 0 + 2 + 1 = 3, then ends at
  // 6.
  uint32_t unit = charSize(request->mode);
  const uint8_t* names = request->names;
  uint32_t i = 0;
  while (i < characters) {
    uint32_t length = 0;
    // The search for the terminator is bounded by what remains, so a last name without one still
    // ends inside the answer.
    if (unit == 2) length = uint32_t(wcsnlen(reinterpret_cast<const wchar_t*>(names) + i, characters - i));
    else length = uint32_t(strnlen(reinterpret_cast<const char*>(names) + i, characters - i));
    // An empty name marks the end of the run, even when the character count reaches further.
    if (length == 0) return;

    // The view points into the request on the caller's stack. It is valid during the visit alone,
    // so a visitor that keeps the name must copy it.
    R0String view = {R0_STRING_VIEW | R0_STRING_GROWABLE, request->mode, 0, length * unit, length * unit,
                     const_cast<uint8_t*>(names + i * unit)};
    uint32_t keyId = 0;
    if (unit == 1) {
      keyId = R0HashCRC32(view.data, int32_t(view.length));
    } else {
      // The id is taken over the ANSI bytes in both modes, so that a name has the same id however
      // the request was made. The buffer has two bytes for each of the 4096 units that the names
      // area can hold.
      char ansi[NAMES_SIZE];
      uint32_t size = sizeof ansi;
      uint32_t n = R0TextConvert(view.data, view.length, R0_STRING_UTF16, ansi, &size, R0_STRING_ANSI);
      keyId = R0HashCRC32(ansi, int32_t(n));
    }
    if (!visit(&view, keyId)) return;
    i += length + 1;
  }
}

static int enumerate(uint32_t location, const R0String* fileName, const R0String* section,
                     R0IniCallback callback) {
  R0IniRequest request;
  if (!buildRequest(&request, location, fileName, section, nullptr)) return -1;
  uint32_t n = readProfile(&request, request.names, NAMES_SIZE);
  // A callback that stops the walk with -1 does not make the enumeration fail; nor does an empty
  // list. Both still return 0.
  walkNames(&request, n, [callback](const R0String* name, uint32_t keyId) { return callback(name, keyId) != -1; });
  return 0;
}

int R0IniEnumerateSections(uint32_t location, const R0String* fileName, R0IniCallback callback) {
  return enumerate(location, fileName, nullptr, callback);
}

int R0IniEnumerateKeys(uint32_t location, const R0String* fileName, const R0String* section,
                       R0IniCallback callback) {
  // Without a section the system would list the sections instead.
  if (!section) return -1;
  return enumerate(location, fileName, section, callback);
}

int R0IniFindSection(uint32_t location, const R0String* fileName, uint32_t keyId, R0String* out) {
  R0StringClear(out);
  R0IniRequest request;
  // Without section and key the request lists the sections. The hash is over exact bytes, so
  // letter case matters here although the system ignores it when looking up a section by name.
  if (!buildRequest(&request, location, fileName, nullptr, nullptr)) return -1;
  uint32_t n = readProfile(&request, request.names, NAMES_SIZE);
  bool found = false;
  walkNames(&request, n, [&](const R0String* name, uint32_t id) {
    if (id != keyId) return true;
    // The name must be copied now, since the view ends with the visit; returning false then keeps
    // a later section with the same id from replacing it.
    R0StringCopy(out, name);
    found = true;
    return false;
  });
  return found ? 0 : -1;
}

// ---- The program's INI file ----

struct IniName {
  // The initialiser is given just the record, so buffer has to stay directly behind it.
  R0String s;
  uint8_t buffer[256];
  IniName() { R0StringInitFixed(&s); }
};

int R0ConfigGetFileName(R0String* out) {
  if (!R0LocGetApplicationFileName(true, out)) return -1;
  // Append lengths are bytes: the four characters take 8 in UTF-16 and 4 in ANSI. For a program
  // Demo.exe the result is "Demo.ini".
  if (out->encoding == R0_STRING_UTF16) R0StringAppend(out, L".ini", 8, R0_STRING_UTF16);
  else R0StringAppend(out, ".ini", 4, R0_STRING_ANSI);
  return 0;
}

int R0ConfigGetString(const R0String* section, const R0String* key, const R0String* defaultValue, R0String* out) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) return -1;
  return R0IniGetString(R0_LOC_APPLICATION_ID, &name.s, section, key, defaultValue, out);
}

int R0ConfigGetUnsigned(const R0String* section, const R0String* key, uint32_t defaultValue, uint32_t* out) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) return -1;
  return R0IniGetUnsigned(R0_LOC_APPLICATION_ID, &name.s, section, key, defaultValue, out);
}

int R0ConfigGetSigned(const R0String* section, const R0String* key, int32_t defaultValue, int32_t* out) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) return -1;
  return R0IniGetSigned(R0_LOC_APPLICATION_ID, &name.s, section, key, defaultValue, out);
}

void R0ConfigGetFloat(const R0String* section, const R0String* key, float defaultValue, float* out) {
  IniName name;
  // Nothing reports this failure and the default is not stored either, so the caller should set
  // *out before the call.
  if (R0ConfigGetFileName(&name.s) != 0) return;
  R0IniGetFloat(R0_LOC_APPLICATION_ID, &name.s, section, key, defaultValue, out);
}

int R0ConfigEnumerateSections(R0IniCallback callback) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) return -1;
  return R0IniEnumerateSections(R0_LOC_APPLICATION_ID, &name.s, callback);
}

int R0ConfigEnumerateKeys(const R0String* section, R0IniCallback callback) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) return -1;
  return R0IniEnumerateKeys(R0_LOC_APPLICATION_ID, &name.s, section, callback);
}

int R0ConfigFindSection(uint32_t keyId, R0String* out) {
  IniName name;
  if (R0ConfigGetFileName(&name.s) != 0) {
    // This failure comes before R0IniFindSection could empty the output, so it is emptied here to
    // keep the same result on every -1.
    R0StringClear(out);
    return -1;
  }
  return R0IniFindSection(R0_LOC_APPLICATION_ID, &name.s, keyId, out);
}
