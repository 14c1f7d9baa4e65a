// The one source of the generators' random numbers. By default it is the
// runtime library's rand(), which the content manager seeds per request;
// tests and benchmarks put a source of their own in its place.
#pragma once
#include <cstdint>

// Returns a value from 0 up to at least 32767, as rand() does.
typedef int (*GenRandomSource)(void* user);

// A null source puts rand() back.
void GenSetRandomSource(GenRandomSource source, void* user);

int GenRand();
// rand() % n; 0 when n is 0 or less, so that no draw divides by zero.
int32_t GenRandBelow(int64_t n);
// lo + rand() % (hi - lo + 1); lo when hi is not above lo.
int32_t GenRandRange(int32_t lo, int32_t hi);
