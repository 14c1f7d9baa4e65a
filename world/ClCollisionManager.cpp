// The collision manager: its lifecycle, the frame pass over the cache, the
// tests of one object against the others and against the world object's
// shape, and the direct queries.
#include "ClCollisionManager.h"

#include "ClCollCache.h"
#include "ClAabbTree.h"
#include "EvEventQueue.h"
#include "ObPosition.h"
#include "ObWorld.h"
#include "R0Memory.h"
#include "RsResourceManager.h"

namespace {

struct ManagerState {
  ObPosition* world = nullptr;  // the level's world object, fetched when first needed
  uint32_t worldMode = 0;
  uint32_t objectMode = 0;
  // Contacts of a test's subject, and of the other side when a pair is
  // tested both ways. They live in the global heap, so that no level's heap
  // takes them away, and are made once.
  ClContactInfo* buffers[2] = {};
};

ManagerState s_state;

// The calling thread works in the global heap for the scope's duration.
class GlobalHeap {
public:
  GlobalHeap() : m_saved(R0MemoryGetHeapID()) { R0MemorySetHeapID(R0_HEAP_GLOBAL); }
  ~GlobalHeap() { R0MemorySetHeapID(m_saved); }
  GlobalHeap(const GlobalHeap&) = delete;
  GlobalHeap& operator=(const GlobalHeap&) = delete;

private:
  R0HeapID m_saved;
};

}  // namespace

// Lifecycle ------------------------------------------------------------------------

int ClCollisionManager::Init() {
  {
    GlobalHeap global;
    for (ClContactInfo*& buffer : s_state.buffers) {
      if (!buffer) buffer = new ClContactInfo(3);
      if (buffer && !buffer->owns) {  // no room for its records: as good as none
        delete buffer;
        buffer = nullptr;
      }
    }
  }
  return Clear();
}

// Every slot is emptied without a look at the objects, which may have gone
// with their level's heap; an object that lives on registers again at its
// next update, its index no longer matching its slot.
int ClCollisionManager::Clear(uint32_t) {
  GlobalHeap global;
  s_state.world = nullptr;
  g_ClCollCache.Clear();
  SetPartTestCallback(NotifyModule);
  return 0;
}

void ClCollisionManager::ShutDown() {
  Clear();
  SetPartTestCallback(nullptr);
  GlobalHeap global;
  for (ClContactInfo*& buffer : s_state.buffers) {
    delete buffer;
    buffer = nullptr;
  }
  s_state.worldMode = s_state.objectMode = 0;
}

void ClCollisionManager::ResetLevel() {
  s_state.world = nullptr;
  g_ClCollCache.Clear();
}

int ClCollisionManager::Update(uint32_t emptyAfter) {
  if (g_ClCollCache.GetCount() == 0) return 0;
  int result = RunPass();
  if (emptyAfter) ResetCacheIndices();
  return result;
}

int ClCollisionManager::ResetCacheIndices() {
  for (uint32_t i = 0; i < g_ClCollCache.GetCount(); i++) {
    if (ObPosition* object = g_ClCollCache.GetAt(i)) object->collisionIndex = -1;
  }
  g_ClCollCache.Clear();
  return 0;
}

int ClCollisionManager::SetWorldTestMode(uint32_t mode) {
  s_state.worldMode = mode;
  return 0;
}

uint32_t ClCollisionManager::GetWorldTestMode() { return s_state.worldMode; }

int ClCollisionManager::SetObjectTestMode(uint32_t mode) {
  s_state.objectMode = mode;
  return 0;
}

uint32_t ClCollisionManager::GetObjectTestMode() { return s_state.objectMode; }

// One test ---------------------------------------------------------------------------

static constexpr uint32_t kInOwnUpdate = 0x10000, kSwept = 0x1;

bool ClCollisionManager::CanCollide(ObPosition* object) {
  if (object->flags & OB_FLAG_DELETING) return false;
  return (object->flags & (OB_FLAG_WAS_COLLIDING | OB_FLAG_ALWAYS_TEST_COLLISION)) || object->HasMoved();
}

