// The shape-level collision tests: two collision shapes placed by their
// objects' matrices and scales, a shape swept along its motion against a
// still one, and a segment against a shape. Each answers a part code: 0 for
// no contact, else ((first key + 2) << 16) | (second key + 2), key -1 the
// whole shape and -2 a segment.
//
// Contacts go to the caller's set (its records and capacity) or, without a
// set or without records in it, to 16 records of this module. The tests keep
// module-level state and do not nest; nothing is allocated during a test.
#pragma once
#include "ClCollisionShape.h"
#include "ClContact.h"

typedef int (*ClPartTestCallback)(ClContactSet* set);

inline uint32_t ClCollisionPartCode(int first, int second) {
  return uint32_t(first + 2) << 16 | uint32_t(uint16_t(second + 2));
}
inline int ClCollisionPartCodeFirst(uint32_t code) { return int(code >> 16) - 2; }
inline int ClCollisionPartCodeSecond(uint32_t code) { return int(code & 0xFFFF) - 2; }

// A scale may be null (none). A mesh against a mesh has no contact, nor have
// shapes of a kind without a primitive (ellipsoids among them).
uint32_t ClCollisionShapeTestShape(const ClCollisionShape* a, const MpMatrix43* matrixA, const MpVector3D* scaleA,
                                   const ClCollisionShape* b, const MpMatrix43* matrixB, const MpVector3D* scaleB,
                                   ClContactSet* set);
// Moves a from its start placement to matrixA against a still b; on a hit
// matrixA is rewritten to the corrected placement.
uint32_t ClCollisionShapeSweepShape(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                                    const MpVector3D* scaleA, const ClCollisionShape* b, const MpMatrix43* matrixB,
                                    const MpVector3D* scaleB, ClContactSet* set);
// The extra flags are ORed into the set's flags. The set's part is -2 and
// its other part the key hit (-2 after a miss).
uint32_t ClCollisionShapeTestRay(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                                 const MpVector3D* start, const MpVector3D* end, ClContactSet* set,
                                 uint32_t extraFlags);

// The same two tests against the collision shape attached to a draw object
// (its owner); 0 when it has none.
uint32_t ClCollisionShapeTestDrawObject(const ClCollisionShape* a, const MpMatrix43* matrixA, const MpVector3D* scaleA,
                                        R0GrObject* drawObject, const MpMatrix43* matrixB, const MpVector3D* scaleB,
                                        ClContactSet* set);
uint32_t ClCollisionShapeSweepDrawObject(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                                         const MpVector3D* scaleA, R0GrObject* drawObject, const MpMatrix43* matrixB,
                                         const MpVector3D* scaleB, ClContactSet* set);

// The callback each contact record is handed to is set and read through
// ClCollisionManager::SetPartTestCallback and GetPartTestCallback.
// With a set: its count from the output, then the callback once per record
// with the set's records pointer at that record, then back. False.
bool ClCollisionRunPartCallbacks(ClContactSet* set);

// The largest of the three components; 1 for no scale.
float MpLargestComponent(const MpVector3D* scale);

// Internal to the shape tests -------------------------------------------------------

// A shape or a part placed as a primitive; kind 0 when it has none.
struct ClPlaced {
  int kind;
  int key;
  MpBoundSphere sphere;
  MpAabb box;     // kind 2, and kind 3's corners in its own space
  MpMatrix43 matrix;  // kind 3
  MpObb Obb() const { return {box.minimum, box.maximum, &matrix}; }
};
bool ClPlaceShape(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale, ClPlaced* out);
// A part is placed by its bone's matrix when the shape's draw object has that bone.
bool ClPlacePart(const ClCollisionShape* shape, const ClCollisionPart* part, const MpMatrix43* matrix,
                 const MpVector3D* scale, ClPlaced* out);
// Makes the set (or the module's records) the output, with the set's flags;
// the output itself.
ClContactSet* ClCollisionBeginOutput(ClContactSet* set);
bool ClCollisionHasMesh(const ClCollisionShape* shape);
