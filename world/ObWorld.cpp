// The world object: a sector per leaf of its tree, objects kept in sectors,
// the per-camera walk that marks the sectors a camera reaches (updating
// their objects once a frame) and lists the ones to draw, and the drawing
// of only those segments of the world model.
#include "ObWorld.h"

#include "ClAabbTree.h"
#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "GrGraphicsManager.h"
#include "ObCamera.h"
#include "R0GrObject.h"
#include "R0ShadowMap.h"
#include "RsObjectRecords.h"

#include <cstring>

static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObWorld::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObWorld::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

ObWorldSector::~ObWorldSector() { delete objectQueue; }

struct ObWorldParameters {
  uint8_t draw[84];
  float background[4];
  uint32_t reserved;
};
static_assert(sizeof(ObWorldParameters) == 104 && offsetof(ObWorldParameters, background) == 84);

// A leaf's user field holds its sector id in the loaded tree, and the
// sector itself while the world lives.
static int32_t LeafId(const ClAabbTreeNode* leaf) { return int32_t(reinterpret_cast<intptr_t>(leaf->user)); }

ObWorld::ObWorld(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                 RsTableEntry** held)
    : ObDraw(typeId, record, creation, parts, held), sectorTree(nullptr), visibleSectorIds(nullptr),
      visibleSectorCount(0), sectors(nullptr) {
  uint16_t handleCount = 0;
  if (record) memcpy(&handleCount, static_cast<const uint8_t*>(record) + offsetof(RsObjectRecord, handleCount), 2);
  if (handleCount >= 3 && parts && parts[2].data) sectorTree = ClAabbTreeGet(parts[2].data);
  if (sectorTree) {
    sectors = new ObWorldSector*[sectorTree->nodeCount]();
    visibleSectorIds = new int32_t[sectorTree->nodeCount]();
    for (uint32_t i = 0; sectors && i < sectorTree->nodeCount; ++i) {
      ClAabbTreeNode& node = sectorTree->nodes[i];
      if (node.firstChild >= 0) continue;
      ObWorldSector* sector = new ObWorldSector;
      if (!sector) continue;  // the leaf goes without a sector
      sector->sectorId = LeafId(&node);
      sector->worldDrawObject = drawObject;
      sectors[i] = sector;
      node.user = sector;
    }
  }
  ObWorldParameters p = {};
  if (creation) memcpy(&p, creation, sizeof p);
  if (p.background[0] != 0 || p.background[1] != 0 || p.background[2] != 0)
    GrGraphicsManagerSetBackgroundColor(p.background);
  untested = 0;  // the world is always tested
  if (s_createHook) s_createHook(this);
}

// Each leaf gets its id back, so that a world made again from the same
// resource finds its sectors.
ObWorld::~ObWorld() {
  if (s_destroyHook) s_destroyHook(this);
  if (!sectorTree) return;
  delete[] visibleSectorIds;
  visibleSectorIds = nullptr;
  visibleSectorCount = 0;
  for (uint32_t i = 0; sectors && i < sectorTree->nodeCount; ++i) {
    if (!sectors[i]) continue;
    sectorTree->nodes[i].user = reinterpret_cast<void*>(intptr_t(sectors[i]->sectorId));
    delete sectors[i];
  }
  delete[] sectors;
  sectors = nullptr;
  sectorTree = nullptr;
}

uint16_t ObWorld::GetClass() { return OB_WORLD; }

ObWorldSector* ObWorld::FindSector(int32_t index) {
  if (!sectorTree || !sectors || !ClAabbTreeGetNode(sectorTree, index)) return nullptr;
  return sectors[index];
}

int ObWorld::InsertIntoSector(ObWorldSector* sector, ObPosition* object) {
  if (!sector->objectQueue) sector->objectQueue = new EvEventQueue;
  if (!sector->objectQueue) return -4;
  return sector->objectQueue->Add(object);
}

int ObWorld::AddChild(ObBase* child) {
  if (!child || (child->flags & OB_FLAG_ACTIVE)) return -3;
  if (!ObIsPositioned(child) || static_cast<ObPosition*>(child)->sectorIndex == -1) return ObDraw::AddChild(child);
  ObPosition* object = static_cast<ObPosition*>(child);
  ObWorldSector* sector = FindSector(object->sectorIndex);
  if (!sector) return -5;
  const int result = InsertIntoSector(sector, object);
  if (result >= 0) {
    object->flags |= OB_FLAG_IN_SECTOR;
    object->parent = this;
  }
  return result;
}

