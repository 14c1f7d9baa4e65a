// Rates of the mesh queries: sphere tests, rays and swept spheres against a
// terrain of 20,000 triangles (through its AABB tree and its grid map) and a
// closed mesh of about 20,000 triangles (through its tree), each next to a
// brute-force loop over the same triangles with the same triangle tests.
// Build with optimisation (a Release tree) for figures worth noting.
#include "ClAabbTree.h"
#include "ClContact.h"
#include "ClGridMap.h"
#include "R0Time.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// One mesh in two forms: indexed triangles for building the tree and grid, and prepared
// ClTriangles for the brute-force loop. Both lists grow together in Add, so the same index means
// the same triangle in each.
struct Mesh {
  std::vector<MpVector3D> points;
  std::vector<ClAabbTreeInputTriangle> triangles;
  std::vector<ClTriangle> loop;

  // The three points must already be in the list, since their addresses are passed on here. The
  // 16-bit value is the triangle's index, which would wrap to 0 at 65536 triangles.
  void Add(int a, int b, int c) {
    triangles.push_back({{a, b, c}, uint16_t(triangles.size() & 0xFFFF)});
    ClTriangle t;
    ClTriangleInit(&t, &points[a], &points[b], &points[c]);
    loop.push_back(t);
  }
};

// 100 x 100 cells of side 2, each split across P1-P2 as a grid map splits it.
Mesh Terrain(std::mt19937& rng) {
  Mesh m;
  const int n = 100;
  std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
  for (int row = 0; row <= n; row++) {
    for (int col = 0; col <= n; col++) {
      float h = 4.0f * std::sin(col * 0.15f) * std::cos(row * 0.11f) + bump(rng);
      m.points.push_back({col * 2.0f, h, row * 2.0f});
    }
  }
  for (int row = 0; row < n; row++) {
    for (int col = 0; col < n; col++) {
      // A row holds n + 1 = 101 points, so the point one row on is 101 further. Column 3 of row 2
      // has corners 205, 206, 306 and 307. Both triangles are wound so that their right-hand
      // normal points up, towards +y.
      int p0 = col + row * (n + 1), p1 = p0 + 1, p2 = p0 + n + 1, p3 = p2 + 1;
      m.Add(p0, p2, p1);
      m.Add(p1, p2, p3);
    }
  }
  return m;
}

// A sphere of radius 50 in 100 bands of 100 segments, facing outwards.
Mesh Ball() {
  Mesh m;
  const int bands = 100, segments = 100;
  const float pi = 3.14159265f;
  // There are 101 rings of 100 points, and the first and last rings collapse onto the poles.
  for (int b = 0; b <= bands; b++) {
    float theta = pi * b / bands;
    for (int s = 0; s < segments; s++) {
      float phi = 2 * pi * s / segments;
      m.points.push_back({50 * std::sin(theta) * std::cos(phi), 50 * std::cos(theta), 50 * std::sin(theta) * std::sin(phi)});
    }
  }
  for (int b = 0; b < bands; b++) {
    for (int s = 0; s < segments; s++) {
      // The modulo closes the seam: segment 99 of band 1 joins point 199 to 100, with 299 and 200
      // on the next ring.
      int a = b * segments + s, c = b * segments + (s + 1) % segments, d = a + segments, e = c + segments;
      // At the top pole a and c coincide, and at the bottom pole d and e do, so the triangle using
      // both is left out. That leaves 2 * 99 * 100 = 19,800 triangles.
      if (b > 0) m.Add(a, c, d);
      if (b < bands - 1) m.Add(c, e, d);
    }
  }
  return m;
}

// The sphere serves the overlap test, the path serves both rays and sweeps, and the radius applies
// only to sweeps.
struct Query {
  MpBoundSphere sphere;
  MpSegment path;
  float radius;
};

ClContact g_records[128];

// Each call starts an empty set over the same 128 shared records, so a query overwrites the
// contacts of the one before. Only counts and return values are kept.
ClContactSet Output() { return {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 128, 0, -1, -1, nullptr, g_records}; }

// The queries of one kind through one structure: answers per second and a
// count of contacts, so that nothing is optimised away.
double Rate(const std::vector<Query>& queries, int repeat, const std::function<int(const Query&)>& run, long* found) {
  uint64_t start = R0TimeGetMicroseconds();
  long contacts = 0;
  for (int r = 0; r < repeat; r++) {
    for (const Query& q : queries) contacts += run(q);
  }
  double seconds = double(R0TimeGetMicroseconds() - start) / 1e6;
  *found = contacts / repeat;
  // The clock counts whole microseconds and may not advance during a very short run; the tiny
  // substitute avoids dividing by zero. 300 queries repeated 20 times in 0.002 s make 3,000,000
  // per second.
  return double(queries.size()) * repeat / (seconds > 0 ? seconds : 1e-9);
}

