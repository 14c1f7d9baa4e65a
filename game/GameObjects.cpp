// Helpers the game's levels share for world objects.
#include "GameObjects.h"

#include "EvEventManager.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "R0Debug.h"
#include "R0GrObject.h"
#include "R0MaterialHandle.h"
#include "RsResourceManager.h"

// Finds world objects by id and does small jobs on them: distance tests, creation, removal, spline
// positions and material alpha. The typed lookups cast at run time, so an object of another class
// comes back as null, and the helpers built on them test for that before they go on.
ObSpline* GetSplineObject(uint32_t objectId) { return dynamic_cast<ObSpline*>(RsResourceManager::GetObject(objectId)); }

ObDraw* GetDrawObject(uint32_t objectId) { return dynamic_cast<ObDraw*>(RsResourceManager::GetObject(objectId)); }

ObAnim* GetAnimObject(uint32_t objectId) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(objectId)); }

bool IsNear(const MpVector3D* point, uint32_t objectId, float limit) {
  ObDraw* object = GetDrawObject(objectId);
  if (!object) return false;
  MpVector3D position = {}, apart;
  object->GetPosition(&position, OB_SPACE_WORLD);
  MpVector3DSubtract(&position, point, &apart);
  // Squared lengths are compared, so no root is needed: a limit of 25 means nearer than 5 units,
  // and exactly 5 is not near.
  return MpVector3DLengthSquared(&apart) < limit;
}

uint32_t CreateAndActivate(uint32_t objectId) {
  ObBase* object = RsResourceManager::CreateObject(objectId);
  if (!object) return 0;
  if (!dynamic_cast<ObDraw*>(object)) {
    // The caller gets only 0 and could not reach the object to free it, so it is deleted here.
    object->Delete();
    return 0;
  }
  EvEventManager::ActivateObject(object);
  return uint32_t(object->GetID());
}

static void Detach(ObBase* object) {
  if (ObBase* parent = object->GetParent()) parent->RemoveChild(object);
}

void RemoveObject(uint32_t objectId) {
  ObPosition* object = ObGetPositionObject(objectId);
  if (!object) {
    R0DebugPrintf("unknown object id:%x", objectId);
    return;
  }
  Detach(object);
  if (object->IsActive()) EvEventManager::DeactivateObject(object);
}

void DetachAndActivate(uint32_t objectId) {
  ObPosition* object = ObGetPositionObject(objectId);
  if (!object) return;
  Detach(object);
  if (!object->IsActive()) EvEventManager::ActivateObject(object);
}

// Shared body of the two spline queries; the result is the spline's parameter, not a distance.
static float NearestOnSpline(uint32_t objectId, uint32_t splineId, bool atMiddleHeight) {
  ObPosition* object = ObGetPositionObject(objectId);
  ObSpline* spline = GetSplineObject(splineId);
  if (!object || !spline) return 0;
  MpVector3D position = {};
  object->GetPosition(&position, OB_SPACE_WORLD);
  if (atMiddleHeight) {
    MpVector3D middle = {};
    spline->GetPositionAt(0.5f, &middle);
    // Taking the height at parameter 0.5 keeps the object's own height from swaying which point is
    // nearest.
    position.y = middle.y;
  }
  float t = 0;
  spline->FindNearest(&position, 0.0001f, &t);
  return t;
}

float SplineTimeNear(uint32_t objectId, uint32_t splineId) { return NearestOnSpline(objectId, splineId, false); }

float SplineTimeNearLevel(uint32_t objectId, uint32_t splineId) { return NearestOnSpline(objectId, splineId, true); }

void SetObjectAlpha(ObDraw* object, uint32_t percent) {
  float alpha = float(percent) / 100.0f;
  R0GrObject* drawn = object ? object->GetDrawObject() : nullptr;
  // 100 gives 1.0 and passes; 101 gives 1.01 and changes nothing.
  if (!drawn || alpha > 1.0f) return;
  uint32_t count = R0GrObjectGetMaterialCount(drawn);
  for (uint32_t i = 0; i < count; ++i) {
    R0MaterialHandle* material = object->GetOwnMaterialAt(int(i));
    if (!material) continue;
    float rgba[4];
    // The colour is read first so that only its alpha changes.
    R0MaterialHandleGetColor(material, rgba);
    rgba[3] = alpha;
    R0MaterialHandleSetColor(material, rgba);
  }
}

uint32_t GroupMemberID(ObGroup* group, uint32_t indexOrId) {
  if (!group) return indexOrId;
  // With a group, an index that yields no member gives 0.
  ObBase* member = group->GetMemberAtIndexed(indexOrId);
  return member ? uint32_t(member->GetID()) : 0;
}
