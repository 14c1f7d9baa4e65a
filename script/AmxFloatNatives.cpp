// The float native table: cells hold the bits of single-precision floats;
// each native computes in double precision and rounds its result to single.
#include "AmxNatives.h"
#include "AmxNativeArgs.h"
#include <cmath>
#include <cstdlib>

namespace {

const double kPi = 3.141592653589793;

// The cell at params[0] is the byte count of the arguments, so i starts at 1. The bits are copied
// because a cast would convert the integer value instead.
double arg(const cell* params, int i) {
  float f;
  memcpy(&f, &params[i], 4);
  return f;
}

// Gives the cell the float's bits, not its value: 1.0 comes back as 0x3F800000.
cell result(double value) {
  float f = (float)value;
  cell c;
  memcpy(&c, &f, 4);
  return c;
}

// Mode 1 takes degrees (180 gives pi), mode 2 takes grads (200 gives pi), and any other mode
// passes the angle through as radians.
double radians(double angle, cell mode) {
  if (mode == 1)
    return angle * kPi / 180.0;
  if (mode == 2)
    return angle * kPi / 200.0;
  return angle;
}

// Integers beyond 24 bits may lose their low bits: 16777217 becomes 16777216.0.
cell n_float(AMX*, const cell* params) { return result((double)params[1]); }

cell n_floatstr(AMX* amx, const cell* params) {
  AmxText text;
  if (!amxNativeReadText(amx, params[1], &text))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // At most 59 characters leave room for the terminator in the buffer. The plain 0 returned here
  // is also the bit pattern of 0.0.
  if (text.chars.empty() || text.chars.size() > 59)
    return 0;
  char buffer[60];
  for (size_t i = 0; i < text.chars.size(); i++)
    buffer[i] = (char)text.chars[i];
  buffer[text.chars.size()] = 0;
  return result(strtod(buffer, nullptr));
}

cell n_floatmul(AMX*, const cell* params) { return result(arg(params, 1) * arg(params, 2)); }
cell n_floatdiv(AMX*, const cell* params) { return result(arg(params, 1) / arg(params, 2)); }
cell n_floatadd(AMX*, const cell* params) { return result(arg(params, 1) + arg(params, 2)); }
cell n_floatsub(AMX*, const cell* params) { return result(arg(params, 1) - arg(params, 2)); }

// Measured from the floor, so it is not negative: -1.25 gives 0.75.
cell n_floatfract(AMX*, const cell* params) {
  double a = arg(params, 1);
  return result(a - floor(a));
}

cell n_floatround(AMX*, const cell* params) {
  double a = arg(params, 1);
  switch (params[2]) {
  case 1: a = floor(a); break;
  case 2: a = ceil(a); break;
  case 3: a = trunc(a); break;
  // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
  default: a = floor(a + 0.5); break;
  }
  // Tested before the cast, which is undefined for values a cell cannot hold. The negated form
  // also catches NaN, which fails both comparisons.
  if (!(a >= INT32_MIN && a <= INT32_MAX))
    return INT32_MIN;  // what the processor gives for a value out of range
  return (cell)a;
}

cell n_floatcmp(AMX*, const cell* params) {
  double a = arg(params, 1), b = arg(params, 2);
  return a == b ? 0 : a > b ? 1 : -1;
}

cell n_floatsqroot(AMX* amx, const cell* params) {
  double a = arg(params, 1);
  if (a < 0)
    return amxNativeFail(amx, AMX_ERR_DOMAIN);
  return result(sqrt(a));
}

cell n_floatpower(AMX*, const cell* params) { return result(pow(arg(params, 1), arg(params, 2))); }

cell n_floatlog(AMX* amx, const cell* params) {
  double a = arg(params, 1), base = arg(params, 2);
  // Written as negations so that NaN is refused along with zero and negative values.
  if (!(a > 0) || !(base > 0))
    return amxNativeFail(amx, AMX_ERR_DOMAIN);
  return result(base == 10.0 ? log10(a) : log(a) / log(base));
}

cell n_floatsin(AMX*, const cell* params) { return result(sin(radians(arg(params, 1), params[2]))); }
cell n_floatcos(AMX*, const cell* params) { return result(cos(radians(arg(params, 1), params[2]))); }
cell n_floattan(AMX*, const cell* params) { return result(tan(radians(arg(params, 1), params[2]))); }
cell n_floatabs(AMX*, const cell* params) { return result(fabs(arg(params, 1))); }

// The null pair ends the table, since amx_FloatInit passes -1 in place of a count.
const AMX_NATIVE_INFO kFloatNatives[] = {
    {"float", n_float},         {"floatstr", n_floatstr},     {"floatmul", n_floatmul},
    {"floatdiv", n_floatdiv},   {"floatadd", n_floatadd},     {"floatsub", n_floatsub},
    {"floatfract", n_floatfract}, {"floatround", n_floatround}, {"floatcmp", n_floatcmp},
    {"floatsqroot", n_floatsqroot}, {"floatpower", n_floatpower}, {"floatlog", n_floatlog},
    {"floatsin", n_floatsin},   {"floatcos", n_floatcos},     {"floattan", n_floattan},
    {"floatabs", n_floatabs},   {nullptr, nullptr},
};

}  // namespace

int amx_FloatInit(AMX* amx) { return amx_Register(amx, kFloatNatives, -1); }
// The natives keep no state between calls, so there is nothing to release.
int amx_FloatCleanup(AMX*) { return AMX_ERR_NONE; }
