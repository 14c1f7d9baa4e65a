// Draw lists: the objects one render channel draws this frame, in 64
// buckets by object priority. The lists are intrusive: each drawn object
// keeps one node per channel index, whose three links thread it through
// one of the channel's main lists (sorted, opaque or on-top), its caster
// list and its receiver list, so queueing never allocates.
#pragma once
#include <cstdint>

#include "UtDynamicArray.h"
#include "UtVector3D.h"

class ObDraw;

struct GrRenderNode {
  float sortKey;        // squared distance to the camera, set by the depth sort
  ObDraw* next;         // in the sorted, opaque or on-top list
  ObDraw* nextCaster;
  ObDraw* nextReceiver;
};
using GrRenderNodes = UtDynamicArray<GrRenderNode, 0, 0>;

enum : uint32_t { GR_LINK_MAIN = 0, GR_LINK_CASTER = 1, GR_LINK_RECEIVER = 2 };
constexpr uint32_t GR_DRAW_PRIORITIES = 64;

// The object's node for the channel (grown to reach it; the last one past
// the capacity); null when the object has no node storage.
GrRenderNode* GrRenderNodeOf(ObDraw* object, uint32_t channel);

struct GrDrawListBucket {
  uint32_t link;     // which of the node's links threads this list
  uint32_t channel;  // which of the objects' nodes
  ObDraw* first;
  ObDraw* last;

  void Append(ObDraw* object);
  bool Remove(ObDraw* object);  // false when the object is not in the bucket
  // Farthest first from the camera position; equal distances keep their order.
  void SortByDepth(const UtVector3D& cameraPosition);
  ObDraw* NextOf(ObDraw* object);
};

struct GrDrawList {
  GrDrawListBucket buckets[GR_DRAW_PRIORITIES];

  void Init(uint32_t link, uint32_t channel);
  void Append(ObDraw* object);  // at the tail of its priority's bucket
  bool Remove(ObDraw* object);  // searched in every bucket
  // The object after previous (the first with null), bucket by bucket.
  // With sort, a bucket whose priority is in the depth-sort mask is sorted
  // when the walk enters it.
  ObDraw* Next(ObDraw* previous, bool sort);
  bool IsEmpty() const;
  void Clear();  // the heads only; nodes are cleared when queued again
};

// The bucket an object's priority falls in (63 for anything higher).
uint32_t GrDrawListBucketOf(ObDraw* object);
