// Script strings and the UTF-8 helpers. An unpacked string holds one
// character a cell and ends with a zero cell; a packed one holds four a cell,
// the first in the top byte, and ends with a zero byte. A first cell of at
// least 0x01000000 marks a string as packed. Host text is char (bytes of the
// code page) or char16_t (UTF-16, pairs joined into one character).
#include "AmxInternal.h"

namespace {

const ucell kPackedMark = 0x01000000;

bool isPacked(const cell* s) { return (ucell)s[0] >= kPackedMark; }

// Character i of a packed string.
unsigned char packedChar(const cell* s, size_t i) {
  return (unsigned char)((ucell)s[i / 4] >> (24 - 8 * (i % 4)));
}

// Reads one character of host text and moves past it.
ucell nextHostChar(const void* text, size_t* at, int use_wchar) {
  if (!use_wchar)
    return (unsigned char)((const char*)text)[(*at)++];
  const char16_t* wide = (const char16_t*)text;
  ucell c = wide[(*at)++];
  if (c >= 0xD800 && c < 0xDC00 && wide[*at] >= 0xDC00 && wide[*at] < 0xE000)
    c = 0x10000 + ((c - 0xD800) << 10) + (wide[(*at)++] - 0xDC00);
  return c;
}

// Bytes of the UTF-8 form of a character; 0 when it has none.
int utf8Bytes(cell c) {
  if (c < 0)
    return 0;
  if (c < 0x80)
    return 1;
  if (c < 0x800)
    return 2;
  if (c < 0x10000)
    return (c >= 0xD800 && c < 0xE000) ? 0 : 3;
  return c <= 0x10FFFF ? 4 : 0;
}

}  // namespace

int amx_StrLen(const cell* cstring, int* length) {
  if (!cstring)
    return AMX_ERR_PARAMS;
  int n = 0;
  if (isPacked(cstring))
    while (packedChar(cstring, (size_t)n))
      n++;
  else
    while (cstring[n])
      n++;
  *length = n;
  return AMX_ERR_NONE;
}

int amx_SetString(cell* dest, const void* source, int pack, int use_wchar, size_t size) {
  if (!dest || !source)
    return AMX_ERR_PARAMS;
  if (size == 0)
    return AMX_ERR_NONE;
  size_t at = 0, i = 0;
  if (!pack) {
    for (ucell c; i + 1 < size && (c = nextHostChar(source, &at, use_wchar)) != 0; i++)
      dest[i] = (cell)c;
    dest[i] = 0;
    return AMX_ERR_NONE;
  }
  memset(dest, 0, size * 4);
  for (ucell c; i + 1 < size * 4 && (c = nextHostChar(source, &at, use_wchar)) != 0; i++)
    dest[i / 4] |= (cell)((c & 0xFF) << (24 - 8 * (i % 4)));
  return AMX_ERR_NONE;
}

int amx_GetString(void* dest, const cell* source, int use_wchar, size_t size) {
  if (!dest || !source)
    return AMX_ERR_PARAMS;
  if (size == 0)
    return AMX_ERR_NONE;
  bool packed = isPacked(source);
  size_t out = 0;
  for (size_t i = 0;; i++) {
    ucell c = packed ? packedChar(source, i) : (ucell)source[i];
    if (c == 0)
      break;
    if (!use_wchar) {
      if (out + 1 >= size)
        break;
      ((char*)dest)[out++] = (char)c;
      continue;
    }
    char16_t* wide = (char16_t*)dest;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      if (out + 2 >= size)
        break;
      wide[out++] = (char16_t)(0xD800 + ((c - 0x10000) >> 10));
      wide[out++] = (char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (out + 1 >= size)
        break;
      wide[out++] = (char16_t)c;
    }
  }
  if (use_wchar)
    ((char16_t*)dest)[out] = 0;
  else
    ((char*)dest)[out] = '\0';
  return AMX_ERR_NONE;
}

int amx_UTF8Get(const char* string, const char** endptr, cell* value) {
  const unsigned char* p = (const unsigned char*)string;
  *value = 0;
  int extra = p[0] < 0x80 ? 0 : p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
  cell c = extra == 0 ? p[0] : extra == 1 ? (p[0] & 0x1F) : extra == 2 ? (p[0] & 0x0F) : (p[0] & 0x07);
  bool good = extra >= 0 && p[0] < 0xF8;
  for (int k = 1; good && k <= extra; k++) {
    good = (p[k] & 0xC0) == 0x80;
    c = (c << 6) | (p[k] & 0x3F);
  }
  // An overlong form or a character without a UTF-8 form is malformed too.
  if (!good || utf8Bytes(c) != extra + 1) {
    if (endptr)
      *endptr = string;
    return AMX_ERR_PARAMS;
  }
  *value = c;
  if (endptr)
    *endptr = string + extra + 1;
  return AMX_ERR_NONE;
}

int amx_UTF8Put(char* string, char** endptr, int maxchars, cell value) {
  int bytes = utf8Bytes(value);
  if (endptr)
    *endptr = string;
  if (bytes == 0 || bytes > maxchars)
    return AMX_ERR_PARAMS;
  static const unsigned char lead[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  for (int k = bytes - 1; k > 0; k--, value >>= 6)
    string[k] = (char)(0x80 | (value & 0x3F));
  string[0] = (char)(lead[bytes] | value);
  if (endptr)
    *endptr = string + bytes;
  return AMX_ERR_NONE;
}

int amx_UTF8Check(const char* string, int* length) {
  int n = 0;
  for (const char* p = string; *p; n++) {
    cell c;
    if (amx_UTF8Get(p, &p, &c) != AMX_ERR_NONE)
      return AMX_ERR_PARAMS;
  }
  if (length)
    *length = n;
  return AMX_ERR_NONE;
}

int amx_UTF8Len(const cell* cstr, int* length) {
  int characters;
  int err = amx_StrLen(cstr, &characters);
  if (err)
    return err;
  int bytes = 0;
  for (int i = 0; i < characters; i++) {
    int n = utf8Bytes(isPacked(cstr) ? packedChar(cstr, (size_t)i) : cstr[i]);
    if (n == 0)
      return AMX_ERR_PARAMS;
    bytes += n;
  }
  *length = bytes;
  return AMX_ERR_NONE;
}
