// Comparison and case change of terminated UTF-8 text with the system's
// language-aware functions, through the wide-character layer.
#pragma once
#include <cstdint>

// -1, 0 or 1; -100 when the wide-character layer is unavailable or the
// comparison fails. The N form compares at most n UTF-16 units of each text,
// the terminator counting as one.
int32_t R0TextCompareUtf8(const char* a, const char* b);
int32_t R0TextCompareUtf8N(const char* a, const char* b, uint32_t n);

// Each writes the changed text with its terminator into output and returns
// the bytes written: 0 on failure or when the output is too small.
uint32_t R0TextCapitalizeUtf8(const char* text, char* output, uint32_t outputSize);
uint32_t R0TextToUpperUtf8(const char* text, char* output, uint32_t outputSize);
uint32_t R0TextToLowerUtf8(const char* text, char* output, uint32_t outputSize);