// The set of a shared buffer begun for the test, when the subject asks for
// contacts and the buffer exists.
static ClContactSet* BeginContacts(int which, ObPosition* subject, ObPosition* other) {
  ClContactInfo* info = s_state.buffers[which];
  if (!info || !(subject->flags & OB_FLAG_CONTACT_REPORTS)) return nullptr;
  info->Begin(subject, other);
  return &info->set;
}

// Pairs where either side moves with its parent and the two are related
// (one object, ancestor, descendant or sibling) are never tested.
static bool SkipPair(ObPosition* a, ObPosition* b) { return (a->IsRelative() || b->IsRelative()) && a->IsRelatedTo(b); }

// Subject s against other o, the result applied to s.
static void TestDirection(ObPosition* s, ObPosition* o, int buffer, bool swept) {
  MpMatrix43* matrixS = s->GetWorldMatrixPtr();
  MpMatrix43* matrixO = o->GetWorldMatrixPtr();
  if (!s->collisionShape || !o->collisionShape || !matrixS || !matrixO) return;
  ClContactSet* set = BeginContacts(buffer, s, o);
  MpVector3D scaleS = s->GetScaleVector(), scaleO = o->GetScaleVector();
  MpMatrix43 moved;
  MpMatrix43* placement = matrixS;  // a static test hands the module the object's own matrix
  uint32_t code;
  if (swept) {
    moved = *matrixS;
    placement = &moved;
    code = ClCollisionShapeSweepShape(s->collisionShape, &s->collisionStart, &moved, &scaleS, o->collisionShape,
                                      matrixO, &scaleO, set);
  } else {
    code = ClCollisionShapeTestShape(s->collisionShape, matrixS, &scaleS, o->collisionShape, matrixO, &scaleO, set);
  }
  if (!code) return;
  s->flags |= OB_FLAG_HIT_OBJECT;
  // Of the objects hit, the one of the highest priority is kept; the first
  // found on a tie.
  if (!s->lastCollision || o->GetCollisionPriority() > s->lastCollision->GetCollisionPriority()) s->lastCollision = o;
  if (s->module && s->module->ObjectContact(s, ClCollisionPartCodeFirst(code), o, ClCollisionPartCodeSecond(code),
                                            placement) == OB_RESULT_TAKE_MATRIX)
    s->SetWorldMatrixIfOther(placement);
}

static int Pass(bool swept) {
  int result = 0;
  uint32_t worldMode = s_state.worldMode, objectMode = s_state.objectMode;
  for (uint32_t i = 0; i < g_ClCollCache.GetCount(); i++) {
    ObPosition* a = g_ClCollCache.GetAt(i);
    if (!a) continue;
    if (!(worldMode & kInOwnUpdate) && (a->flags & (OB_FLAG_SECTOR_COLLISION | OB_FLAG_WORLD_SHAPE_COLLISION)))
      result = ClCollisionManager::TestObjectAgainstWorld(a);
    if ((objectMode & kInOwnUpdate) || !(a->flags & OB_FLAG_OBJECT_COLLISION)) continue;
    for (uint32_t j = i + 1; j < g_ClCollCache.GetCount(); j++) {
      ObPosition* b = g_ClCollCache.GetAt(j);
      if (!b || !(b->flags & OB_FLAG_OBJECT_COLLISION) || SkipPair(a, b)) continue;
      if (ClCollisionManager::CanCollide(a)) TestDirection(a, b, 0, swept);
      if (ClCollisionManager::CanCollide(b)) TestDirection(b, a, 1, swept);
    }
  }
  return result;
}

int ClCollisionManager::RunPass() {
  if ((s_state.objectMode & kInOwnUpdate) && (s_state.worldMode & kInOwnUpdate)) return 0;
  return s_state.objectMode & kSwept ? RunSweptPass() : RunStaticPass();
}

int ClCollisionManager::RunStaticPass() { return Pass(false); }
int ClCollisionManager::RunSweptPass() { return Pass(true); }

int ClCollisionManager::TestObjectAgainstObjects(ObPosition* object) {
  if (!(object->flags & OB_FLAG_OBJECT_COLLISION) || !CanCollide(object)) return 0;
  for (uint32_t i = 0; i < g_ClCollCache.GetCount(); i++) {
    ObPosition* other = g_ClCollCache.GetAt(i);
    if (!other || !(other->flags & OB_FLAG_OBJECT_COLLISION) || other->objectId == object->objectId ||
        other == object || SkipPair(object, other))
      continue;
    TestDirection(object, other, 0, false);
  }
  return 0;
}

