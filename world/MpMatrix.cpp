// Products, inverses, transforms, axes, scale and conversions of the three
// matrix kinds. The 3x3 and 4x3 kinds share their rules through templates
// over the rows right, up and at; the 4x4 kind goes through its 3x3 part
// where the rule is an affine one. Rotations live in MpMatrixRotation.cpp.
#include "MpMatrixInternal.h"
#include "PR_MathKernel.h"

#include <cmath>

// Multiplies, inverts, cleans, measures and converts the 3x3, 4x3 and 4x4 matrices, and applies
// them to points and vectors. Most public functions are thin: they hand their rows to a shared
// helper, and the 4x4 ones often take out the 3x3 part and row 3, work on those and rebuild the
// matrix through MpAffine44. Results are mostly gathered in temporaries before the output is
// written, which is what lets an output be one of the inputs. The ClearNaN functions return a
// count, the HasScale functions a bool and the comparison operator 0 or 1; the other int functions
// return 0, which tells nothing about the numbers.
static const MpMatrix33 kIdentity33 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
static const MpVector3D kZero = {0, 0, 0};

// v x M without translation, for any kind with rows right, up and at.
template <class M>
static MpVector3D Turn(const M& m, const MpVector3D& v) {
  // Each component sums one column weighted by v, so v = (0, 0, 1) gives the at row. The result is
  // returned by value, so a caller may store it over v or over a row of m.
  return {v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
          v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

static MpVector3D Row(const MpMatrix44& m, int i) { return {m.m[i][0], m.m[i][1], m.m[i][2]}; }

// The kernel works on plain float arrays, so the rows are copied in and out. Both results are
// written only after the kernel has finished reading.
static void InvertAffine(const MpMatrix33& m, const MpVector3D& t, MpMatrix33* inverse, MpVector3D* inverseT) {
  float rows[3][3], inv[3][3], tt[3] = {t.x, t.y, t.z}, it[3];
  MpRowsOf(m, rows);
  PR_InvertAffine(rows, tt, inv, it);
  *inverse = MpFromRows(inv);
  *inverseT = {it[0], it[1], it[2]};
}

// Transposed 3x3 part; translation -(t.right, t.up, t.at) of the old rows.
static void InvertRigid(const MpMatrix33& m, const MpVector3D& t, MpMatrix33* inverse, MpVector3D* inverseT) {
  *inverseT = {-MpVector3DDot(&t, &m.right), -MpVector3DDot(&t, &m.up), -MpVector3DDot(&t, &m.at)};
  MpMatrix33Transpose(&m, inverse);
}

template <class M>
static void Orthonormalize(const M& source, M* destination) {
  // Both rows are normalised into locals before the destination is touched, so it may be the
  // source. up and at keep their directions: if they are 60 degrees apart they stay so, and right
  // comes out about 0.866 long.
  MpVector3D up, at;
  MpVector3DNormalizeFast(&source.up, &up);
  MpVector3DNormalizeFast(&source.at, &at);
  MpVector3DCross(&up, &at, &destination->right);
  destination->up = up;
  destination->at = at;
}

// Only NaN is replaced; infinities pass through. The count is added to, not reset, so one counter
// can run over a whole matrix and must start at 0.
static float CleanFloat(float v, int* count) {
  if (!std::isnan(v)) return v;
  ++*count;
  return 0.0f;
}

static void CleanRow(const MpVector3D& source, MpVector3D* destination, int* count) {
  *destination = {CleanFloat(source.x, count), CleanFloat(source.y, count), CleanFloat(source.z, count)};
}

template <class M>
static int GetAxes(const M& m, MpVector3D* at, MpVector3D* up, MpVector3D* right) {
  *at = m.at;
  *up = m.up;
  // Only right is tested for null; at and up are written in every case.
  if (right) *right = m.right;
  return 0;
}

// Compares the squared length, which saves a square root: a length of 1.0001 squares to about
// 1.0002 and is not unit. A NaN fails both comparisons, so HasScale reports such a matrix as
// scaled.
static bool Unit(const MpVector3D& v) {
  float squared = MpVector3DLengthSquared(&v);
  return squared < 1.00001f && squared > 0.99999f;
}

template <class M>
static bool HasScale(const M& m) {
  return !Unit(m.right) || !Unit(m.up) || !Unit(m.at);
}

// The scale is read as row lengths, so signs are lost: an axis scaled by -2 reports 2.
template <class M>
static int GetScale(const M& m, MpVector3D* out) {
  *out = {MpVector3DLength(&m.right), MpVector3DLength(&m.up), MpVector3DLength(&m.at)};
  return 0;
}

// 3x3

int MpMatrix33Identity(MpMatrix33* out) {
  *out = kIdentity33;
  return 0;
}

int MpMatrix33Copy(const MpMatrix33* source, MpMatrix33* destination) {
  *destination = *source;
  return 0;
}

int MpMatrix33Multiply(const MpMatrix33* a, const MpMatrix33* b, MpMatrix33* out) {
  *out = {Turn(*b, a->right), Turn(*b, a->up), Turn(*b, a->at)};
  return 0;
}

int MpMatrix33Invert(const MpMatrix33* source, MpMatrix33* destination) {
  // The shared helper also yields a translation; with a zero one going in, that result is dropped.
  MpVector3D unused;
  InvertAffine(*source, kZero, destination, &unused);
  return 0;
}

void MpSwapFloat(float* a, float* b) {
  float t = *a;
  *a = *b;
  *b = t;
}

// Swaps the three pairs across the diagonal within the destination, after copying the source there
// if the two differ. InvertRigid uses it for the 3x3 part of the inverse.
int MpMatrix33Transpose(const MpMatrix33* source, MpMatrix33* destination) {
  if (destination != source) *destination = *source;
  MpSwapFloat(&destination->right.y, &destination->up.x);
  MpSwapFloat(&destination->right.z, &destination->at.x);
  MpSwapFloat(&destination->up.z, &destination->at.y);
  return 0;
}

int MpMatrix33Orthonormalize(const MpMatrix33* source, MpMatrix33* destination) {
  Orthonormalize(*source, destination);
  return 0;
}

int MpMatrix33ClearNaN(const MpMatrix33* source, MpMatrix33* destination) {
  int count = 0;
  CleanRow(source->right, &destination->right, &count);
  CleanRow(source->up, &destination->up, &count);
  CleanRow(source->at, &destination->at, &count);
  return count;
}

int MpMatrix33Scaling(MpMatrix33* out, const MpVector3D* s) {
  *out = {{s->x, 0, 0}, {0, s->y, 0}, {0, 0, s->z}};
  return 0;
}

int MpMatrix33GetAxes(const MpMatrix33* m, MpVector3D* at, MpVector3D* up, MpVector3D* right) {
  return GetAxes(*m, at, up, right);
}

bool MpMatrix33HasScale(const MpMatrix33* m) { return HasScale(*m); }
int MpMatrix33GetScale(const MpMatrix33* m, MpVector3D* out) { return GetScale(*m, out); }

int MpMatrix33TransformVector(const MpMatrix33* m, const MpVector3D* v, MpVector3D* out) {
  *out = Turn(*m, *v);
  return 0;
}

int MpMatrix33TransformVectors(const MpMatrix33* m, const MpVector3D* in, int count, MpVector3D* out) {
  for (int i = 0; i < count; i++) out[i] = Turn(*m, in[i]);
  return 0;
}

int MpMatrix33To44(const MpMatrix33* source, MpMatrix44* destination) {
  // Goes through the 4x3 form, whose plain conversion leaves [3][3] at 0. MpMatrix44TransformPoint
  // then finds w = 0 and skips the division; use MpAffine44 where an affine matrix is needed.
  MpMatrix43 m = {source->right, source->up, source->at, kZero};
  return MpMatrix43To44(&m, destination);
}

int MpMatrix33To43(const MpMatrix33* source, MpMatrix43* destination) {
  *destination = {source->right, source->up, source->at, kZero};
  return 0;
}

// 4x3

int MpMatrix43Identity(MpMatrix43* out) { return MpMatrix33To43(&kIdentity33, out); }

int MpMatrix43Copy(const MpMatrix43* source, MpMatrix43* destination) {
  *destination = *source;
  return 0;
}

int MpMatrix43Multiply(const MpMatrix43* a, const MpMatrix43* b, MpMatrix43* out) {
  // The translation of a is a point to b: it is turned by b, then moved by it. With a at (1, 0, 0)
  // and b scaling by 2 and moving by (5, 0, 0), the result is (7, 0, 0). It is taken before out is
  // written, as out may be a.
  MpVector3D t = Turn(*b, a->translation);
  t += b->translation;
  *out = {Turn(*b, a->right), Turn(*b, a->up), Turn(*b, a->at), t};
  return 0;
}

int MpMatrix43Invert(const MpMatrix43* source, MpMatrix43* destination) {
  MpMatrix33 r;
  MpVector3D t;
  InvertAffine(MpPart33(*source), source->translation, &r, &t);
  *destination = {r.right, r.up, r.at, t};
  return 0;
}

int MpMatrix43InvertRigid(const MpMatrix43* source, MpMatrix43* destination) {
  MpMatrix33 r;
  MpVector3D t;
  InvertRigid(MpPart33(*source), source->translation, &r, &t);
  *destination = {r.right, r.up, r.at, t};
  return 0;
}

int MpMatrix43Orthonormalize(const MpMatrix43* source, MpMatrix43* destination) {
  // Writes only the three axes. In place the translation survives; a separate destination keeps
  // whatever translation it held.
  Orthonormalize(*source, destination);
  return 0;
}

int MpMatrix43ClearNaN(const MpMatrix43* source, MpMatrix43* destination) {
  int count = 0;
  CleanRow(source->right, &destination->right, &count);
  CleanRow(source->up, &destination->up, &count);
  CleanRow(source->at, &destination->at, &count);
  CleanRow(source->translation, &destination->translation, &count);
  return count;
}

int MpMatrix43Translation(MpMatrix43* out, const MpVector3D* v) {
  MpMatrix33To43(&kIdentity33, out);
  out->translation = *v;
  return 0;
}

// Adds v as it stands, not turned by the matrix's own axes; MpMatrix43MoveForward is the one that
// follows an axis.
int MpMatrix43Translate(MpMatrix43* m, const MpVector3D* v) {
  m->translation += *v;
  return 0;
}

int MpMatrix43MoveForward(MpMatrix43* m, float distance) {
  // at is not normalised, so its length scales the step: with at 2 long, a distance of 3 moves 6.
  m->translation += m->at * distance;
  return 0;
}

int MpMatrix43Scaling(MpMatrix43* out, const MpVector3D* s) {
  MpMatrix33 r;
  MpMatrix33Scaling(&r, s);
  return MpMatrix33To43(&r, out);
}

int MpMatrix43GetTranslation(const MpMatrix43* m, MpVector3D* out) {
  *out = m->translation;
  return 0;
}

int MpMatrix43GetAxes(const MpMatrix43* m, MpVector3D* at, MpVector3D* up, MpVector3D* right) {
  return GetAxes(*m, at, up, right);
}

bool MpMatrix43HasScale(const MpMatrix43* m) { return HasScale(*m); }
int MpMatrix43GetScale(const MpMatrix43* m, MpVector3D* out) { return GetScale(*m, out); }

int MpMatrix43TransformPoint(const MpMatrix43* m, const MpVector3D* p, MpVector3D* out) {
  // Held in a local until the translation is added, so out may be p.
  MpVector3D r = Turn(*m, *p);
  r += m->translation;
  *out = r;
  return 0;
}

int MpMatrix43TransformVector(const MpMatrix43* m, const MpVector3D* v, MpVector3D* out) {
  *out = Turn(*m, *v);
  return 0;
}

int MpMatrix43TransformPoints(const MpMatrix43* m, const MpVector3D* in, int count, MpVector3D* out) {
  // Each element is finished before the next is read, so in and out may be the same array. A count
  // of 0 or less does nothing.
  for (int i = 0; i < count; i++) MpMatrix43TransformPoint(m, &in[i], &out[i]);
  return 0;
}

int MpMatrix43TransformVectors(const MpMatrix43* m, const MpVector3D* in, int count, MpVector3D* out) {
  for (int i = 0; i < count; i++) out[i] = Turn(*m, in[i]);
  return 0;
}

int MpMatrix43To44(const MpMatrix43* source, MpMatrix44* destination) {
  const MpVector3D* rows[4] = {&source->right, &source->up, &source->at, &source->translation};
  for (int i = 0; i < 4; i++) {
    // The fourth float is 0 for the translation row as well; MpMatrix43ToMatrix44 depends on this
    // and then sets only the corner.
    float r[4] = {rows[i]->x, rows[i]->y, rows[i]->z, 0.0f};
    for (int k = 0; k < 4; k++) destination->m[i][k] = r[k];
  }
  return 0;
}

int MpMatrix43To33(const MpMatrix43* source, MpMatrix33* destination) {
  *destination = MpPart33(*source);
  return 0;
}

// Takes the destination first, unlike MpMatrix43To44. The corner must be set after the conversion,
// which would otherwise overwrite it with 0.
int MpMatrix43ToMatrix44(MpMatrix44* destination, const MpMatrix43* source) {
  MpMatrix43To44(source, destination);
  destination->m[3][3] = 1.0f;
  return 0;
}

int MpMatrix43::operator!=(const MpMatrix43& b) const {
  const MpVector3D* p[4] = {&right, &up, &at, &translation};
  const MpVector3D* q[4] = {&b.right, &b.up, &b.at, &b.translation};
  for (int i = 0; i < 4; i++) {
    // Exact comparison with no tolerance. A NaN differs from itself, so a matrix holding one is
    // unequal even to its own copy, while 0 and -0 count as equal.
    if (p[i]->x != q[i]->x || p[i]->y != q[i]->y || p[i]->z != q[i]->z) return 1;
  }
  return 0;
}

// 4x4

int MpMatrix44Identity(MpMatrix44* out) {
  MpAffine44(kIdentity33, kZero, out);
  return 0;
}

int MpMatrix44Copy(const MpMatrix44* source, MpMatrix44* destination) {
  *destination = *source;
  return 0;
}

int MpMatrix44Multiply(const MpMatrix44* a, const MpMatrix44* b, MpMatrix44* out) {
  // All sixteen elements take part, the fourth column included. out->m goes to the kernel without
  // a temporary, so in-place calls, such as those of the rotate functions, rely on the kernel
  // allowing its output to be an input.
  PR_Multiply44(a->m, b->m, out->m);
  return 0;
}

int MpMatrix44Invert(const MpMatrix44* source, MpMatrix44* destination) {
  MpMatrix33 r;
  MpVector3D t;
  // Only the first three columns are read; whatever the fourth column held, the result gets 0, 0,
  // 0, 1 there. A projection is therefore not undone by this.
  InvertAffine(MpPart33(*source), Row(*source, 3), &r, &t);
  MpAffine44(r, t, destination);
  return 0;
}

int MpMatrix44InvertRigid(const MpMatrix44* source, MpMatrix44* destination) {
  MpMatrix33 r;
  MpVector3D t;
  InvertRigid(MpPart33(*source), Row(*source, 3), &r, &t);
  MpAffine44(r, t, destination);
  return 0;
}

int MpMatrix44NormalizeAxes(const MpMatrix44* source, MpMatrix44* destination) {
  // Works on a copy so that the translation row and the fourth column carry over unchanged. An
  // axis of length 0 is divided by 0 and becomes NaN.
  MpMatrix44 r = *source;
  for (int i = 0; i < 3; i++) {
    MpVector3D axis = Row(r, i);
    float length = MpVector3DLength(&axis);
    for (int k = 0; k < 3; k++) r.m[i][k] /= length;
  }
  *destination = r;
  return 0;
}

int MpMatrix44ClearNaN(const MpMatrix44* source, MpMatrix44* destination) {
  int count = 0;
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) destination->m[i][k] = CleanFloat(source->m[i][k], &count);
  }
  return count;
}

