// Helpers the game's levels share for world objects: typed lookups by id,
// proximity, making, removing and re-queueing objects, positions along
// splines, the alpha of an object's materials and members of groups.
#pragma once
#include <cstdint>

#include "MpVector3D.h"

class ObAnim;
class ObDraw;
class ObGroup;
class ObSpline;

ObSpline* GetSplineObject(uint32_t objectId);
ObDraw*   GetDrawObject(uint32_t objectId);
ObAnim*   GetAnimObject(uint32_t objectId);
// True when the drawn object of that id lies nearer the point than the
// square root of limit.
bool IsNear(const MpVector3D* point, uint32_t objectId, float limit);

// The id of a new queued drawn object, 0 when it cannot be made or is not
// drawn (it is deleted then).
uint32_t CreateAndActivate(uint32_t objectId);
// Off its parent and out of the update queue; an unknown id is traced.
void RemoveObject(uint32_t objectId);
// Off its parent and into the update queue; nothing for an unknown id.
void DetachAndActivate(uint32_t objectId);

// The spline's parameter nearest the object, and the same at the height of
// the spline's middle point; 0 when either is missing.
float SplineTimeNear(uint32_t objectId, uint32_t splineId);
float SplineTimeNearLevel(uint32_t objectId, uint32_t splineId);

// Every own material's alpha becomes percent / 100; above 100 nothing.
void SetObjectAlpha(ObDraw* object, uint32_t percent);
// The id of the group's member at the index (0 for none); without a group
// the second argument is an id already.
uint32_t GroupMemberID(ObGroup* group, uint32_t indexOrId);
