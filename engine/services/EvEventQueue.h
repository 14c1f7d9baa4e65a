// EvEventQueue: the queue of world objects updated once a frame, 64
// buckets by priority. The level has one, every object with children one
// more, and interfaces and world sectors keep their own.
#pragma once
#include "ObBase.h"
#include "R0Memory.h"
#include "UtPriorityQueue.h"

class EvEventQueue : public UtPriorityQueue<ObBase, OB_PRIORITY_COUNT> {
public:
  ~EvEventQueue() override = default;
};

// A queue made for a level, with the heap id of the context that made it:
// activation and deactivation from that context go to this queue.
struct EvQueueRecord {
  R0HeapID heap;
  EvEventQueue queue;
};
