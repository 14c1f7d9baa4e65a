// The string native table. Texts may be packed or unpacked; each is read
// into host memory as far as its own region of the script's data reaches,
// and every write is bounded by the size the script gives and checked
// against the data before a cell changes.
#include "AmxNatives.h"
#include "AmxNativeArgs.h"
#include <algorithm>

namespace {

// Carries out the text operations that scripts call: measuring, converting, joining, comparing,
// searching and cutting texts, number conversion, byte copies and uuencoding. A call's arguments
// start at params[1]. A text argument is copied into an AmxText, the work is done on that copy,
// and the result goes back to script memory in one write at the end, so source and destination may
// overlap there. A bad address raises an error on the machine and the native returns 0; readOrFail
// has already raised it when it returns false, so its callers just leave. No state is kept between
// calls.
bool readOrFail(AMX* amx, cell address, AmxText* text) {
  if (amxNativeReadText(amx, address, text))
    return true;
  amx_RaiseError(amx, AMX_ERR_MEMACCESS);
  return false;
}

// Signed, so that differences and minimums with script values, which may be negative, do not turn
// into huge unsigned numbers.
int64_t length(const AmxText& t) { return (int64_t)t.chars.size(); }

cell n_strlen(AMX* amx, const cell* params) {
  AmxText text;
  return readOrFail(amx, params[1], &text) ? (cell)length(text) : 0;
}

// One cell is enough to tell the form. An empty text has a zero first cell and so counts as
// unpacked.
cell n_ispacked(AMX* amx, const cell* params) {
  cell* p = amxNativeCells(amx, params[1], 1);
  if (!p)
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  return (ucell)*p >= 0x01000000 ? 1 : 0;
}

// Writes count characters of chars at dest in a form; raises 10 when they
// leave the data.
cell writeOrFail(AMX* amx, cell dest, const ucell* chars, int64_t count, bool packed) {
  if (!amxNativeWriteText(amx, dest, chars, count, packed))
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  return (cell)count;
}

// Destination, source and destination size in cells are params[1] to params[3]. A text that is too
// long is cut, not refused: two cells hold 2 * 4 - 1 = 7 characters packed but only 1 unpacked.
// Packing keeps the low byte of each character.
cell convert(AMX* amx, const cell* params, bool packed) {
  AmxText source;
  if (!readOrFail(amx, params[2], &source))
    return 0;
  if (params[3] <= 0)
    return 0;
  int64_t count = std::min(length(source), amxTextRoom(params[3], packed));
  return writeOrFail(amx, params[1], source.chars.data(), count, packed);
}

cell n_strpack(AMX* amx, const cell* params) { return convert(amx, params, true); }
cell n_strunpack(AMX* amx, const cell* params) { return convert(amx, params, false); }

cell n_strcat(AMX* amx, const cell* params) {
  AmxText dest, source;
  if (!readOrFail(amx, params[1], &dest) || !readOrFail(amx, params[2], &source))
    return 0;
  // An empty destination reads as unpacked whatever it is meant to hold, so the source decides the
  // form then.
  bool packed = dest.chars.empty() ? source.packed : dest.packed;
  int64_t room = params[3] > 0 ? amxTextRoom(params[3], packed) : 0;
  int64_t total = std::min(length(dest) + length(source), room);
  // Nothing fits or nothing is to be added, so the destination stays as it is, even when it is
  // already longer than the given size.
  if (total <= length(dest))
    return 0;
  // Taken before the insert, because the result is the number of characters added: 5 packed
  // characters plus 4 into two cells give a total of 7 and return 2.
  int64_t before = length(dest);
  dest.chars.insert(dest.chars.end(), source.chars.begin(), source.chars.end());
  if (!amxNativeWriteText(amx, params[1], dest.chars.data(), total, packed))
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  return (cell)(total - before);
}

int compareChars(ucell a, ucell b, bool ignorecase) {
  if (ignorecase) {
    a = amxLowerChar(a);
    b = amxLowerChar(b);
  }
  return a == b ? 0 : a < b ? -1 : 1;
}

cell n_strcmp(AMX* amx, const cell* params) {
  AmxText a, b;
  if (!readOrFail(amx, params[1], &a) || !readOrFail(amx, params[2], &b))
    return 0;
  int64_t limit = params[4];
  // A negative limit compares nothing and ends in the final return of 0.
  int64_t compared = std::min({length(a), length(b), limit < 0 ? 0 : limit});
  for (int64_t i = 0; i < compared; i++)
    if (int d = compareChars(a.chars[i], b.chars[i], params[3] != 0))
      return d;
  // One text ended before the limit with no difference found, so the shorter one sorts first:
  // lengths 3 and 7 with limit 5 give -4. With limit 3 the same texts count as equal.
  if (compared < limit)
    return (cell)(length(a) - length(b));
  return 0;
}

// The loop condition also covers a start past the end of the text, which gives -1 without reading
// a character.
int64_t find(const AmxText& text, const AmxText& sub, int64_t from, bool ignorecase) {
  for (int64_t at = from; at + length(sub) <= length(text); at++) {
    int64_t i = 0;
    while (i < length(sub) && compareChars(text.chars[at + i], sub.chars[i], ignorecase) == 0)
      i++;
    if (i == length(sub))
      return at;
  }
  return -1;
}

cell n_strfind(AMX* amx, const cell* params) {
  AmxText text, sub;
  if (!readOrFail(amx, params[1], &text) || !readOrFail(amx, params[2], &sub))
    return 0;
  // An empty sub would match at the starting position, so it is turned away here.
  if (sub.chars.empty() || params[4] < 0)
    return -1;
  return (cell)find(text, sub, params[4], params[3] != 0);
}

int64_t clampTo(int64_t value, int64_t high) { return value < 0 ? 0 : value > high ? high : value; }

cell n_strmid(AMX* amx, const cell* params) {
  AmxText source;
  if (!readOrFail(amx, params[2], &source))
    return 0;
  if (params[5] <= 0)
    return 0;
  // Both ends are clamped to the text, and a reversed range becomes an empty text: from "hello", 1
  // to 4 gives "ell", and 4 to 1 writes only the terminator.
  int64_t start = clampTo(params[3], length(source));
  int64_t end = clampTo(params[4], length(source));
  int64_t count = std::min(std::max<int64_t>(end - start, 0), amxTextRoom(params[5], source.packed));
  return writeOrFail(amx, params[1], source.chars.data() + start, count, source.packed);
}

cell n_strdel(AMX* amx, const cell* params) {
  AmxText text;
  if (!readOrFail(amx, params[1], &text))
    return 0;
  int64_t start = params[2], end = std::min<int64_t>(params[3], length(text));
  if (start < 0 || start >= length(text) || end <= start)
    return 0;
  text.chars.erase(text.chars.begin() + start, text.chars.begin() + end);
  amxNativeWriteText(amx, params[1], text.chars.data(), length(text), text.packed);  // it shrank
  return 1;
}

cell n_strins(AMX* amx, const cell* params) {
  AmxText text, sub;
  if (!readOrFail(amx, params[1], &text) || !readOrFail(amx, params[2], &sub))
    return 0;
  int64_t position = params[3];
  bool packed = text.chars.empty() ? sub.packed : text.packed;
  int64_t total = length(text) + length(sub);
  // Unlike strcat, a result that does not fit is an error and leaves the text unchanged. A
  // position equal to the length appends.
  if (position < 0 || position > length(text) || params[4] <= 0 || total > amxTextRoom(params[4], packed))
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  text.chars.insert(text.chars.begin() + position, sub.chars.begin(), sub.chars.end());
  return writeOrFail(amx, params[1], text.chars.data(), total, packed) ? 1 : 0;
}

// Skips leading blanks and control characters, takes one optional sign and stops at the first
// character that is not a digit, so " -12ab" gives -12 and a text without digits gives 0. The sum
// is unsigned so that overflow wraps: 4294967297 gives 1.
cell n_strval(AMX* amx, const cell* params) {
  AmxText text;
  if (!readOrFail(amx, params[1], &text))
    return 0;
  if (text.chars.size() >= 50)
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  size_t i = 0;
  while (i < text.chars.size() && text.chars[i] < '!')
    i++;
  bool negative = false;
  if (i < text.chars.size() && (text.chars[i] == '-' || text.chars[i] == '+'))
    negative = text.chars[i++] == '-';
  uint32_t value = 0;
  for (; i < text.chars.size() && text.chars[i] >= '0' && text.chars[i] <= '9'; i++)
    value = value * 10 + (text.chars[i] - '0');
  return (cell)(negative ? 0u - value : value);
}

cell n_valstr(AMX* amx, const cell* params) {
  ucell digits[12];
  int64_t n = 0;
  // Negating as unsigned also works for -2147483648, which has no positive cell value. Ten digits
  // and a sign need 11 of the 12 places.
  uint32_t magnitude = params[2] < 0 ? 0u - (uint32_t)params[2] : (uint32_t)params[2];
  // The body runs at least once so that zero gives "0". Digits come out lowest first and are
  // reversed below.
  do {
    digits[n++] = '0' + magnitude % 10;
    magnitude /= 10;
  } while (magnitude);
  if (params[2] < 0)
    digits[n++] = '-';
  std::reverse(digits, digits + n);
  if (!amxNativeWriteText(amx, params[1], digits, n, params[3] != 0))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  return (cell)n;
}

// Cells that hold bytes bytes.
int64_t cellsFor(int64_t bytes) { return (bytes + 3) / 4; }

cell n_memcpy(AMX* amx, const cell* params) {
  int64_t index = params[3], bytes = params[4];
  // index is a byte offset into the destination and params[5] its size in cells. The sum is made
  // in 64 bits and cannot overflow.
  if (index < 0 || bytes < 0 || index + bytes > (int64_t)params[5] * 4)
    return 0;
  // The check starts at the destination's first cell, not at index: index 2 with 5 bytes needs
  // cellsFor(7) = 2 cells.
  cell* dest = amxNativeCells(amx, params[1], cellsFor(index + bytes));
  cell* source = amxNativeCells(amx, params[2], cellsFor(bytes));
  if (!dest || !source)
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // The two ranges may overlap in script memory, which memcpy does not allow.
  memmove((unsigned char*)dest + index, source, (size_t)bytes);
  return 1;
}

// Six bits as a character: 0 as the grave accent, others plus 32.
ucell uuChar(unsigned v) { return v ? v + 32 : 96; }

cell n_uuencode(AMX* amx, const cell* params) {
  int64_t bytes = params[3];
  // The length is stored as one six-bit character, so a line carries at most 63 bytes.
  if (bytes > 63 || bytes < 0) {
    if (cell* dest = amxNativeCells(amx, params[1], 1))
      *dest = 0;
    return 0;
  }
  const unsigned char* source = (const unsigned char*)amxNativeCells(amx, params[2], cellsFor(bytes));
  if (!source)
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // One length character, 63 / 3 * 4 = 84 data characters and the newline.
  ucell line[2 + 84];
  int64_t n = 0;
  line[n++] = uuChar((unsigned)bytes);
  // Three bytes become four characters, with zeros for bytes missing from the last group: "Cat"
  // gives "0V%T", and the whole line is "#0V%T" and a newline.
  for (int64_t i = 0; i < bytes; i += 3) {
    unsigned b0 = source[i];
    unsigned b1 = i + 1 < bytes ? source[i + 1] : 0;
    unsigned b2 = i + 2 < bytes ? source[i + 2] : 0;
    line[n++] = uuChar(b0 >> 2);
    line[n++] = uuChar(((b0 & 3) << 4) | (b1 >> 4));
    line[n++] = uuChar(((b1 & 15) << 2) | (b2 >> 6));
    line[n++] = uuChar(b2 & 63);
  }
  line[n++] = '\n';
  int64_t count = params[4] > 0 ? std::min(n, amxTextRoom(params[4], true)) : 0;
  if (params[4] > 0 && !amxNativeWriteText(amx, params[1], line, count, true))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // The full line length, even when the destination took less of it.
  return (cell)n;
}

cell n_uudecode(AMX* amx, const cell* params) {
  AmxText text;
  if (!readOrFail(amx, params[2], &text))
    return 0;
  if (text.chars.empty())
    return 0;
  // Both a space and the grave accent give 0, and so does a position past the end, so a line cut
  // short decodes as zeros.
  auto six = [&](size_t i) -> unsigned { return i < text.chars.size() ? (text.chars[i] - 32) & 63 : 0; };
  int64_t bytes = six(0);
  unsigned char decoded[66];
  // Groups are written whole and may pass bytes by up to two, but with at most 63 bytes the last
  // index written is 62.
  for (int64_t i = 0, at = 1; i < bytes; i += 3, at += 4) {
    unsigned v = (six(at) << 18) | (six(at + 1) << 12) | (six(at + 2) << 6) | six(at + 3);
    decoded[i] = (unsigned char)(v >> 16);
    decoded[i + 1] = (unsigned char)(v >> 8);
    decoded[i + 2] = (unsigned char)v;
  }
  // Only what fits is stored, while the return value still counts the whole line.
  int64_t stored = std::min<int64_t>(bytes, params[3] > 0 ? (int64_t)params[3] * 4 : 0);
  cell* dest = amxNativeCells(amx, params[1], cellsFor(stored));
  if (!dest)
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  memcpy(dest, decoded, (size_t)stored);
  return (cell)bytes;
}

// The null entry ends the table, which is registered without a count.
const AMX_NATIVE_INFO kStringNatives[] = {
    {"ispacked", n_ispacked}, {"memcpy", n_memcpy},   {"strcat", n_strcat},
    {"strcmp", n_strcmp},     {"strdel", n_strdel},   {"strfind", n_strfind},
    {"strins", n_strins},     {"strlen", n_strlen},   {"strmid", n_strmid},
    {"strpack", n_strpack},   {"strunpack", n_strunpack}, {"strval", n_strval},
    {"uudecode", n_uudecode}, {"uuencode", n_uuencode}, {"valstr", n_valstr},
    {nullptr, nullptr},
};

}  // namespace

int amx_StringInit(AMX* amx) { return amx_Register(amx, kStringNatives, -1); }
int amx_StringCleanup(AMX*) { return AMX_ERR_NONE; }
