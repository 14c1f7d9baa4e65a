// Vector natives: every vector is three float cells at a data address; an
// unreadable one gives -3 (0 for the float results) and writes nothing.
#include "ScGameNativesInternal.h"

namespace {

typedef void (*VectorOp)(const MpVector3D& a, const MpVector3D& b, float s, MpVector3D* out);

// Reads a from the first argument and b from argument bArg (0: none),
// computes and writes the result to the vector of argument outArg.
cell apply(AMX* amx, const cell* params, int bArg, float s, int outArg, VectorOp op) {
  MpVector3D va, vb = {}, result;
  cell out = ScArg(params, outArg);
  if (!ScReadVector(amx, ScArg(params, 1), &va) || (bArg && !ScReadVector(amx, ScArg(params, bArg), &vb)) ||
      !amxNativeCells(amx, out, 3))
    return SC_BAD_ARGUMENT;
  op(va, vb, s, &result);
  ScWriteVector(amx, out, result);
  return 0;
}

}  // namespace

SC_NATIVE(n_R0VectorDot) {
  MpVector3D a, b;
  if (!ScReadVector(amx, ScArg(params, 1), &a) || !ScReadVector(amx, ScArg(params, 2), &b))
    return 0;
  return ScFloatCell(MpVector3DDot(&a, &b));
}

SC_NATIVE(n_R0VectorLength) {
  MpVector3D a;
  return ScReadVector(amx, ScArg(params, 1), &a) ? ScFloatCell(MpVector3DLength(&a)) : 0;
}

SC_NATIVE(n_R0VectorCross) {
  return apply(amx, params, 2, 0, 3,
               [](const MpVector3D& a, const MpVector3D& b, float, MpVector3D* out) { MpVector3DCross(&a, &b, out); });
}

SC_NATIVE(n_R0VectorNegate) {
  return apply(amx, params, 0, 0, 2,
               [](const MpVector3D& a, const MpVector3D&, float, MpVector3D* out) { MpVector3DNegate(&a, out); });
}

// A vector too short to have a direction returns 1 and leaves out alone.
SC_NATIVE(n_R0VectorNormalize) {
  MpVector3D a, out;
  cell outAddress = ScArg(params, 2);
  if (!ScReadVector(amx, ScArg(params, 1), &a) || !ScReadVector(amx, outAddress, &out))
    return SC_BAD_ARGUMENT;
  int result = MpVector3DNormalize(&a, &out);
  ScWriteVector(amx, outAddress, out);
  return result;
}

SC_NATIVE(n_R0VectorAdd) {
  return apply(amx, params, 2, 0, 3,
               [](const MpVector3D& a, const MpVector3D& b, float, MpVector3D* out) { MpVector3DAdd(&a, &b, out); });
}

SC_NATIVE(n_R0VectorSubtract) {
  return apply(amx, params, 2, 0, 3,
               [](const MpVector3D& a, const MpVector3D& b, float, MpVector3D* out) { MpVector3DSubtract(&a, &b, out); });
}

SC_NATIVE(n_R0VectorScale) {
  return apply(amx, params, 0, ScArgFloat(params, 2), 3,
               [](const MpVector3D& a, const MpVector3D&, float s, MpVector3D* out) { MpVector3DScale(&a, s, out); });
}