int LoopSpheres(const Mesh& m, const Query& q) {
  int n = 0;
  for (const ClTriangle& t : m.loop) {
    MpVector3D p, normal;
    float depth;
    n += ClTriangleSphereContact(&t, &q.sphere, &p, &normal, &depth);
  }
  return n;
}

// The triangles are in no order of distance, so the loop cannot stop at the first hit and keeps
// the smallest t. The result is 0 or 1 per query, however many triangles the ray crosses.
int LoopRay(const Mesh& m, const Query& q) {
  float best = 0, t;
  int found = 0;
  for (const ClTriangle& tri : m.loop) {
    // t is compared only after the test has succeeded, and best only once found is set, so neither
    // is read before it holds a hit.
    if (MpSegmentTriangleTest(&q.path, &tri, &t) && (!found || t < best)) best = t, found = 1;
  }
  return found;
}

// Works like LoopRay, but keeps the shortest sweep distance.
int LoopSweep(const Mesh& m, const Query& q) {
  float best = 0, d;
  int found = 0;
  for (const ClTriangle& tri : m.loop) {
    MpVector3D centre, normal;
    if (ClTriangleSweepSphere(&tri, &q.path, q.radius, &centre, &d, &normal) && (!found || d < best)) best = d, found = 1;
  }
  return found;
}

void Report(const char* what, const std::vector<std::pair<const char*, std::function<int(const Query&)>>>& ways,
            const std::vector<Query>& queries, const std::function<int(const Query&)>& loop) {
  long loopFound;
  // The loop visits every triangle and runs the queries once, while the faster structures run them
  // 20 times for a longer measurement. Rates stay comparable because Rate counts the repeats.
  double loopRate = Rate(queries, 1, loop, &loopFound);
  printf("  %-14s loop %10.0f /s (%ld hits)\n", what, loopRate, loopFound);
  for (const auto& [name, run] : ways) {
    long found;
    double rate = Rate(queries, 20, run, &found);
    printf("  %-14s %-4s %10.0f /s (%ld hits)  %6.1f x the loop\n", what, name, rate, found, rate / loopRate);
  }
}

}  // namespace

