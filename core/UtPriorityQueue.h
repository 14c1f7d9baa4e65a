// UtPriorityQueue: objects linked into N buckets by their priority, walked
// bucket 0 first. The objects carry the links themselves (priority, queue
// previous and next, a flag word, a parent), so linking never allocates and
// an object can sit in at most one queue. Within a bucket the object linked
// last comes first. Removing the object under the cursor, or the one after
// it, during a walk is safe: the cursor steps past it first.
#pragma once
#include <cstdint>

// The two bits of the object's flag word that the queue reads and writes.
enum : uint32_t {
  UT_QUEUE_LINKED = 0x2,           // set while the object is in a queue
  UT_QUEUE_DELETING = 0x80000000,  // deletion asked: Remove deletes it
};

enum : int {
  UT_QUEUE_ADDED = 1000,
  UT_QUEUE_REMOVED = 1001,
  UT_QUEUE_REMOVED_DELETED = 1002,
  UT_QUEUE_NOT_QUEUED = -1001,
  UT_QUEUE_ALREADY_QUEUED = -1002,
  UT_QUEUE_END = -5,
};

template <typename T, int N> class UtPriorityQueue {
public:
  // A saved cursor, for a walk of the queue nested inside another walk of it.
  struct State {
    virtual ~State() = default;
    T* cursorObject = nullptr;
    uint16_t cursorBucket = 0;
  };

  UtPriorityQueue() = default;
  UtPriorityQueue(const UtPriorityQueue&) = delete;
  UtPriorityQueue& operator=(const UtPriorityQueue&) = delete;
  virtual ~UtPriorityQueue() { Clear(); }

  int Add(T* object) {
    if (object->flags & UT_QUEUE_LINKED) return UT_QUEUE_ALREADY_QUEUED;
    Link(object);
    object->flags |= UT_QUEUE_LINKED;
    return UT_QUEUE_ADDED;
  }

  // The object is deleted here when it was marked for deletion: it must not
  // be touched after a result of 1002.
  int Remove(T* object) {
    if (!(object->flags & UT_QUEUE_LINKED) || Unlink(object) != 0) return UT_QUEUE_NOT_QUEUED;
    object->flags &= ~uint32_t(UT_QUEUE_LINKED);
    object->parent = nullptr;
    if (!(object->flags & UT_QUEUE_DELETING)) return UT_QUEUE_REMOVED;
    object->Delete();
    return UT_QUEUE_REMOVED_DELETED;
  }

  int GetNext(T** out) {
    *out = nullptr;
    if (count == 0) return UT_QUEUE_END;
    if (!cursorObject && !AdvanceBucket()) return UT_QUEUE_END;
    *out = cursorObject;
    cursorObject = cursorObject->queueNext;
    return 0;
  }

  int SaveState(State* state) const {
    state->cursorObject = cursorObject;
    state->cursorBucket = cursorBucket;
    return 0;
  }

  int RestoreState(const State* state) {
    cursorObject = state->cursorObject;
    cursorBucket = state->cursorBucket;
    return 0;
  }

  // The cursor on bucket 0, at its first object.
  void ResetCursor() {
    cursorBucket = 0;
    cursorObject = buckets[0];
  }

  // Unlinks every object (the objects themselves stay).
  void Clear() {
    for (T*& head : buckets) {
      while (T* object = head) {
        head = object->queueNext;
        object->queuePrev = object->queueNext = nullptr;
        object->flags &= ~uint32_t(UT_QUEUE_LINKED);
        object->parent = nullptr;
      }
    }
    count = 0;
    cursorBucket = 0;
    cursorObject = nullptr;
  }

  uint32_t GetCount() const { return count; }

  uint32_t count = 0;
  T* buckets[N] = {};
  uint16_t cursorBucket = 0;
  T* cursorObject = nullptr;

private:
  static int BucketOf(const T* object) { return object->priority < N ? object->priority : N - 1; }

  void Link(T* object) {
    T*& head = buckets[BucketOf(object)];
    object->queuePrev = nullptr;
    object->queueNext = head;
    if (head) head->queuePrev = object;
    head = object;
    ++count;
  }

  int Unlink(T* object) {
    T*& head = buckets[BucketOf(object)];
    if (!object->queuePrev && head != object) return UT_QUEUE_END;
    if (cursorObject == object) cursorObject = object->queueNext;
    if (object->queuePrev) object->queuePrev->queueNext = object->queueNext;
    else head = object->queueNext;
    if (object->queueNext) object->queueNext->queuePrev = object->queuePrev;
    object->queuePrev = object->queueNext = nullptr;
    --count;
    return 0;
  }

  // The cursor on the first object of the next non-empty bucket; false at the end.
  bool AdvanceBucket() {
    while (cursorBucket < N - 1) {
      ++cursorBucket;
      if (buckets[cursorBucket]) {
        cursorObject = buckets[cursorBucket];
        return true;
      }
    }
    return false;
  }
};