// The world ------------------------------------------------------------------------------

static int FetchWorld(ObPosition** out) {
  if (!s_state.world) {
    ObBase* world = nullptr;
    int result = RsResourceManager::FindWorldObject(&world);
    if (result < 0) return result;
    if (!ObIsPositioned(world)) return -3007;
    s_state.world = static_cast<ObPosition*>(world);
  }
  *out = s_state.world;
  return 0;
}

// A registered object against the objects kept in the world's sectors: per
// sector leaf the query reaches, every sector object that collides with
// others, tested from the current placement (swept from start when given).
struct ClSectorTest {
  ObPosition* object;
  ObWorld* world;
  const MpMatrix43* start;
  MpMatrix43* current;
  bool changed;
};

static int TestSectorObjects(const ClAabbTree* tree, const ClAabbTreeNode* leaf, int32_t, void* context) {
  ClSectorTest* c = static_cast<ClSectorTest*>(context);
  ObWorldSector* sector = c->world->FindSector(int32_t(leaf - tree->nodes));
  EvEventQueue* queue = sector ? sector->objectQueue : nullptr;
  if (!queue) return 1;
  ObPosition* mover = c->object;
  MpMatrix43 w = *c->current;
  MpVector3D scale = mover->GetScaleVector();
  // The walk may run inside the update of this very queue.
  EvEventQueue::State saved;
  queue->SaveState(&saved);
  queue->ResetCursor();
  ObBase* next;
  while (queue->GetNext(&next) == 0) {
    if (!ObIsPositioned(next)) continue;
    ObPosition* other = static_cast<ObPosition*>(next);
    MpMatrix43* otherMatrix = other->GetWorldMatrixPtr();
    if (other == mover || !(other->flags & OB_FLAG_OBJECT_COLLISION) || !other->collisionShape || !otherMatrix ||
        SkipPair(mover, other))
      continue;
    ClContactSet* set = BeginContacts(1, mover, other);
    MpVector3D otherScale = other->GetScaleVector();
    uint32_t code = c->start ? ClCollisionShapeSweepShape(mover->collisionShape, c->start, &w, &scale,
                                                          other->collisionShape, otherMatrix, &otherScale, set)
                             : ClCollisionShapeTestShape(mover->collisionShape, &w, &scale, other->collisionShape,
                                                         otherMatrix, &otherScale, set);
    if (!code) continue;
    mover->flags |= OB_FLAG_HIT_SECTOR_OBJECT;
    bool accept = mover->module ? mover->module->WorldContact(mover, ClCollisionPartCodeFirst(code), other,
                                                              ClCollisionPartCodeSecond(code),
                                                              &w) == OB_RESULT_TAKE_MATRIX
                                : !mover->IsRelative();
    if (accept) {
      *c->current = w;
      c->changed = true;
    } else {
      w = *c->current;
    }
  }
  queue->RestoreState(&saved);
  return 1;
}

// The objects kept in the world's sectors, then the world object's shape,
// against the object at its placement, swept from start when one is given.
static int WorldTest(ObPosition* object, const MpMatrix43* start) {
  if (!ClCollisionManager::CanCollide(object)) return 0;
  ObPosition* world;
  int result = FetchWorld(&world);
  if (result < 0) return result;
  MpMatrix43* matrix = object->GetWorldMatrixPtr();
  if (world == object || !matrix || !object->collisionShape) return 0;
  MpMatrix43 m = *matrix;
  bool changed = false;
  if ((object->flags & OB_FLAG_SECTOR_COLLISION) && world->GetClass() == OB_WORLD &&
      static_cast<ObWorld*>(world)->sectorTree) {
    ObWorld* sectored = static_cast<ObWorld*>(world);
    MpAabb box;
    ClCollisionShapeSweepBounds(object->collisionShape, start ? start : &m, &m, &box.maximum, &box.minimum);
    ClSectorTest context = {object, sectored, start, &m, false};
    ClAabbTreeQueryBox(sectored->sectorTree, &box, TestSectorObjects, &context);
    changed = context.changed;
  }
  MpMatrix43* worldMatrix = world->GetWorldMatrixPtr();
  if ((object->flags & OB_FLAG_WORLD_SHAPE_COLLISION) && world->collisionShape && worldMatrix) {
    MpMatrix43 m2 = m;
    ClContactSet* set = BeginContacts(0, object, world);
    MpVector3D scale = object->GetScaleVector(), worldScale = world->GetScaleVector();
    uint32_t code = start ? ClCollisionShapeSweepShape(object->collisionShape, start, &m2, &scale,
                                                       world->collisionShape, worldMatrix, &worldScale, set)
                          : ClCollisionShapeTestShape(object->collisionShape, &m2, &scale, world->collisionShape,
                                                      worldMatrix, &worldScale, set);
    if (code) {
      object->flags |= OB_FLAG_HIT_WORLD;
      bool accept = object->module ? object->module->WorldContact(object, ClCollisionPartCodeFirst(code), world,
                                                                  ClCollisionPartCodeSecond(code),
                                                                  &m2) == OB_RESULT_TAKE_MATRIX
                                   : !object->IsRelative();
      if (accept) m = m2, changed = true;
    }
  }
  return changed ? object->SetWorldMatrix(&m) : 0;
}

