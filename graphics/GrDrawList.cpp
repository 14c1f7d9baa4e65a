// Draw lists and their buckets over the drawn objects' render nodes.
#include "GrDrawList.h"

#include "GrGraphicsManager.h"
#include "ObDraw.h"
#include "R0GrObjectGeometry.h"
#include "R0GrViewport.h"

// Keeps drawn objects in one bucket per priority, each a singly linked chain running through the
// objects' own render nodes for one channel. Next walks the buckets from priority 0 up and keeps
// no position of its own: it finds its place from the previous object's current priority and link,
// so neither may change during a walk. A bucket marked for depth sorting is ordered when the walk
// enters it.
GrRenderNode* GrRenderNodeOf(ObDraw* object, uint32_t channel) { return object->renderNodes.At(channel); }

// Returns the link's address so that callers can both read and relink it; the node must not be
// null.
static ObDraw** linkOf(GrRenderNode* node, uint32_t link) {
  return link == GR_LINK_CASTER ? &node->nextCaster : link == GR_LINK_RECEIVER ? &node->nextReceiver : &node->next;
}

uint32_t GrDrawListBucketOf(ObDraw* object) {
  const uint16_t priority = object->GetPriority();
  // Priorities past the range share the last bucket.
  return priority < GR_DRAW_PRIORITIES ? priority : GR_DRAW_PRIORITIES - 1;
}

ObDraw* GrDrawListBucket::NextOf(ObDraw* object) {
  GrRenderNode* node = GrRenderNodeOf(object, channel);
  return node ? *linkOf(node, link) : nullptr;
}

void GrDrawListBucket::Append(ObDraw* object) {
  GrRenderNode* node = GrRenderNodeOf(object, channel);
  // An object without a node on this channel is left out, which is why the other methods use the
  // nodes of linked objects unchecked.
  if (!node) return;
  *linkOf(node, link) = nullptr;
  if (last) *linkOf(GrRenderNodeOf(last, channel), link) = object;
  else first = object;
  last = object;
}

bool GrDrawListBucket::Remove(ObDraw* object) {
  ObDraw* before = nullptr;
  for (ObDraw* at = first; at; before = at, at = NextOf(at)) {
    if (at != object) continue;
    // Read before the object's link is cleared below, or the rest of the chain would be lost.
    ObDraw* after = NextOf(at);
    if (before) *linkOf(GrRenderNodeOf(before, channel), link) = after;
    else first = after;
    // Removing the sole object leaves before null, so first and last both end up null.
    if (last == object) last = before;
    *linkOf(GrRenderNodeOf(object, channel), link) = nullptr;
    return true;
  }
  return false;
}

// The key is the squared distance of the draw object's bounding-sphere
// centre in the world; an object without a draw object counts from its
// position.
static float depthKey(ObDraw* object, const UtVector3D& camera) {
  MpMatrix43* world = object->GetWorldMatrixPtr();
  UtVector3D centre = world ? world->translation : UtVector3D{0, 0, 0};
  float radius = 0;
  if (object->drawObject && world) R0GrObjectGetWorldSphere(object->drawObject, world, &centre, &radius);
  const UtVector3D d = {centre.x - camera.x, centre.y - camera.y, centre.z - camera.z};
  // The square orders the same as the distance and needs no root: an offset of (3, 0, 4) gives 25.
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// An insertion sort that relinks the chain farthest first. Equal keys keep their order: keys 4, 9,
// 4 become 9, then the two 4s as they stood.
void GrDrawListBucket::SortByDepth(const UtVector3D& cameraPosition) {
  for (ObDraw* at = first; at; at = NextOf(at)) GrRenderNodeOf(at, channel)->sortKey = depthKey(at, cameraPosition);
  ObDraw* rest = first;
  first = last = nullptr;
  while (rest) {
    ObDraw* object = rest;
    // Advanced before the object's link is overwritten.
    rest = NextOf(rest);
    const float key = GrRenderNodeOf(object, channel)->sortKey;
    // In front of the first placed object that is nearer, else at the tail.
    ObDraw* before = nullptr;
    ObDraw* at = first;
    while (at && !(GrRenderNodeOf(at, channel)->sortKey < key)) before = at, at = NextOf(at);
    *linkOf(GrRenderNodeOf(object, channel), link) = at;
    if (before) *linkOf(GrRenderNodeOf(before, channel), link) = object;
    else first = object;
    if (!at) last = object;
  }
}

void GrDrawList::Init(uint32_t link, uint32_t channel) {
  for (GrDrawListBucket& bucket : buckets) bucket = {link, channel, nullptr, nullptr};
}

void GrDrawList::Append(ObDraw* object) { buckets[GrDrawListBucketOf(object)].Append(object); }

bool GrDrawList::Remove(ObDraw* object) {
  // Searches each bucket in turn, since the object's priority may have changed after it was
  // appended.
  for (GrDrawListBucket& bucket : buckets)
    if (bucket.Remove(object)) return true;
  return false;
}

ObDraw* GrDrawList::Next(ObDraw* previous, bool sort) {
  uint32_t start = 0;
  if (previous) {
    const uint32_t at = GrDrawListBucketOf(previous);
    if (ObDraw* next = buckets[at].NextOf(previous)) return next;
    start = at + 1;
  }
  for (uint32_t p = start; p < GR_DRAW_PRIORITIES; ++p) {
    GrDrawListBucket& bucket = buckets[p];
    if (!bucket.first) continue;
    // Bit p of the mask stands for bucket p, so a mask of 5 sorts buckets 0 and 2.
    if (sort && (GrGraphicsManagerGetDepthSortMask() >> p & 1)) {
      UtVector3D camera = {0, 0, 0};
      // Without a viewport, distances count from the origin.
      if (R0GrViewport* viewport = R0GrGetViewport()) R0GrViewportGetPosition(viewport, &camera);
      bucket.SortByDepth(camera);
    }
    return bucket.first;
  }
  return nullptr;
}

bool GrDrawList::IsEmpty() const {
  for (const GrDrawListBucket& bucket : buckets)
    if (bucket.first) return false;
  return true;
}

void GrDrawList::Clear() {
  // The objects' own links keep their old values; Append nulls an object's link before it becomes
  // the tail.
  for (GrDrawListBucket& bucket : buckets) bucket.first = bucket.last = nullptr;
}
