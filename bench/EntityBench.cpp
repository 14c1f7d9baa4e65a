// Frames of 200 entities of a 20-segment keyed model: key search and
// interpolation, local, world and model-view matrices and box culling per
// segment, against a plain loop over the same number of matrix products.
// Build with optimisation (scripts/bench EntityBench) for figures worth noting.
#include "PR_Camera.h"
#include "PR_Hardware.h"
#include "PR_Keyframe.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_Transform.h"
#include "R0Time.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kEntities = 200, kSegments = 20, kKeys = 8, kFrames = 100;
constexpr int kProductsPerSegment = 7;  // five for the local matrix, world, model-view

// The memory is zeroed but no constructor runs, so T must be a type for which all zero bytes are a
// usable start.
template <typename T>
T* Zeroed(int count) {
  return static_cast<T*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(T)));
}

void KeyedSegment(PR_Segment& s, int index) {
  s.index = index;
  s.vertexCount = 8;
  s.vertices = Zeroed<PR_Vertex>(8);
  s.screenVertices = Zeroed<PR_ScreenVertex>(8);
  // The three low bits of v choose the signs, giving the eight corners of a cube of side 2: v = 5
  // is binary 101, so x = 1, y = -1, z = 1.
  for (int v = 0; v < 8; ++v) {
    s.vertices[v] = {v & 1 ? 1.0f : -1.0f, v & 2 ? 1.0f : -1.0f, v & 4 ? 1.0f : -1.0f, {}, &s.screenVertices[v], {}};
  }
  s.flags = PR_SEGMENT_HARDWARE | PR_SEGMENT_LOOPING;  // the drawn path: boxes, no software vertices
  s.rotationKeyCount = s.positionKeyCount = kKeys;
  s.rotationKeys = Zeroed<PR_Keyframe>(kKeys);
  s.positionKeys = Zeroed<PR_VectorKeyframe>(kKeys);
  for (int k = 0; k < kKeys; ++k) {
    // Both tracks share the key times 0, 10 and so on up to 70; lastKeyTime in main has to agree
    // with the last of them.
    s.rotationKeys[k].time = s.positionKeys[k].time = k * 10;
    PR_QuaternionFromAxisAngle(&s.rotationKeys[k].relative, 0.2f, 1, 0.1f * float(k), 0.3f);
    s.positionKeys[k].value[0] = float(index) * 2.0f;
    s.positionKeys[k].value[1] = float(k % 3);
  }
  PR_SegmentCalcBoundingBox(&s);
}

}  // namespace

int main() {
  PR_InitializeMathTable();
  PR_Camera camera{};
  camera.nearZ = 1, camera.farZ = 10000;
  PR_HardwareState* hw = PR_GetHardwareState();
  hw->activeCamera = &camera;
  PR_MakeTranslationMatrix(&hw->viewMatrix, 0, 0, 200);
  hw->currentViewport = PR_Viewport{640, 480, 320, 240, 0, 0, 639, 479, 320, 240, 0};

  PR_Object model{};
  model.segmentCount = kSegments;
  model.segments = Zeroed<PR_Segment>(kSegments);
  model.lastKeyTime = (kKeys - 1) * 10;
  for (int s = 0; s < kSegments; ++s) KeyedSegment(model.segments[s], s);
  std::vector<PR_Entity*> entities;
  for (int e = 0; e < kEntities; ++e) {
    entities.push_back(PR_CreateEntity(&model, nullptr));
    // Rows of 20, five units apart: entity 0 stands at (-50, -25) and entity 199 at (45, 20).
    PR_PositionEntity(entities.back(), float(e % 20) * 5 - 50, float(e / 20) * 5 - 25, 0);
  }

  uint64_t start = R0TimeGetMicroseconds();
  int visible = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (PR_Entity* entity : entities) {
      // Times run from 0 to 99 * 0.7 = 69.3, so they stay below the last key at 70 and mostly fall
      // between two keys.
      PR_AnimateEntity(entity, float(f) * 0.7f);
      PR_TransformEntity(entity);
      // The flag is read from the one model, not from the entity, so it has to be looked at before
      // the next entity is transformed. Only segment 0 is counted, so the total can reach 100 *
      // 200 = 20,000.
      visible += (model.segments[0].flags & PR_SEGMENT_VISIBLE) != 0;
    }
  }
  const double animated = double(R0TimeGetMicroseconds() - start) / 1e6;

  std::vector<PR_Matrix> a(64), out(64);
  for (int i = 0; i < 64; ++i) PR_MakeRotationMatrix(&a[i], float(i), float(2 * i), float(3 * i));
  start = R0TimeGetMicroseconds();
  const int products = kFrames * kEntities * kSegments * kProductsPerSegment;
  // The mask wraps the index round the 64 matrices, so i = 63 multiplies a[63] by a[0]. Results go
  // to a separate array, which leaves the operands the same throughout.
  for (int i = 0; i < products; ++i) PR_Math.MultiplyMatrix(&a[i & 63], &a[(i + 1) & 63], &out[i & 63]);
  const double plain = double(R0TimeGetMicroseconds() - start) / 1e6;
  // Summing the results and printing the sum gives the products a use, so the optimiser cannot
  // drop them as dead work.
  float sum = 0;
  for (const PR_Matrix& m : out) sum += m.m[0][0];

  printf("%d frames of %d entities x %d segments (visible %d, check %g)\n", kFrames, kEntities, kSegments, visible,
         double(sum));
  printf("  animate + transform        %8.1f ms  (%.2f ms a frame)\n", animated * 1000, animated * 1000 / kFrames);
  printf("  %d plain matrix products %8.1f ms\n", products, plain * 1000);
  printf("  ratio                      %8.2f\n", animated / plain);
  for (PR_Entity* entity : entities) PR_FreeEntity(entity);
  for (int s = 0; s < kSegments; ++s) PR_FreeSegment(&model.segments[s]);
  PR_MemFree(model.segments);
  return 0;
}
