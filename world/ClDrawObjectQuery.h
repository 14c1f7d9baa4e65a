// Segment, sphere, box and swept queries against the current faces of a
// draw object: its model's, or a character's as deformed for its pose. The
// draw object's face walk hands each face here; the queries share the
// module-level state of the tree and grid-map queries and do not nest.
#pragma once
#include "ClContact.h"

#include <cstdint>

struct R0GrObject;

// The nearest face the segment hits; 0 for none. Every output may be null;
// the texture coordinates are written only when both are asked for, and
// not for a face of no area. material: the face's material row.
int ClDrawObjectRayTest(R0GrObject* object, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                        float* u, float* v, uint32_t* material);
// Every face touching the sphere (or box), up to the output's capacity;
// non-zero when any touched.
int ClDrawObjectSphereTest(R0GrObject* object, const MpBoundSphere* sphere, ClContactSet* output);
int ClDrawObjectBoxTest(R0GrObject* object, const MpObb* box, ClContactSet* output);
// The swept forms, as the trees': the first contacts along the path, and
// the faces they gathered tested again at the resolved placement.
int ClDrawObjectSweepSphere(R0GrObject* object, const MpSegment* segment, float radius, ClContactSet* output);
int ClDrawObjectSweepSphereContacts(R0GrObject* object, const MpBoundSphere* sphere, ClContactSet* output);
int ClDrawObjectSweepBox(R0GrObject* object, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output);
int ClDrawObjectSweepBoxContacts(R0GrObject* object, const MpObb* box, ClContactSet* output);