int ClCollisionManager::TestAgainstWorld(ObPosition* object) { return WorldTest(object, nullptr); }

int ClCollisionManager::SweepAgainstWorld(const MpMatrix43* start, ObPosition* object) {
  return WorldTest(object, start);
}

int ClCollisionManager::TestObjectAgainstWorld(ObPosition* object) {
  if (!(s_state.worldMode & kSwept)) return TestAgainstWorld(object);
  return SweepAgainstWorld(s_state.worldMode & kInOwnUpdate ? &object->previous : &object->collisionStart, object);
}

// Direct queries ---------------------------------------------------------------------------

int ClCollisionManager::GetRayContactInfo(const MpVector3D* start, const MpVector3D* end, ObPosition* object,
                                          ClContactInfo* info, uint32_t extraFlags) {
  if (!object || !object->collisionShape) return -3;
  MpMatrix43* matrix = object->GetWorldMatrixPtr();
  if (!matrix) return -3;
  if (info && !info->m_object) info->m_other = object;
  MpVector3D scale = object->GetScaleVector();
  ClPartTestCallback installed = GetPartTestCallback();  // a ray reports no contacts
  SetPartTestCallback(nullptr);
  uint32_t code = ClCollisionShapeTestRay(object->collisionShape, matrix, &scale, start, end,
                                          info ? &info->set : nullptr, extraFlags);
  SetPartTestCallback(installed);
  return code ? CL_RESULT_SEGMENT_HIT : CL_RESULT_MISS;
}

// Two objects' shapes, static, into the info.
static uint32_t StaticPair(ObPosition* object, ObPosition* other, ClContactInfo* info) {
  MpMatrix43* matrix = object->GetWorldMatrixPtr();
  MpMatrix43* otherMatrix = other->GetWorldMatrixPtr();
  if (!matrix || !otherMatrix || !object->collisionShape || !other->collisionShape) return 0;
  MpVector3D scale = object->GetScaleVector(), otherScale = other->GetScaleVector();
  return ClCollisionShapeTestShape(object->collisionShape, matrix, &scale, other->collisionShape, otherMatrix,
                                   &otherScale, info ? &info->set : nullptr);
}

int ClCollisionManager::TestAgainstWorldObject(ObPosition* object, ClContactInfo* info) {
  if (!object) return -3;
  ObPosition* world;
  int result = FetchWorld(&world);
  if (result < 0) return result;
  return StaticPair(object, world, info) ? CL_RESULT_WORLD_HIT : CL_RESULT_MISS;
}

int ClCollisionManager::TestObjectPair(ObPosition* object, ObPosition* other, ClContactInfo* info) {
  if (!object || !other) return -3;
  if (info) {
    if (!info->m_object) info->m_object = object;
    info->m_other = other;
  }
  return StaticPair(object, other, info) ? CL_RESULT_OBJECT_HIT : CL_RESULT_MISS;
}

int ClCollisionManager::NotifyModule(ClContactSet* set) {
  ClContactInfo* info = set ? set->owner : nullptr;
  ObPosition* object = info ? info->m_object : nullptr;
  if (object && object->module) object->module->ContactNotify(info);
  return 0;
}
