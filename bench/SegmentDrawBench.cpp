// Frames of 200 draws of an entity of 50 converted cube segments of two
// materials through PR_RenderEntityTnL, against the same world, stream,
// index, format and draw calls made straight on the device.
// Build with optimisation (scripts/bench SegmentDrawBench) for figures worth noting.
#include "PR_Camera.h"
#include "PR_ConvertTnL.h"
#include "BenchDevice.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "R0Material.h"
#include "R0Time.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds one model in memory, converts it to device buffers once, and times two ways of drawing
// those same buffers. The library loop must come first in each pass: the straight loop sets
// transforms, streams, indices and format but no texture or render state, so it draws with
// whatever state the library loop left. Neither loop presents or waits for the device, so the
// figures are the time spent issuing the calls.
constexpr int kSegments = 50, kDraws = 200, kFrames = 3;

template <typename T>
T* Zeroed(int count) {
  // No constructor runs, so T must be valid as all zero bytes; main gives the memory back through
  // the library's own free calls.
  return static_cast<T*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(T)));
}

// A unit cube whose first six faces use material 1 and the rest material 2.
void CubeSegment(PR_Segment& s, int index) {
  static const int quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  s.index = index;
  s.vertexCount = 8;
  s.vertices = Zeroed<PR_Vertex>(8);
  s.faceCount = 12;
  s.faces = Zeroed<PR_Face>(12);
  // Bits 0, 1 and 2 of v choose the sign of x, y and z, so vertex 5 is (1, -1, 1).
  for (int v = 0; v < 8; ++v) s.vertices[v] = {v & 1 ? 1.0f : -1.0f, v & 2 ? 1.0f : -1.0f, v & 4 ? 1.0f : -1.0f, {}, nullptr, {}};
  for (int q = 0; q < 6; ++q) {
    // Each quad splits along its first diagonal: {1, 3, 7, 5} becomes triangles 1-3-7 and 1-7-5,
    // stored as faces 0 and 1.
    const int corners[2][3] = {{quads[q][0], quads[q][1], quads[q][2]}, {quads[q][0], quads[q][2], quads[q][3]}};
    for (int t = 0; t < 2; ++t) {
      PR_Face& f = s.faces[2 * q + t];
      f.material = uint16_t(q < 3 ? 1 : 2);
      for (int k = 0; k < 3; ++k) {
        f.indices[k] = corners[t][k];
        // Faces point into s.vertices as well as indexing it, so that array must not move once the
        // faces are filled.
        f.vertices[k] = &s.vertices[corners[t][k]];
        f.u[k] = float(q);
      }
    }
  }
  // Lays the cubes out ten to a row, 3 apart: index 23 lands at x = -6, y = -1, z = 40.
  PR_MakeTranslationMatrix(&s.worldMatrix, float(index % 10) * 3 - 15, float(index / 10) * 3 - 7, 40);
  s.flags = PR_SEGMENT_VISIBLE;
}

double Milliseconds(uint64_t start) { return double(R0TimeGetMicroseconds() - start) / 1000.0 / kFrames; }

}  // namespace

int main() {
  HWND window = BenchWindow("SegmentDrawBench");
  IDirect3DDevice9* device = BenchStartDevice(window, "SegmentDrawBench");
  if (!device) return 1;
  static R0Material materials[3] = {};
  for (R0Material& m : materials) m.color[0] = m.color[1] = m.color[2] = m.color[3] = 255, m.overlayIndex = -1;
  g_R0MaterialTable = materials;
  g_R0MaterialCount = 3;

  PR_Object model{};
  model.segmentCount = kSegments;
  model.segments = Zeroed<PR_Segment>(kSegments);
  for (int s = 0; s < kSegments; ++s) CubeSegment(model.segments[s], s);
  PR_ConvertObjectToTnL(&model);
  PR_Entity entity{};
  entity.model = &model;

  // Warm both paths once so that buffers are resident.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t start = R0TimeGetMicroseconds();
    for (int frame = 0; frame < kFrames; ++frame) {
      PR_BeginFrame();
      for (int d = 0; d < kDraws; ++d) PR_RenderEntityTnL(&entity);
      device->EndScene();
    }
    const double library = Milliseconds(start);

    start = R0TimeGetMicroseconds();
    for (int frame = 0; frame < kFrames; ++frame) {
      device->BeginScene();
      for (int d = 0; d < kDraws; ++d) {
        for (int s = 0; s < kSegments; ++s) {
          device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&model.segments[s].worldMatrix));
          const PR_SegmentBuffer& entry = model.segmentBuffers[s];
          for (int g = 0; g < entry.groupCount; ++g) {
            const PR_BufferBatch* b = entry.groups[g].batches;
            device->SetStreamSource(0, b->vertexBuffer, 0, UINT(b->stride));
            device->SetIndices(b->indexBuffer);
            device->SetFVF(b->format);
            // Three indices make a triangle, so a batch of 18 indices draws 6.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(b->vertexCount), 0, UINT(b->indexCount / 3));
          }
        }
      }
      device->EndScene();
    }
    const double direct = Milliseconds(start);
    if (pass == 1)
      printf("SegmentDrawBench: %d draws of %d segments, 2 materials: PR_RenderEntityTnL %.2f ms a frame, "
             "straight device calls %.2f ms, ratio %.2f\n",
             kDraws, kSegments, library, direct, direct > 0 ? library / direct : 0.0);
  }
  // Device buffers go first, while the segments they were made from still exist; the segment array
  // goes after each segment's contents.
  PR_FreeD3DSegmentBuffer(&model);
  for (int s = 0; s < kSegments; ++s) PR_FreeSegment(&model.segments[s]);
  PR_MemFree(model.segments);
  g_R0MaterialTable = nullptr;
  g_R0MaterialCount = 0;
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return 0;
}
