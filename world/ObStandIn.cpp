// The stand-in world-object classes' few operations.
#include "ObStandIn.h"

#include "RsObjectRecords.h"
#include "RsResourceManager.h"

int ObDraw::AttachChildToBone(ObBase* child, uint32_t) { return AddChild(child); }

int ObSpline::AddFollower(ObBase* follower, float) { return AddChild(follower); }

ObGroup::ObGroup(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                 RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held) {
  const RsObjectRecord* header = static_cast<const RsObjectRecord*>(record);
  if (header && header->handleCount > 1 && parts && parts[1].data && parts[1].formType == RsMakeFormType("GrFm"))
    RsResourceManager::ProcessGroupInstanceData(parts[1].data, this);
}
