// The contact records the collision tests fill: one ClContact per contact,
// and the ClContactSet that asks for them and holds the array. Only the
// fields a test computes are written.
#pragma once
#include "ClTriangle.h"
#include "MpSegment.h"

#include <cstdint>

class ClContactInfo;

struct ClContact {
  MpVector3D point;
  MpVector3D normal;  // from the other shape towards the tested one
  MpPlaneEquation plane;
  float depth;
  int32_t surface;
  uint8_t unused[8];
  MpVector3D sphereCentre;
  float sweep;
  ClTriangle triangle;
  MpSegment segment;
};
static_assert(sizeof(ClContact) == 224 && offsetof(ClContact, depth) == 40 && offsetof(ClContact, triangle) == 72);

// flags: the request, whose low 16 bits the primitive tests read (0x1
// normals, 0x2 depths, 0x4 points); capacity: records in contacts; count:
// records the last test filled; part keys of the last hit (-1 a whole shape,
// -2 a segment or nothing).
struct ClContactSet {
  uint32_t flags;
  uint8_t capacity;
  uint8_t count;
  int16_t part;
  int16_t otherPart;
  ClContactInfo* owner;
  ClContact* contacts;
};
