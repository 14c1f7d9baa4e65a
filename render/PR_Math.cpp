// The math table, its trap for unfilled slots, the functions start-up puts
// into it, and the small helpers beside it.
#include "PR_Math.h"

#include "PR_Log.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

// The global table PR_Math starts out full of traps and receives its working functions when
// PR_InitializeMathTable runs. That call must come before the first use of a slot, because a trap
// logs an error and exits the process. PR_ResetMathTable puts the traps back. The fixed-point,
// path and negate helpers at the end don't go through the table, so they work at any time.
void PR_UninitializedProcedure() {
  PR_LogMessage(2, "You tried to call a virtual procedure that hasn't been initialized.\n");
  std::exit(1);
}

// A trap of each slot's own type.
template <class F>
struct PR_Trap;
// Splitting the pointer type into result and arguments gives each trap its slot's exact signature,
// so no function pointer has to be cast: the one for Atan is float Call(float).
template <class R, class... A>
struct PR_Trap<R (*)(A...)> {
  // A non-void R needs no return statement here, because PR_UninitializedProcedure is declared
  // noreturn.
  static R Call(A...) { PR_UninitializedProcedure(); }
};

// The entries are positional: a slot added to PR_MathTable needs its trap at the same place here,
// and a missing last entry would be a null pointer instead of a trap.
static constexpr PR_MathTable kTrapTable = {
    PR_Trap<decltype(PR_MathTable::Atan)>::Call,
    PR_Trap<decltype(PR_MathTable::Acos)>::Call,
    PR_Trap<decltype(PR_MathTable::Asin)>::Call,
    PR_Trap<decltype(PR_MathTable::Sqrt)>::Call,
    PR_Trap<decltype(PR_MathTable::Fabs)>::Call,
    PR_Trap<decltype(PR_MathTable::Ceil)>::Call,
    PR_Trap<decltype(PR_MathTable::Floor)>::Call,
    PR_Trap<decltype(PR_MathTable::Sin)>::Call,
    PR_Trap<decltype(PR_MathTable::Cos)>::Call,
    PR_Trap<decltype(PR_MathTable::Tan)>::Call,
    PR_Trap<decltype(PR_MathTable::SinCos)>::Call,
    PR_Trap<decltype(PR_MathTable::MultiplyMatrix)>::Call,
    PR_Trap<decltype(PR_MathTable::MultiplyQuaternion)>::Call,
    PR_Trap<decltype(PR_MathTable::Distance2D)>::Call,
    PR_Trap<decltype(PR_MathTable::Distance3D)>::Call,
    PR_Trap<decltype(PR_MathTable::Normalize)>::Call,
    PR_Trap<decltype(PR_MathTable::TransformPoint)>::Call,
    {PR_UninitializedProcedure, PR_UninitializedProcedure, PR_UninitializedProcedure, PR_UninitializedProcedure,
     PR_UninitializedProcedure, PR_UninitializedProcedure, PR_UninitializedProcedure},
    PR_Trap<decltype(PR_MathTable::BlendScreenVertex)>::Call,
};

// The source is a constant expression, so the traps are in place before any static constructor
// runs.
PR_MathTable PR_Math = kTrapTable;

void PR_ResetMathTable() { PR_Math = kTrapTable; }

static float Atan(float x) { return float(std::atan(double(x))); }
static float Acos(float x) { return float(std::acos(double(x))); }
static float Asin(float x) { return float(std::asin(double(x))); }
static float Sqrt(float x) { return float(std::sqrt(double(x))); }
static float Fabs(float x) { return float(std::fabs(double(x))); }
static float Ceil(float x) { return float(std::ceil(double(x))); }
static float Floor(float x) { return float(std::floor(double(x))); }
static float Sin(float x) { return float(std::sin(double(x))); }
static float Cos(float x) { return float(std::cos(double(x))); }
static float Tan(float x) { return float(std::tan(double(x))); }

static void SinCos(float x, float cosSin[2]) {
  cosSin[0] = Cos(x);
  cosSin[1] = Sin(x);
}