int MpMatrix44Translation(MpMatrix44* out, const MpVector3D* v) {
  MpAffine44(kIdentity33, *v, out);
  return 0;
}

int MpMatrix44Translate(MpMatrix44* m, const MpVector3D* v) {
  // Touches only the first three columns of row 3, leaving [3][3] as it was.
  m->m[3][0] += v->x, m->m[3][1] += v->y, m->m[3][2] += v->z;
  return 0;
}

int MpMatrix44MoveForward(MpMatrix44* m, float distance) {
  MpVector3D step = Row(*m, 2) * distance;
  return MpMatrix44Translate(m, &step);
}

int MpMatrix44Scaling(MpMatrix44* out, const MpVector3D* s) {
  MpMatrix33 r;
  MpMatrix33Scaling(&r, s);
  MpAffine44(r, kZero, out);
  return 0;
}

int MpMatrix44GetTranslation(const MpMatrix44* m, MpVector3D* out) {
  *out = Row(*m, 3);
  return 0;
}

int MpMatrix44GetAxes(const MpMatrix44* m, MpVector3D* at, MpVector3D* up, MpVector3D* right) {
  return GetAxes(MpPart33(*m), at, up, right);
}

bool MpMatrix44HasScale(const MpMatrix44* m) { return HasScale(MpPart33(*m)); }
int MpMatrix44GetScale(const MpMatrix44* m, MpVector3D* out) { return GetScale(MpPart33(*m), out); }