// A sector object leaves its sector only; it is not put back into the
// level's queue. The parent link goes only with a removal that happened.
int ObWorld::RemoveChild(ObBase* child) {
  if (!child) return -3;
  if (child->flags & OB_FLAG_IN_SECTOR) return RemoveFromSector(static_cast<ObPosition*>(child));
  return ObDraw::RemoveChild(child);
}

int ObWorld::RemoveFromSector(ObPosition* object) {
  if (!object) return -3;
  if (!(object->flags & OB_FLAG_IN_SECTOR)) return 0;
  ObWorldSector* sector = FindSector(object->sectorIndex);
  if (!sector || !sector->objectQueue) return -5;
  const int result = sector->objectQueue->Remove(object);  // clears the parent link when it removes
  if (result == UT_QUEUE_REMOVED) object->flags &= ~uint32_t(OB_FLAG_IN_SECTOR);
  return result;
}

// The sector walk -------------------------------------------------------------------

struct ObSectorWalk {
  ObWorld* world;
  ObCamera* camera;  // null: a selection only, nothing marked or updated
  uint32_t stamp;
  int32_t* cursor;
  uint32_t remaining;
};

static void VisitLeaf(ObSectorWalk* walk, int32_t index) {
  ObWorldSector* sector = walk->world->FindSector(index);
  if (!sector) return;
  if (walk->camera) {
    if (sector->SeenIn(walk->stamp)) {
      sector->channelBits |= walk->camera->channelMask;
    } else {
      sector->seen = true;
      sector->frameStamp = walk->stamp;
      sector->channelBits = walk->camera->channelMask;
      if (sector->objectQueue) EvEventManager::UpdateQueue(sector->objectQueue, 0);
    }
  }
  if (sector->sectorId != -1 && walk->remaining > 0) {
    *walk->cursor++ = sector->sectorId;
    --walk->remaining;
  }
}

static int VisitBoxLeaf(const ClAabbTree* tree, const ClAabbTreeNode* leaf, int32_t, void* context) {
  VisitLeaf(static_cast<ObSectorWalk*>(context), int32_t(leaf - tree->nodes));
  return 1;
}

int ObWorld::UpdateVisibleSectors(ObCamera* camera) {
  if (!camera || !sectorTree || !visibleSectorIds) return 0;
  ObSectorWalk walk = {this, camera, EvEventManager::GetMilliseconds(), visibleSectorIds, sectorTree->nodeCount};
  ClAabbTreeQueryFrustum(sectorTree, camera->GetFrustum(), VisitBoxLeaf, &walk);
  visibleSectorCount = sectorTree->nodeCount - walk.remaining;
  return 0;
}

int ObWorld::DrawVisibleSectors() {
  MpMatrix43* w = GetWorldMatrixPtr();
  if (!drawObject || !w || visibleSectorCount == 0) return 0;
  R0GrObjectRender(drawObject, w, &scale, visibleSectorIds, int(visibleSectorCount));
  return 0;
}

int ObWorld::Render(ObCamera* camera) {
  if (!camera) return 0;
  return DrawVisibleSectors();
}

int ObWorld::RenderShadowMap(ObCamera* camera) {
  if (!camera || !sectorTree || !visibleSectorIds) return 0;
  MpAabb box;
  R0ShadowMapGetBounds(&box.minimum, &box.maximum);
  ObSectorWalk walk = {this, nullptr, 0, visibleSectorIds, sectorTree->nodeCount};
  ClAabbTreeQueryBox(sectorTree, &box, VisitBoxLeaf, &walk);
  visibleSectorCount = sectorTree->nodeCount - walk.remaining;
  return DrawVisibleSectors();
}

int ObWorld::Update(uint32_t argument) {
  visibleChannels = GetVisibility() ? 0xFFFFFFFFu : 0;
  const int result = ObPosition::Update(argument);
  if (result < 0) return result;
  return QueueForRender();
}
