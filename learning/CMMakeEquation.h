// One equation on request, for the facade's equation request: drawn by the
// equation generators directly, outside any content group.
#pragma once
#include <cstdint>

class UtString;

// A fact a op b = c within the ranges and steps (regrouping is the key id
// of "RegroupNo", "RegroupAllow" or "RegroupOnly"); false when the
// operator is unknown or the ranges admit none.
bool MakeEquation(const UtString& operatorType, long aMin, long aMax, long bMin, long bMax, long cMin, long cMax,
                  long aStep, long bStep, uint32_t regrouping, long* a, long* b, long* c);
