// ClContactInfo: the contact records of one test and the two objects it was
// between.
#include "ClCollisionManager.h"

#include "ObPosition.h"
#include "R0Memory.h"

#include <cstring>

// Holds the records one collision test fills, with the two objects it was between, and hands them
// out by index. A constructor fixes whether the records are owned and how many fit. Begin has to
// run before each test, as it empties the set and builds the request flags from an object's state
// bits. The accessors check the index against set.count, so an unfilled record answers null, zero
// or -6.
ClContactInfo::ClContactInfo() : set{0, 0, 0, 0, 0, this, nullptr} {}

ClContactInfo::ClContactInfo(uint32_t count) : ClContactInfo() {
  // The capacity is stored in 8 bits: without this limit a count of 300 would wrap to 44.
  if (count > 255) count = 255;
  allocation = count ? static_cast<ClContact*>(R0MemoryAllocZeroed(count * uint32_t(sizeof(ClContact)))) : nullptr;
  if (!allocation) return;
  owns = 1;
  set.capacity = uint8_t(count);
  set.contacts = allocation;
}

ClContactInfo::~ClContactInfo() {
  if (owns) R0MemoryFree(allocation);
}

// The contact-report bits of an object's state flags and what they ask for.
static uint32_t RequestFlags(uint32_t stateFlags) {
  // For example, state bits 0x05000000 ask for points and depths on top of the two fixed bits,
  // giving 0x2E.
  uint32_t request = CL_CONTACT_UV | CL_CONTACT_FROM_OBJECT;
  if (stateFlags & 0x01000000) request |= CL_CONTACT_POINT;
  if (stateFlags & 0x02000000) request |= CL_CONTACT_NORMAL;
  if (stateFlags & 0x04000000) request |= CL_CONTACT_DEPTH;
  if (stateFlags & 0x08000000) request |= CL_CONTACT_PARTS | CL_CONTACT_EVERY_PART;
  return request;
}

void ClContactInfo::Begin(ObPosition* object, ObPosition* other) {
  set.count = 0;
  set.part = set.otherPart = 0;
  set.owner = this;
  // Clearing up to the full capacity keeps fields the next test leaves unwritten from showing old
  // values.
  if (owns) {
    memset(allocation, 0, set.capacity * sizeof(ClContact));
    set.contacts = allocation;
  } else {
    set.contacts = nullptr;
    set.capacity = 0;
  }
  m_object = object;
  m_other = other;
  // The second object's flags count only when the first is null; the two are not combined.
  ObPosition* first = object ? object : other;
  set.flags = first ? RequestFlags(first->flags) : 0;
}

int ClContactInfo::SetResultFlags(uint32_t flags) {
  // Replaces the whole request; the next Begin overwrites it again.
  set.flags = flags;
  return 0;
}

ClContact* ClContactInfo::GetContactPoint(int i) const {
  return set.contacts && i >= 0 && i < set.count ? &set.contacts[i] : nullptr;
}

MpVector3D* ClContactInfo::GetNormal(int i) const {
  ClContact* c = GetContactPoint(i);
  return c ? &c->normal : nullptr;
}

int ClContactInfo::CopyContactPoint(MpVector3D* out, int i) const {
  ClContact* c = GetContactPoint(i);
  if (!c) return -6;
  *out = c->point;
  return 0;
}

int ClContactInfo::CopyNormal(MpVector3D* out, int i) const {
  ClContact* c = GetContactPoint(i);
  if (!c) return -6;
  *out = c->normal;
  return 0;
}

float ClContactInfo::GetContactDepth(int i) const {
  ClContact* c = GetContactPoint(i);
  return c ? c->depth : 0.0f;
}

int32_t ClContactInfo::GetContactSurface(int i) const {
  ClContact* c = GetContactPoint(i);
  return c ? c->surface : 0;
}
