// Helpers shared by the matrix sources (not part of the maths API): the
// 3x3 part of each matrix kind as an MpMatrix33 or as the float rows the
// kernels of PR_MathKernel.h take, so that each rule is written once.
#pragma once
#include "MpMatrix33.h"
#include "MpMatrix43.h"
#include "MpMatrix44.h"

inline MpMatrix33 MpPart33(const MpMatrix43& m) { return {m.right, m.up, m.at}; }

inline MpMatrix33 MpPart33(const MpMatrix44& m) {
  MpMatrix33 r;
  MpMatrix44To33(&m, &r);
  return r;
}

inline void MpSetPart33(MpMatrix43* m, const MpMatrix33& r) { m->right = r.right, m->up = r.up, m->at = r.at; }

inline void MpRowsOf(const MpMatrix33& m, float rows[3][3]) {
  const MpVector3D* v[3] = {&m.right, &m.up, &m.at};
  for (int i = 0; i < 3; i++) rows[i][0] = v[i]->x, rows[i][1] = v[i]->y, rows[i][2] = v[i]->z;
}

inline MpMatrix33 MpFromRows(const float rows[3][3]) {
  return {{rows[0][0], rows[0][1], rows[0][2]}, {rows[1][0], rows[1][1], rows[1][2]}, {rows[2][0], rows[2][1], rows[2][2]}};
}

// The affine 4x4 form of a 3x3 part with a translation.
inline void MpAffine44(const MpMatrix33& r, const MpVector3D& t, MpMatrix44* out) {
  MpMatrix43 m = {r.right, r.up, r.at, t};
  MpMatrix43ToMatrix44(out, &m);
}