int MpMatrix44TransformPoint(const MpMatrix44* m, const MpVector3D* p, MpVector3D* out) {
  const float(*e)[4] = m->m;
  MpVector3D r = Turn(MpPart33(*m), *p);
  r += Row(*m, 3);
  // w comes from p, so it must be computed before out is written, as the two may be the same. An
  // affine matrix gives w = 1 and the division changes nothing; with w = 2, (4, 6, 8) becomes (2,
  // 3, 4). Near 0 the point stays undivided.
  float w = p->x * e[0][3] + p->y * e[1][3] + p->z * e[2][3] + e[3][3];
  if (std::fabs(w) > 0.00001f) r *= 1.0f / w;
  *out = r;
  return 0;
}

int MpMatrix44TransformVector(const MpMatrix44* m, const MpVector3D* v, MpVector3D* out) {
  *out = Turn(MpPart33(*m), *v);
  return 0;
}

int MpMatrix44TransformPoints(const MpMatrix44* m, const MpVector3D* in, int count, MpVector3D* out) {
  for (int i = 0; i < count; i++) MpMatrix44TransformPoint(m, &in[i], &out[i]);
  return 0;
}

int MpMatrix44TransformVectors(const MpMatrix44* m, const MpVector3D* in, int count, MpVector3D* out) {
  // The 3x3 part is taken out once for the whole array rather than for each vector.
  MpMatrix33 r = MpPart33(*m);
  for (int i = 0; i < count; i++) out[i] = Turn(r, in[i]);
  return 0;
}

int MpMatrix44To43(const MpMatrix44* source, MpMatrix43* destination) {
  *destination = {Row(*source, 0), Row(*source, 1), Row(*source, 2), Row(*source, 3)};
  return 0;
}

int MpMatrix44To33(const MpMatrix44* source, MpMatrix33* destination) {
  *destination = {Row(*source, 0), Row(*source, 1), Row(*source, 2)};
  return 0;
}

// The same conversion as MpMatrix44To43 with the destination first, so the two must not be swapped
// without turning the arguments round.
int MpMatrix44ToMatrix43(MpMatrix43* destination, const MpMatrix44* source) { return MpMatrix44To43(source, destination); }
