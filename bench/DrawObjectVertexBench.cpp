// Reading and writing the positions and normals of a 20,000-vertex model
// through the draw object's vertex walk (R0GrObjectGetVertices and
// R0GrObjectSetVertexFields), against locking its buffer and copying the
// same fields directly, in the same run. Each figure is the median of
// rounds. Build with optimisation (scripts/bench DrawObjectVertexBench).
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "DrawObjectWriter.h"
#include "R0MaterialBlock.h"
#include "R0MaterialHandle.h"
#include "R0MaterialTable.h"
#include "R0ShadowMap.h"
#include "ProDescription.h"
#include "R0GrObjectGeometry.h"
#include "R0Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kFaces = 6667, kRuns = 10, kRounds = 9;  // three buffer vertices per face: 20,001
constexpr uint32_t kFields = R0_VERTEX_POSITION | R0_VERTEX_NORMAL;

std::vector<uint8_t> Blob() {
  PwModel model;
  model.name = "bench";
  model.segments.resize(1);
  PwSegment& s = model.segments[0];
  s.name = "grid";
  for (int f = 0; f < kFaces; ++f) {
    const float x = float(f % 100), z = float(f / 100);
    for (int k = 0; k < 3; ++k) s.vertices.push_back({x + (k == 1), 0, z + (k == 2), {0, 1024, 0}});
    PwFace face;
    for (int k = 0; k < 3; ++k) face.v[k] = 3 * f + k;
    s.faces.push_back(face);
  }
  PwAddLayout2Buffers(&s);
  DwModel blob;
  blob.pro = PwWriteModel(model);
  return DwWriteModel(blob);
}

// Position and normal of every buffer vertex, copied out and back in.
void DirectCopy(PR_Object* model, std::vector<R0GrVertexData>& records) {
  const PR_BufferBatch* b = model->segmentBuffers[0].groups[0].batches;
  auto* bytes = static_cast<uint8_t*>(PR_LockVertexBuffer(b->vertexBuffer));
  for (int i = 0; i < b->vertexCount; ++i) memcpy(&records[i], bytes + i * b->stride, 24);
  for (int i = 0; i < b->vertexCount; ++i) memcpy(bytes + i * b->stride, &records[i], 24);
  PR_UnlockVertexBuffer(b->vertexBuffer);
}

template <typename Body> double Median(Body body) { return BenchMedianMsPerRun(kRounds, kRuns, body); }

}  // namespace

int main() {
  R0SystemMemoryInit();
  HWND window = BenchWindow("DrawObjectVertexBench");
  if (!BenchStartDevice(window, "DrawObjectVertexBench")) return 1;
  R0MaterialSystemInit(16);
  R0GrObjectSystemInit();
  std::vector<uint8_t> blob = Blob();
  R0GrObject* object = R0GrObjectCreateFromResource(blob.data(), nullptr);
  const int count = object && object->model ? R0GrObjectGetVertexCount(object, -1, -1) : 0;
  if (count == 0) return printf("DrawObjectVertexBench: the model did not load\n"), 1;
  std::vector<R0GrVertexData> records(count);

  const double walk = Median([&] {
    R0GrObjectGetVertices(object, records.data(), kFields, -1, -1, -1);
    R0GrObjectSetVertexFields(object, records.data(), kFields, -1, -1, -1);
  });
  const double direct = Median([&] { DirectCopy(object->model, records); });
  printf("%d vertices, positions and normals read and written, median of %d rounds of %d:\n", count, kRounds, kRuns);
  printf("  through the draw object: %.3f ms\n  locked buffer, direct:   %.3f ms\n  ratio: %.2f\n", walk, direct,
         walk / direct);
  R0GrObjectDestroy(object);
  R0GrObjectSystemShutDown();
  return 0;
}
