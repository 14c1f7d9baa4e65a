// The module-level state of the mesh queries that trees and grid maps share:
// the query primitive, up to 128 gathered contacts, the best distance and a
// found flag. A query begins, hands every triangle it reaches to one of the
// per-triangle steps (each false once the query must stop) and finishes into
// the caller's output. Queries do not nest; a second-phase test reads what
// the last query gathered.
#pragma once
#include "ClContact.h"

enum : uint32_t { CL_QUERY_MOST_CONTACTS = 128 };

struct ClMeshQuery {
  int found;
  float best;     // the best distance so far
  float radius;   // of the swept sphere
  uint32_t gathered;
  ClContact list[CL_QUERY_MOST_CONTACTS];
  MpSegment segment;  // the ray, or the path of a swept shape
  MpBoundSphere sphere;
  MpObb box;
  MpMatrix43 boxMatrix;
  ClContactSet* output;
  uint32_t surface;  // the ray's hit
  uint32_t current;  // the surface value of the triangle a grid walk hands out
  MpVector3D point, normal;
};

extern ClMeshQuery g_ClMeshQuery;

void ClMeshQueryReset();  // back to the start state

// Each beginning returns the box the query must walk.
MpAabb ClMeshQueryBeginSphere(const MpBoundSphere* sphere, ClContactSet* output);
MpAabb ClMeshQueryBeginBox(const MpObb* box, ClContactSet* output);
MpAabb ClMeshQueryBeginSweepSphere(const MpSegment* path, float radius, ClContactSet* output);
MpAabb ClMeshQueryBeginSweepBox(const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output);
// The ray takes the one-sided segment-triangle test with the triangle's
// edge tolerance, so that it cannot slip through the seam of two triangles.
MpAabb ClMeshQueryBeginRay(const MpSegment* segment);

// The per-triangle steps; surface is the triangle's user value.
bool ClMeshQuerySphere(const ClTriangle* triangle, uint32_t surface);
bool ClMeshQueryBox(const ClTriangle* triangle, uint32_t surface);
bool ClMeshQuerySweepSphere(const ClTriangle* triangle, uint32_t surface);
bool ClMeshQuerySweepBox(const ClTriangle* triangle, uint32_t surface);
bool ClMeshQueryRay(const ClTriangle* triangle, uint32_t surface);

// Finishing: every contact within 0.01 of the best, its centre at that
// distance, the plane's normal and the depth at the path's end; for boxes the
// first ones gathered with the depth left to travel, or those within 0.01 of
// the best as they are. Non-zero when anything was gathered.
int ClMeshQueryFinishSweepSphere();
int ClMeshQueryFinishSweepBoxFirst();
int ClMeshQueryFinishSweepBoxBest();
// The ray's nearest hit into the outputs (each may be null); 0 for none.
int ClMeshQueryFinishRay(MpVector3D* point, MpVector3D* normal, uint32_t* surface);

// Second phase over the triangles the last swept query gathered: the sphere
// against those it touches (their planes' contacts; every plane the sphere
// touches when it touches none), the box still at its end placement against
// each triangle, or against each triangle's plane.
int ClMeshQuerySphereGathered(const MpBoundSphere* sphere, ClContactSet* output);
int ClMeshQueryBoxGathered(const MpObb* box, ClContactSet* output);
int ClMeshQueryBoxPlanesGathered(const MpObb* box, ClContactSet* output);
