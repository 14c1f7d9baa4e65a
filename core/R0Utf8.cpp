// UTF-8 text functions: each text is brought to UTF-16 in a block of the
// calling thread's heap, handed to the system, and (for the case changes)
// brought back to UTF-8. The blocks are freed before returning.
#include "R0Utf8.h"

#include "R0Memory.h"
#include "R0MultiByte.h"

#include <cstring>

// The text with its terminator as UTF-16 in a new block; null on failure.
// units receives the count without the terminator.
static wchar_t* toWide(const char* text, uint32_t* units) {
  int needed = g_R0Wide.MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  wchar_t* wide = static_cast<wchar_t*>(R0MemoryAlloc(uint32_t(needed) * sizeof(wchar_t)));
  if (!wide) return nullptr;
  if (g_R0Wide.MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, needed) != needed) {
    R0MemoryFree(wide);
    return nullptr;
  }
  *units = uint32_t(needed - 1);
  return wide;
}

// limit: units of each text to compare, the terminator counting as one.
static int32_t compare(const char* a, const char* b, uint32_t limit) {
  if (!a || !b || !R0InitMultiByte()) return -100;
  uint32_t unitsA = 0, unitsB = 0;
  wchar_t* wideA = toWide(a, &unitsA);
  wchar_t* wideB = wideA ? toWide(b, &unitsB) : nullptr;
  int32_t result = -100;
  if (wideB) {
    // Comparing the terminator too changes nothing, so it is left out.
    uint32_t countA = unitsA < limit ? unitsA : limit;
    uint32_t countB = unitsB < limit ? unitsB : limit;
    int order = g_R0Wide.CompareStringW(LOCALE_SYSTEM_DEFAULT, 0, wideA, int(countA), wideB, int(countB));
    if (order != 0) result = order - CSTR_EQUAL;
  }
  R0MemoryFree(wideA);
  R0MemoryFree(wideB);
  return result;
}

int32_t R0TextCompareUtf8(const char* a, const char* b) { return compare(a, b, UINT32_MAX); }
int32_t R0TextCompareUtf8N(const char* a, const char* b, uint32_t n) { return compare(a, b, n); }

enum CaseChange { CAPITALIZE, UPPER, LOWER };

static uint32_t changeCase(const char* text, char* output, uint32_t outputSize, CaseChange change) {
  if (!text || !output || outputSize == 0 || !R0InitMultiByte()) return 0;
  uint32_t units = 0;
  wchar_t* wide = toWide(text, &units);
  if (!wide) return 0;
  if (change == CAPITALIZE) {
    if (units) g_R0Wide.CharUpperBuffW(wide, 1);
  } else if (change == UPPER) {
    g_R0Wide.CharUpperW(wide);
  } else {
    g_R0Wide.CharLowerW(wide);
  }
  // The terminator goes with it; a result that does not fit fails whole.
  int room = outputSize > INT32_MAX ? INT32_MAX : int(outputSize);
  int written = g_R0Wide.WideCharToMultiByte(CP_UTF8, 0, wide, int(units + 1), output, room, nullptr, nullptr);
  R0MemoryFree(wide);
  return written > 0 ? uint32_t(written) : 0;
}

uint32_t R0TextCapitalizeUtf8(const char* text, char* output, uint32_t outputSize) {
  return changeCase(text, output, outputSize, CAPITALIZE);
}

uint32_t R0TextToUpperUtf8(const char* text, char* output, uint32_t outputSize) {
  return changeCase(text, output, outputSize, UPPER);
}

uint32_t R0TextToLowerUtf8(const char* text, char* output, uint32_t outputSize) {
  return changeCase(text, output, outputSize, LOWER);
}
