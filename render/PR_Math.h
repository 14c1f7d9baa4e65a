// The math table: every trigonometric function, square root, matrix and
// quaternion product, normalisation and point transform of the 3D library
// goes through these 25 pointers, so that the library can be pointed at
// other implementations in one place. Until PR_InitializeMathTable fills it
// every slot ends the process (exit code 1) after an error line, and slots
// 17 to 23 always do. The scalar slots work on floats computed in double
// precision.
#pragma once
#include "PR_Matrix.h"
#include "PR_Quaternion.h"
#include "PR_ScreenVertex.h"

#include <cstdint>

struct PR_MathTable {
  float (*Atan)(float x);   // 0
  float (*Acos)(float x);   // 1
  float (*Asin)(float x);   // 2
  float (*Sqrt)(float x);   // 3
  float (*Fabs)(float x);   // 4
  float (*Ceil)(float x);   // 5
  float (*Floor)(float x);  // 6
  float (*Sin)(float x);    // 7
  float (*Cos)(float x);    // 8
  float (*Tan)(float x);    // 9
  void (*SinCos)(float x, float cosSin[2]);  // 10: cos(x) first
  void (*MultiplyMatrix)(const PR_Matrix* a, const PR_Matrix* b, PR_Matrix* out);  // 11: PR_MultiplyMatrix
  void (*MultiplyQuaternion)(PR_Quaternion* out, PR_Quaternion* a, PR_Quaternion* b);  // 12
  float (*Distance2D)(float x1, float y1, float x2, float y2);                           // 13
  float (*Distance3D)(float x1, float y1, float z1, float x2, float y2, float z2);       // 14
  void (*Normalize)(float v[3]);  // 15: in place; (0, 0, 0) when the squared length is not above 0
  // 16: point x m into the camera-space x, y and z of out.
  void (*TransformPoint)(const float point[3], const PR_Matrix* m, PR_ScreenVertex* out);
  void (*Reserved[7])();  // 17 to 23: never filled
  // 24: every float field of out = first x w1 + second x w0.
  void (*BlendScreenVertex)(PR_ScreenVertex* out, const PR_ScreenVertex* first, const PR_ScreenVertex* second,
                            float w0, float w1);
};
static_assert(sizeof(PR_MathTable) == 25 * sizeof(void*));

extern PR_MathTable PR_Math;

void PR_InitializeMathTable();
// Puts every slot back to PR_UninitializedProcedure, as at program start.
void PR_ResetMathTable();
[[noreturn]] void PR_UninitializedProcedure();

// 16.16 fixed-point a / b with the divisor pushed to at least 4096 in size.
int32_t PR_FixedDiv(int32_t a, int32_t b);
// The four values blended with weights |t - 1|, |t|, |t + 1| and |t + 2|,
// normalised by their sum.
float PR_BezierPath(float p0, float p1, float p2, float p3, float t);
void PR_NegateVector(float v[3]);

// Processor feature word from CPUID: 0x1 the instruction answered, 0x2
// standard and 0x4 extended features read, 0x10 time-stamp counter, 0x20
// MMX, 0x40 conditional moves, 0x1000 standard feature bit 12, 0x600 SSE,
// 0x80 3DNow!; on AMD also 0x100 extended 3DNow!, 0x200 MMX extensions
// (without SSE) and 0x800 for signatures 0x588 to 0x5FF.
uint32_t PR_ProbeCPU();
uint32_t PR_ProbeCPU3DNow();  // the 0x80 bit of PR_ProbeCPU
