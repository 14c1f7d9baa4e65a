// ObWorld: the drawn object that holds a level's static geometry, divided
// into sectors: the leaves of the AABB tree that comes with it as its third
// part. Per camera the world lists the sectors inside the camera's frustum,
// draws only their segments of its model, and updates the objects kept in
// a sector only in frames in which some camera reaches that sector.
#pragma once
#include "ObDraw.h"

#include <cstdint>

struct ClAabbTree;
class EvEventQueue;

// One per leaf of the sector tree, owned by the world.
struct ObWorldSector {
  virtual ~ObWorldSector();
  // The channel bits are this frame's only when the sector was reached in
  // the frame of the stamp; a sector never reached is not, whatever the clock.
  bool SeenIn(uint32_t stamp) const { return seen && frameStamp == stamp; }

  int32_t sectorId = -1;  // the world model's segment drawn for it; -1 never drawn
  uint32_t channelBits = 0;
  uint32_t frameStamp = 0;
  R0GrObject* worldDrawObject = nullptr;
  EvEventQueue* objectQueue = nullptr;  // owned; made by the first insertion
  bool seen = false;
};

class ObWorld : public ObDraw {
public:
  // creation: 104 bytes, the drawn object's 84, then a background colour
  // (four f32), none when red, green and blue are all 0.
  ObWorld(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObWorld() override;

  uint16_t GetClass() override;
  int AddChild(ObBase* child) override;
  int RemoveChild(ObBase* child) override;
  int Update(uint32_t argument) override;
  int Render(ObCamera* camera) override;
  int RenderShadowMap(ObCamera* camera) override;
  virtual int RemoveFromSector(ObPosition* object);
  virtual int UpdateVisibleSectors(ObCamera* camera);

  static int InsertIntoSector(ObWorldSector* sector, ObPosition* object);
  // The sector of the tree node of that index; null for none.
  ObWorldSector* FindSector(int32_t index);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  ClAabbTree* sectorTree;  // not owned: it lives in its resource
  int32_t* visibleSectorIds;
  uint32_t visibleSectorCount;
  ObWorldSector** sectors;  // by node index; null for inner nodes

private:
  int DrawVisibleSectors();
};
