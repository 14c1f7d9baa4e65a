// Rates of the maths that run thousands of times a frame: one million
// points transformed by a 4x3 matrix, and one million matrix pairs
// multiplied in the world's 4x3 and 4x4 forms and the 3D library's form.
// Build with optimisation (a Release tree) for figures worth noting.
#include "MpMatrix43.h"
#include "MpMatrix44.h"
#include "PR_Math.h"
#include "R0Time.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kCount = 1000000;

float Draw(std::mt19937& rng) { return float(rng() % 2001) / 1000.0f - 1.0f; }

MpMatrix43 RandomPlacement(std::mt19937& rng) {
  MpMatrix43 m;
  MpMatrix43FromEulerAngles(Draw(rng) * 3, Draw(rng) * 3, Draw(rng) * 3, &m);
  m.translation = {Draw(rng) * 100, Draw(rng) * 100, Draw(rng) * 100};
  return m;
}

// Runs the work, prints its rate, and returns a sum of the results so that
// nothing is optimised away.
template <class Work>
float Rate(const char* name, Work work) {
  uint64_t start = R0TimeGetMicroseconds();
  float sum = work();
  double seconds = double(R0TimeGetMicroseconds() - start) / 1e6;
  printf("  %-34s %12.0f /s  (%.1f ms)\n", name, kCount / seconds, seconds * 1000);
  return sum;
}

}  // namespace

int main() {
  std::mt19937 rng(2026);
  std::vector<MpVector3D> points(kCount), moved(kCount);
  for (MpVector3D& p : points) p = {Draw(rng) * 50, Draw(rng) * 50, Draw(rng) * 50};
  const int pairs = 1024;  // matrices reused round-robin, so that they stay in the cache
  std::vector<MpMatrix43> m43(pairs);
  std::vector<MpMatrix44> m44(pairs);
  std::vector<PR_Matrix> pr(pairs);
  for (int i = 0; i < pairs; i++) {
    m43[i] = RandomPlacement(rng);
    MpMatrix43ToMatrix44(&m44[i], &m43[i]);
    for (int r = 0; r < 4; r++) {
      for (int k = 0; k < 4; k++) pr[i].m[r][k] = m44[i].m[r][k];
    }
  }
  PR_InitializeMathTable();

  printf("%d operations each\n", kCount);
  float sum = 0;
  sum += Rate("points by a 4x3 matrix, as an array", [&] {
    MpMatrix43TransformPoints(&m43[0], points.data(), kCount, moved.data());
    return moved[kCount - 1].x;
  });
  sum += Rate("points by a 4x3 matrix, one by one", [&] {
    for (int i = 0; i < kCount; i++) MpMatrix43TransformPoint(&m43[i & (pairs - 1)], &points[i], &moved[i]);
    return moved[kCount - 1].y;
  });
  sum += Rate("4x3 products", [&] {
    MpMatrix43 out;
    float s = 0;
    for (int i = 0; i < kCount; i++) {
      MpMatrix43Multiply(&m43[i & (pairs - 1)], &m43[(i * 7 + 3) & (pairs - 1)], &out);
      s += out.translation.x;
    }
    return s;
  });
  sum += Rate("4x4 products", [&] {
    MpMatrix44 out;
    float s = 0;
    for (int i = 0; i < kCount; i++) {
      MpMatrix44Multiply(&m44[i & (pairs - 1)], &m44[(i * 7 + 3) & (pairs - 1)], &out);
      s += out.m[3][0];
    }
    return s;
  });
  sum += Rate("library products through the table", [&] {
    PR_Matrix out;
    float s = 0;
    for (int i = 0; i < kCount; i++) {
      PR_Math.MultiplyMatrix(&pr[i & (pairs - 1)], &pr[(i * 7 + 3) & (pairs - 1)], &out);
      s += out.m[3][0];
    }
    return s;
  });
  printf("(checksum %g)\n", double(sum));
  return 0;
}