int main() {
  // A fixed seed gives the same terrain and terrain queries on each run with the same standard
  // library.
  std::mt19937 rng(2026);
  std::uniform_real_distribution<float> unit(0, 1);

  Mesh terrain = Terrain(rng);
  uint64_t start = R0TimeGetMicroseconds();
  ClAabbTree* terrainTree = ClAabbTreeBuild(terrain.points.data(), uint32_t(terrain.points.size()), terrain.triangles.data(),
                                            uint32_t(terrain.triangles.size()), 8, 6, nullptr, 0, CL_TREE_QUADTREE);
  double treeBuild = double(R0TimeGetMicroseconds() - start) / 1000;
  std::vector<ClGridMapVertex> vertices;
  for (const MpVector3D& p : terrain.points) vertices.push_back({p, {}});
  std::vector<ClGridMapFace> faces;
  for (const ClAabbTreeInputTriangle& t : terrain.triangles) faces.push_back({{t.vertices[0], t.vertices[1], t.vertices[2]}, 0});
  // The clock starts after the vertices and faces are converted, so the grid's build time leaves
  // that copying out.
  start = R0TimeGetMicroseconds();
  ClGridMap* grid = ClGridMapBuildFromMesh(vertices.data(), int32_t(vertices.size()), faces.data(), int32_t(faces.size()), nullptr);
  double gridBuild = double(R0TimeGetMicroseconds() - start) / 1000;
  if (!terrainTree || !grid) return printf("terrain structures not built\n"), 1;
  printf("terrain: %zu triangles (tree %u nodes, built in %.0f ms; grid %d x %d, built in %.0f ms)\n",
         terrain.loop.size(), terrainTree->nodeCount, treeBuild, grid->nx, grid->nz, gridBuild);

  std::vector<Query> queries(300);
  for (Query& q : queries) {
    // Positions keep 2 units from the terrain's edges at 0 and 200. The paths below drift by at
    // most 2 in x and z, so they end over the terrain.
    MpVector3D at = {2 + unit(rng) * 196, 0, 2 + unit(rng) * 196};
    // This repeats the terrain's height formula without its random bump. Halving turns a position
    // back into a column or row: x = 100 is column 50.
    at.y = 4 * std::sin(at.x / 2 * 0.15f) * std::cos(at.z / 2 * 0.11f);
    q.sphere = {{at.x, at.y + unit(rng) * 2 - 1, at.z}, 1 + unit(rng) * 2};
    // The path starts 6 above that height and ends 4 below it, more than the bump of at most 0.5,
    // so it passes through the surface.
    MpVector3D from = {at.x, at.y + 6, at.z}, to = {at.x + unit(rng) * 4 - 2, at.y - 4, at.z + unit(rng) * 4 - 2};
    MpSegmentInit(&q.path, &from, &to);
    q.radius = 1;
  }
  Report("spheres",
         {{"tree", [&](const Query& q) { ClContactSet s = Output(); ClAabbTreeSphereTest(terrainTree, &q.sphere, &s); return int(s.count); }},
          {"grid", [&](const Query& q) { ClContactSet s = Output(); ClGridMapSphereTest(grid, &q.sphere, &s); return int(s.count); }}},
         queries, [&](const Query& q) { return LoopSpheres(terrain, q); });
  // The null outputs mean that only the return value is used, with no hit details asked for.
  Report("rays",
         {{"tree", [&](const Query& q) { return ClAabbTreeRayTest(terrainTree, &q.path, nullptr, nullptr, nullptr, nullptr); }},
          {"grid", [&](const Query& q) { return ClGridMapRayTest(grid, &q.path, nullptr, nullptr, nullptr); }}},
         queries, [&](const Query& q) { return LoopRay(terrain, q); });
  Report("swept spheres",
         {{"tree", [&](const Query& q) { ClContactSet s = Output(); return ClAabbTreeSweepSphere(terrainTree, &q.path, q.radius, &s); }},
          {"grid", [&](const Query& q) { ClContactSet s = Output(); return ClGridMapSweepSphere(grid, &q.path, q.radius, &s); }}},
         queries, [&](const Query& q) { return LoopSweep(terrain, q); });

  Mesh ball = Ball();
  start = R0TimeGetMicroseconds();
  ClAabbTree* ballTree = ClAabbTreeBuild(ball.points.data(), uint32_t(ball.points.size()), ball.triangles.data(),
                                         uint32_t(ball.triangles.size()), 8, 5, nullptr, 0, CL_TREE_OCTREE);
  treeBuild = double(R0TimeGetMicroseconds() - start) / 1000;
  if (!ballTree) return printf("closed mesh tree not built\n"), 1;
  printf("closed mesh: %zu triangles (tree %u nodes, built in %.0f ms)\n", ball.loop.size(), ballTree->nodeCount, treeBuild);
  // The queries are overwritten in place, but radius is not assigned and keeps the 1 set for the
  // terrain.
  for (Query& q : queries) {
    MpVector3D d;
    // This direction does not come from rng, so the seed above does not fix it.
    MpVector3DRandomUnit(&d);
    // Centres lie 49 to 51 from the middle and radii are 1 to 3, so the spheres sit around the
    // surface at 50. The path runs inwards from 60 to 45 and meets the surface about two thirds of
    // the way along.
    q.sphere = {d * (49 + unit(rng) * 2), 1 + unit(rng) * 2};
    MpVector3D from = d * 60, to = d * 45;
    MpSegmentInit(&q.path, &from, &to);
  }
  Report("spheres", {{"tree", [&](const Query& q) { ClContactSet s = Output(); ClAabbTreeSphereTest(ballTree, &q.sphere, &s); return int(s.count); }}},
         queries, [&](const Query& q) { return LoopSpheres(ball, q); });
  Report("rays", {{"tree", [&](const Query& q) { return ClAabbTreeRayTest(ballTree, &q.path, nullptr, nullptr, nullptr, nullptr); }}},
         queries, [&](const Query& q) { return LoopRay(ball, q); });
  Report("swept spheres",
         {{"tree", [&](const Query& q) { ClContactSet s = Output(); return ClAabbTreeSweepSphere(ballTree, &q.path, q.radius, &s); }}},
         queries, [&](const Query& q) { return LoopSweep(ball, q); });

  ClAabbTreeFree(terrainTree);
  ClAabbTreeFree(ballTree);
  ClGridMapFree(grid);
  return 0;
}