// Squares and sum stay in double, so they can't overflow where float would: a difference of 1e30
// squares to 1e60, yet the result is 1e30.
static float Distance2D(float x1, float y1, float x2, float y2) {
  double dx = double(x2) - x1, dy = double(y2) - y1;
  return float(std::sqrt(dx * dx + dy * dy));
}

static float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
  double dx = double(x2) - x1, dy = double(y2) - y1, dz = double(z2) - z1;
  return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

static void Normalize(float v[3]) {
  double squared = double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2];
  // The factor 0 avoids dividing by zero. For (3, 0, 4) squared is 25, r is 0.2 and the vector
  // becomes (0.6, 0, 0.8).
  double r = squared > 0.0 ? 1.0 / std::sqrt(squared) : 0.0;
  for (int i = 0; i < 3; i++) v[i] = float(v[i] * r);
}

static void TransformPoint(const float p[3], const PR_Matrix* m, PR_ScreenVertex* out) {
  const float(*e)[4] = m->m;
  // The coordinates are read before out is written, so p may overlap its fields.
  float x = p[0], y = p[1], z = p[2];
  out->x = x * e[0][0] + y * e[1][0] + z * e[2][0] + e[3][0];
  out->y = x * e[0][1] + y * e[1][1] + z * e[2][1] + e[3][1];
  out->z = x * e[0][2] + y * e[1][2] + z * e[2][2] + e[3][2];
}

static void BlendScreenVertex(PR_ScreenVertex* out, const PR_ScreenVertex* first, const PR_ScreenVertex* second,
                              float w0, float w1) {
  // The weights are crossed: w0 = 0.25 and w1 = 0.75 give the point a quarter of the way from
  // first to second.
  auto blend = [&](float PR_ScreenVertex::*field) { out->*field = first->*field * w1 + second->*field * w0; };
  for (auto field : {&PR_ScreenVertex::screenX, &PR_ScreenVertex::screenY, &PR_ScreenVertex::z,
                     &PR_ScreenVertex::factor, &PR_ScreenVertex::factorCopy, &PR_ScreenVertex::x,
                     &PR_ScreenVertex::y}) {
    blend(field);
  }
}

void PR_InitializeMathTable() {
  // Starting from the traps keeps the Reserved slots ending the process, since nothing below
  // assigns them.
  PR_MathTable t = kTrapTable;
  t.Atan = Atan, t.Acos = Acos, t.Asin = Asin, t.Sqrt = Sqrt, t.Fabs = Fabs;
  t.Ceil = Ceil, t.Floor = Floor, t.Sin = Sin, t.Cos = Cos, t.Tan = Tan;
  t.SinCos = SinCos;
  t.MultiplyMatrix = PR_MultiplyMatrix;
  t.MultiplyQuaternion = PR_QuaternionMultiply;
  t.Distance2D = Distance2D;
  t.Distance3D = Distance3D;
  t.Normalize = Normalize;
  t.TransformPoint = TransformPoint;
  t.BlendScreenVertex = BlendScreenVertex;
  PR_Math = t;
}

int32_t PR_FixedDiv(int32_t a, int32_t b) {
  // A divisor of 0 becomes 4096, which is 0.0625 in 16.16, and -5 becomes -4096.
  if (b > -4096 && b < 4096) b = b < 0 ? -4096 : 4096;
  // The shift is done in 64 bits to keep the top bits of a: 0x10000 / 0x20000 (1.0 / 2.0) gives
  // 0x8000, or 0.5. With a divisor of 4096 the quotient is 16 x a, so a must stay below 0x08000000
  // to fit.
  return int32_t((int64_t(a) << 16) / b);
}

float PR_BezierPath(float p0, float p1, float p2, float p3, float t) {
  // The weights reach 0 at different values of t, so their sum can't be 0. At t = 0 they are 1, 0,
  // 1 and 2, with sum 4.
  float w[4] = {std::fabs(t - 1.0f), std::fabs(t), std::fabs(t + 1.0f), std::fabs(t + 2.0f)};
  return (p0 * w[0] + p1 * w[1] + p2 * w[2] + p3 * w[3]) / (w[0] + w[1] + w[2] + w[3]);
}

void PR_NegateVector(float v[3]) {
  for (int i = 0; i < 3; i++) v[i] = -v[i];
}
