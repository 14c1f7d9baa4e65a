// The contact records the collision tests fill: one ClContact per contact,
// and the ClContactSet that asks for them and holds the array. Only the
// fields a test computes are written.
#pragma once
#include "ClTriangle.h"
#include "MpSegment.h"

#include <cstdint>

class ClContactInfo;

// Request flags of a contact set. The primitive and triangle tests read the
// low 16 bits; without any of the first three they answer hit or miss only.
enum : uint32_t {
  CL_CONTACT_NORMAL = 0x1,
  CL_CONTACT_DEPTH = 0x2,
  CL_CONTACT_POINT = 0x4,
  CL_CONTACT_UV = 0x8,            // a ray on a draw object: the texture coordinates of the hit
  CL_CONTACT_ONE_SIDED = 0x10,    // plane and box faces one-sided; a sphere reports both crossings
  CL_CONTACT_FROM_OBJECT = 0x20,  // asked by an object's contact-report flags; no test reads it
  CL_CONTACT_EVERY_PART = 0x10000,  // every part of a shape, not only the first one hit
  CL_CONTACT_PARTS = 0x20000,       // test the parts of shapes that have them
};

struct ClContact {
  MpVector3D point;
  MpVector3D normal;  // from the other shape towards the tested one
  MpPlaneEquation plane;
  float depth;    // swept mesh queries: taken at the end of the motion
  int32_t surface;  // the user value of the triangle hit
  uint8_t unused[8];
  MpVector3D sphereCentre;  // swept queries: the moving centre at the contact
  float sweep;              // swept queries: distance along the motion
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

// Debug drawing in the current draw colour: the record's segment and a line
// of length 1 from its point along its normal; the set form draws each of
// the records its last test filled.
int ClContactDebugDraw(const ClContact* contact);
int ClContactSetDebugDraw(const ClContactSet* set);
