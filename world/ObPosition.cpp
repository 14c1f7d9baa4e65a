// Positioned objects: construction from the creation parameters, the
// placement operations in the three spaces, the matrices between them, the
// module and interface links, collision registration and the update that
// reports moved and new objects.
#include "ObPosition.h"

#include "ClCollCache.h"
#include "ClCollisionManager.h"
#include "MpGeometry.h"
#include "MpQuaternion.h"
#include "ObSplinePosition.h"
#include "ObDraw.h"
#include "ObWorld.h"
#include "RsObjectRecords.h"
#include "SnStandIn.h"
#include "UiInterface.h"
#include "UiItem.h"

#include <cmath>
#include <cstring>

// Places an object and keeps its matrices, links and collision registration in step. stored is the
// single source of placement: it is relative to the parent when ParentIsPlacing() holds and in
// world space otherwise, and the other matrices are derived from it on demand. Products put the
// child's matrix first and the parent's second. Update runs the base, then either the interface's
// placing or the module and collision steps, and last compares the world matrix with previous to
// decide whether the object moved.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObPosition::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObPosition::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

// The creation parameters as stored: read as one copy, since records are
// not aligned for us.
struct ObPositionParameters {
  uint16_t flagWord;
  uint8_t base[22];
  MpQuaternion orientation;
  MpVector3D position;
  MpVector3D scale;
  int32_t sectorIndex;
  uint32_t moduleParameter;
  uint32_t unused;
};
// The struct is filled by a raw copy, so its offsets must match the data: 2 + 22 bytes put
// orientation at 24, its four floats put position at 40, and three more put scale at 52.
static_assert(sizeof(ObPositionParameters) == 76 && offsetof(ObPositionParameters, orientation) == 24);
static_assert(offsetof(ObPositionParameters, position) == 40 && offsetof(ObPositionParameters, scale) == 52);
static_assert(offsetof(ObPositionParameters, sectorIndex) == 64 && offsetof(ObPositionParameters, moduleParameter) == 68);

// The first of the record's parts, when it is a prepared collision shape.
static ClCollisionShape* RecordShape(const void* record, RsObjectHandle* parts) {
  uint16_t handleCount = 0;
  // Copied out through the field's offset because the record may be unaligned. A null record
  // counts as having no parts and gives no shape.
  if (record) memcpy(&handleCount, static_cast<const uint8_t*>(record) + offsetof(RsObjectRecord, handleCount), 2);
  return handleCount && parts && parts[0].data ? ClCollisionShapeGetResourceShape(parts[0].data) : nullptr;
}

ObPosition::ObPosition(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                       RsTableEntry** held)
    : ObBase(typeId, record, creation, parts, held), scale{1, 1, 1}, sectorIndex(-1), boneIndex(-1),
      moduleParameter(0), moduleData(nullptr), module(nullptr), uiItem(nullptr), uiInterface(nullptr),
      splinePosition(nullptr), collisionShape(nullptr), collisionPriority(0), collisionIndex(-1),
      lastCollision(nullptr) {
  // Without creation data these identities stand, and the object sits at the origin with scale 1.
  MpMatrix43Identity(&worldCache);
  MpMatrix43Identity(&stored);
  MpMatrix43Identity(&collisionStart);
  AddKindFlags(OB_KIND_POSITION);
  if (creation) {
    ObPositionParameters p;
    memcpy(&p, creation, sizeof p);
    scale = p.scale;
    sectorIndex = p.sectorIndex;
    moduleParameter = p.moduleParameter;
    // Only the collision switches are taken from the flag word; its other bits are left for
    // subclasses, as the emitter and light read theirs.
    flags |= p.flagWord & OB_FLAG_COLLISION_SWITCHES;
    MpQuaternionToMatrix43(&p.orientation, &stored);
    stored.translation = p.position;
  }
  collisionShape = RecordShape(record, parts);
  // Makes an object without a placing parent look unmoved at its first Update; OB_FLAG_NEW is what
  // announces it.
  previous = stored;
  flags |= OB_FLAG_NEW;
  // For a subclass this runs before its own constructor body, so virtual calls made by the hook
  // still resolve to ObPosition.
  if (s_createHook) s_createHook(this);
}

ObPosition::~ObPosition() {
  if (s_destroyHook) s_destroyHook(this);
  // The cache refers to the object, so the entry has to go before the object does.
  if (g_ClCollCache.Holds(this)) g_ClCollCache.Remove(this);
  SetUiItem(nullptr);
  SetUiInterface(nullptr);  // without an item, the interface would keep it
  SetModule(nullptr);
  SnSoundManager::DetachObject(this);
  ObSplinePositionFree(this);
}

uint16_t ObPosition::GetClass() { return OB_POSITION; }

// Family ---------------------------------------------------------------------------

// Whether the stored matrix is relative to the parent: the flag, and a
// parent that is positioned and not the world object.
bool ObPosition::ParentIsPlacing() {
  // When this is false the parent matrix is the identity and stored itself is the world matrix.
  return IsRelative() && ObIsPositioned(parent) && parent->GetClass() != OB_WORLD;
}

int ObPosition::RemoveChild(ObBase* child) {
  // The bone index refers to this parent's skeleton; if it were kept, the child would follow the
  // same bone number under its next parent.
  if (ObIsPositioned(child)) static_cast<ObPosition*>(child)->boneIndex = -1;
  return ObBase::RemoveChild(child);
}

int ObPosition::AddChildAt(ObBase* child, const MpVector3D* offset) {
  int result = ObBase::AddChild(child);  // not a subclass's: a group's would list the child twice
  if (result < 0 || !ObIsPositioned(child)) return result;
  ObPosition* placed = static_cast<ObPosition*>(child);
  // Parent space writes straight to stored.translation, so the offset lands there even though the
  // relative flag is only set afterwards. The child's orientation is kept.
  result = placed->SetPosition(offset, OB_SPACE_PARENT);
  placed->SetRelativeFlag(OB_FLAG_RELATIVE);
  return result;
}

bool ObPosition::IsRelative() { return (flags & OB_FLAG_RELATIVE) != 0; }

int ObPosition::SetRelativeFlag(uint32_t bits) {
  // The mask keeps a caller from changing other flags through this call.
  flags |= bits & OB_FLAG_RELATIVE;
  return 0;
}

int ObPosition::ClearRelativeFlag(uint32_t bits) {
  flags &= ~(bits & OB_FLAG_RELATIVE);
  return 0;
}

// Matrices -------------------------------------------------------------------------

static bool drawnClass(uint16_t objectClass) {
  // GetParentMatrix casts to ObDraw on this answer, so a class listed here must be an ObDraw.
  return objectClass == OB_DRAW || objectClass == OB_ANIM || objectClass == OB_WORLD || objectClass == OB_SPHERE;
}

// Chooses the parent space in order: identity if the parent does not place, the spline's matrix
// for a spline parent, the followed bone's matrix for a drawn parent, and otherwise the parent's
// world matrix, which climbs the chain by recursion.
int ObPosition::GetParentMatrix(MpMatrix43* out) {
  if (!ParentIsPlacing()) return MpMatrix43Identity(out);
  if (parent->GetKindFlags() & OB_KIND_SPLINE) return SplineParentMatrix(out);
  if (boneIndex != -1 && drawnClass(parent->GetClass()))
    return static_cast<ObDraw*>(parent)->GetBoneWorldMatrix(boneIndex, out);
  return static_cast<ObPosition*>(parent)->GetWorldMatrix(out);
}

// Gives either stored itself or worldCache, freshly computed. Edits through the pointer reach the
// object directly only in the first case, so writers hand it on to SetWorldMatrixIfOther. The next
// call may overwrite worldCache; null means the parent's matrix could not be had.
MpMatrix43* ObPosition::GetWorldMatrixPtr() {
  if (!ParentIsPlacing()) return &stored;
  MpMatrix43 parentMatrix;
  if (GetParentMatrix(&parentMatrix) < 0) return nullptr;
  MpMatrix43Multiply(&stored, &parentMatrix, &worldCache);
  return &worldCache;
}

// Computes the same matrix as GetWorldMatrixPtr but into the caller's storage, leaving worldCache
// alone.
int ObPosition::GetWorldMatrix(MpMatrix43* out) {
  if (!ParentIsPlacing()) {
    *out = stored;
    return 0;
  }
  MpMatrix43 parentMatrix;
  int result = GetParentMatrix(&parentMatrix);
  if (result < 0) return result;
  return MpMatrix43Multiply(&stored, &parentMatrix, out);
}

int ObPosition::GetLocalMatrix(MpMatrix43* out) {
  if (IsRelative() || !parent) {
    *out = stored;
    return 0;
  }
  MpMatrix43 inverse;
  int result = GetParentInverseMatrix(&inverse);
  if (result < 0) return result;
  return MpMatrix43Multiply(&stored, &inverse, out);
}

int ObPosition::GetWorldInverseMatrix(MpMatrix43* out) {
  MpMatrix43 m;
  int result = GetWorldMatrix(&m);
  // A rigid inverse is right only for a matrix without scale; the object's own scale lives in a
  // separate field and never enters stored.
  return result < 0 ? result : MpMatrix43InvertRigid(&m, out);
}

int ObPosition::GetLocalInverseMatrix(MpMatrix43* out) {
  MpMatrix43 m;
  int result = GetLocalMatrix(&m);
  return result < 0 ? result : MpMatrix43Invert(&m, out);
}

int ObPosition::GetParentInverseMatrix(MpMatrix43* out) {
  MpMatrix43 m;
  int result = GetParentMatrix(&m);
  return result < 0 ? result : MpMatrix43Invert(&m, out);
}

int ObPosition::SetWorldMatrix(const MpMatrix43* matrix) {
  if (!IsRelative()) {
    stored = *matrix;
    return 0;
  }
  MpMatrix43 inverse;
  int result = GetParentInverseMatrix(&inverse);
  // Solves stored x parent = matrix for stored. With an unturned parent at x 10, a world place at
  // x 12 stores x 2. If the parent's inverse fails, stored is unchanged.
  return result < 0 ? result : MpMatrix43Multiply(matrix, &inverse, &stored);
}

int ObPosition::SetWorldMatrixIfOther(const MpMatrix43* matrix) {
  // A caller that got &stored from GetWorldMatrixPtr has already edited the placement in place;
  // only a matrix held elsewhere has to be converted back.
  return matrix == &stored ? 0 : SetWorldMatrix(matrix);
}

// Fetches the matrix through the given getter and transforms v in place; when the getter fails v
// keeps its value. Points take the translation into account, vectors only the axes.
int ObPosition::TransformBy(int (ObPosition::*getter)(MpMatrix43*), MpVector3D* v, bool point) {
  MpMatrix43 m;
  int result = (this->*getter)(&m);
  if (result < 0) return result;
  return point ? MpMatrix43TransformPoint(&m, v, v) : MpMatrix43TransformVector(&m, v, v);
}

// Going outwards uses the local, parent or world matrix, and going inwards uses its inverse.
int ObPosition::WorldToObjectPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetWorldInverseMatrix, v, true); }
int ObPosition::WorldToObjectVector(MpVector3D* v) { return TransformBy(&ObPosition::GetWorldInverseMatrix, v, false); }
int ObPosition::ParentToObjectPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetLocalInverseMatrix, v, true); }
int ObPosition::ParentToObjectVector(MpVector3D* v) { return TransformBy(&ObPosition::GetLocalInverseMatrix, v, false); }
int ObPosition::WorldToParentPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetParentInverseMatrix, v, true); }
int ObPosition::WorldToParentVector(MpVector3D* v) { return TransformBy(&ObPosition::GetParentInverseMatrix, v, false); }
int ObPosition::ObjectToParentPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetLocalMatrix, v, true); }
int ObPosition::ObjectToParentVector(MpVector3D* v) { return TransformBy(&ObPosition::GetLocalMatrix, v, false); }
int ObPosition::ParentToWorldPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetParentMatrix, v, true); }
int ObPosition::ParentToWorldVector(MpVector3D* v) { return TransformBy(&ObPosition::GetParentMatrix, v, false); }
int ObPosition::ObjectToWorldPoint(MpVector3D* v) { return TransformBy(&ObPosition::GetWorldMatrix, v, true); }
int ObPosition::ObjectToWorldVector(MpVector3D* v) { return TransformBy(&ObPosition::GetWorldMatrix, v, false); }

// Placement ------------------------------------------------------------------------

int ObPosition::GetPosition(MpVector3D* out, int space) {
  MpMatrix43 m;
  int result = 0;
  switch (space) {
  // In its own space an object is at the origin by definition.
  case OB_SPACE_OBJECT: *out = {0, 0, 0}; return 0;
  case OB_SPACE_PARENT: result = GetLocalMatrix(&m); break;
  case OB_SPACE_WORLD: result = GetWorldMatrix(&m); break;
  default: return OB_RESULT_BAD_SPACE;
  }
  // On failure out is left as it was.
  if (result >= 0) *out = m.translation;
  return result;
}

int ObPosition::GetPositionXYZ(float* x, float* y, float* z, int space) {
  MpVector3D v;
  int result = GetPosition(&v, space);
  if (result >= 0) *x = v.x, *y = v.y, *z = v.z;
  return result;
}

MpVector3D ObPosition::GetPositionVector(int space) {
  MpVector3D v = {0, 0, 0};
  // A failure reads as the origin, so callers that must tell the two apart need GetPosition.
  if (GetPosition(&v, space) < 0) v = {0, 0, 0};
  return v;
}

// A placement is a jump, never a swept move: the previous matrix and the
// collision start follow it, and the object counts as new.
int ObPosition::SetPosition(const MpVector3D* position, int space) {
  int result = 0;
  switch (space) {
  // A position in the object's own space is an offset from where it stands, hence a move along its
  // axes.
  case OB_SPACE_OBJECT: result = Move(position, OB_SPACE_OBJECT); break;
  case OB_SPACE_PARENT: stored.translation = *position; break;
  case OB_SPACE_WORLD: {
    MpMatrix43* world = GetWorldMatrixPtr();
    if (!world) return -3;
    // Only the translation is replaced; the whole matrix then goes back through the parent's
    // inverse if it was worldCache.
    world->translation = *position;
    result = SetWorldMatrixIfOther(world);
    break;
  }
  default: return OB_RESULT_BAD_SPACE;
  }
  if (result < 0) return result;
  flags |= OB_FLAG_NEW;
  // Fetched anew because worldCache does not follow changes to stored. With previous at the new
  // place, the next Update does not report the jump as movement, and a registered object is not
  // swept from its old place.
  if (MpMatrix43* world = GetWorldMatrixPtr()) {
    previous = *world;
    if (g_ClCollCache.Holds(this)) collisionStart = *world;
  }
  return result;
}

int ObPosition::SetPositionXYZ(float x, float y, float z, int space) {
  MpVector3D v = {x, y, z};
  return SetPosition(&v, space);
}

int ObPosition::Move(const MpVector3D* offset, int space) {
  MpVector3D v = *offset;
  int result = 0;
  switch (space) {
  // Transformed as a vector, so the object's axes turn the offset but its position is not added.
  case OB_SPACE_OBJECT: result = ObjectToWorldVector(&v); break;
  case OB_SPACE_PARENT: result = ParentToWorldVector(&v); break;
  case OB_SPACE_WORLD: break;
  default: return OB_RESULT_BAD_SPACE;
  }
  if (result < 0) return result;
  MpMatrix43* world = GetWorldMatrixPtr();
  if (!world) return -3;
  // The offset is in world space by now. previous is left alone here, so a plain Move shows up as
  // movement at the next Update.
  world->translation += v;
  return SetWorldMatrixIfOther(world);
}

int ObPosition::MoveXYZ(float x, float y, float z, int space) {
  MpVector3D v = {x, y, z};
  return Move(&v, space);
}

// Orientation ----------------------------------------------------------------------

int ObPosition::RotateAroundAxis(const MpVector3D* axis, float angle) {
  MpVector3D own = *axis;
  // The axis arrives in world space, but the turn below is applied before stored and therefore
  // needs it in the object's own space.
  int result = WorldToObjectVector(&own);
  if (result < 0) return result;
  MpMatrix43 turn;
  MpMatrix43AxisRotation(&own, angle, &turn);
  // With the turn first and stored second, the object turns about its own origin and stays in
  // place.
  return MpMatrix43Multiply(&turn, &stored, &stored);
}

int ObPosition::RotateAroundAxisXYZ(float x, float y, float z, float angle) {
  MpVector3D axis = {x, y, z};
  return RotateAroundAxis(&axis, angle);
}

int ObPosition::RotateAroundX(float angle) { return MpMatrix43RotateX(&stored, angle); }
int ObPosition::RotateAroundY(float angle) { return MpMatrix43RotateY(&stored, angle); }
int ObPosition::RotateAroundZ(float angle) { return MpMatrix43RotateZ(&stored, angle); }

int ObPosition::RotateAroundXYZ(float a, float b, float c) {
  // The order X, Y, Z is part of the result, since rotations do not commute.
  MpMatrix43RotateX(&stored, a);
  MpMatrix43RotateY(&stored, b);
  return MpMatrix43RotateZ(&stored, c);
}

// Pitch a, then yaw b, with the caller's up keeping the object upright. An
// object looking straight up or down is not pitched further up.
int ObPosition::RotateAroundXY(float a, float b, const MpVector3D* up) {
  MpMatrix43 w;
  int result = GetWorldMatrix(&w);
  if (result < 0) return result;
  // Both horizontal components near zero mean that the object looks along the vertical axis, where
  // at and up become parallel and no longer define an orientation.
  if (std::fabs(w.at.x) < 0.00001f && std::fabs(w.at.z) < 0.00001f && a > 0) a = 0;
  MpMatrix43RotateX(&w, a);
  MpMatrix43RotateY(&w, b);
  // Only the at axis of the turned copy is used; rebuilding from it and up drops any roll the
  // turns brought in.
  SetOrientation(&w.at, up);
  return 0;
}

int ObPosition::ResetOrientation() {
  MpVector3D translation = stored.translation;
  MpMatrix43 identity;
  MpMatrix43Identity(&identity);
  int result = SetWorldMatrixIfOther(&identity);
  // The identity overwrote the translation too, so it is put back. The reset is made in world
  // space: a relative object ends up aligned with the world, not with its parent.
  stored.translation = translation;
  return result;
}

// at and up are world directions. The new matrix replaces stored as a whole, so the saved
// translation is restored afterwards and the object turns without leaving its place.
int ObPosition::SetOrientation(const MpVector3D* at, const MpVector3D* up) {
  MpVector3D translation = stored.translation;
  MpMatrix43 m;
  MpMatrix43FromAtUp(&m, at, up);
  int result = SetWorldMatrixIfOther(&m);
  stored.translation = translation;
  return result;
}

int ObPosition::GetOrientation(MpVector3D* at, MpVector3D* up, MpVector3D* right) {
  MpMatrix43* world = GetWorldMatrixPtr();
  return world ? MpMatrix43GetAxes(world, at, up, right) : -3;
}

// The member pointer picks the row, letting the three axis getters share one null test. out is not
// written when there is no matrix.
static int axisOf(MpMatrix43* world, MpVector3D MpMatrix43::*row, MpVector3D* out) {
  if (!world) return -3;
  *out = world->*row;
  return 0;
}

int ObPosition::GetOrientationAt(MpVector3D* out) { return axisOf(GetWorldMatrixPtr(), &MpMatrix43::at, out); }
int ObPosition::GetOrientationUp(MpVector3D* out) { return axisOf(GetWorldMatrixPtr(), &MpMatrix43::up, out); }
int ObPosition::GetOrientationRight(MpVector3D* out) { return axisOf(GetWorldMatrixPtr(), &MpMatrix43::right, out); }

MpVector3D ObPosition::GetOrientationAtVector() {
  MpVector3D v = {0, 0, 0};
  // The result is not needed: on failure v keeps its zeros.
  GetOrientationAt(&v);
  return v;
}

MpVector3D ObPosition::GetOrientationUpVector() {
  MpVector3D v = {0, 0, 0};
  GetOrientationUp(&v);
  return v;
}

MpVector3D ObPosition::GetOrientationRightVector() {
  MpVector3D v = {0, 0, 0};
  GetOrientationRight(&v);
  return v;
}

// Scale ----------------------------------------------------------------------------

int ObPosition::GetScale(MpVector3D* out) {
  *out = scale;
  return 0;
}

int ObPosition::GetScaleXYZ(float* x, float* y, float* z) {
  *x = scale.x, *y = scale.y, *z = scale.z;
  return 0;
}

MpVector3D ObPosition::GetScaleVector() { return scale; }
int ObPosition::SetScaleUniform(float s) { return SetScaleXYZ(s, s, s); }
int ObPosition::SetScale(const MpVector3D* s) { return SetScaleXYZ(s->x, s->y, s->z); }

int ObPosition::SetScaleXYZ(float x, float y, float z) {
  // Scale is not part of the matrix, so changing it does not make Update report movement.
  scale = {x, y, z};
  return 0;
}

// Module and interface links ---------------------------------------------------------

void* ObPosition::GetModuleData() { return module ? moduleData : nullptr; }
ObModule* ObPosition::GetModule() { return module; }

// An old module that refuses to go stays; a new one is kept only when it
// accepts the object.
int ObPosition::SetModule(ObModule* newModule) {
  // Setting the same module again must not detach and reattach the object.
  if (newModule == module) return 0;
  int result = 0;
  if (module) {
    result = module->Detach(this);
    if (result < 0) return result;
    module = nullptr;
    moduleData = nullptr;
  }
  if (newModule) {
    // The module fills moduleData for this object. If it refuses, the object is left with no
    // module, since the old one has already let go.
    result = newModule->Attach(this, moduleParameter, &moduleData);
    if (result >= 0) module = newModule;
    else moduleData = nullptr;
  }
  return result;
}

// Having no module counts as success, so Update goes on to the collision steps.
int ObPosition::UpdateModule() { return module ? module->Update(this) : 0; }

// Finds the nearest ancestor with an item; the climb ends at the first parent that is not
// positioned.
ObPosition* ObPosition::FindUiItemAncestor() {
  for (ObBase* at = parent; ObIsPositioned(at); at = at->parent) {
    ObPosition* positioned = static_cast<ObPosition*>(at);
    if (positioned->uiItem) return positioned;
  }
  return nullptr;
}

UiItem* ObPosition::GetUiItem() {
  // The object's own item counts only together with its own interface; otherwise the ancestor's is
  // used.
  if (uiInterface) return uiItem;
  ObPosition* ancestor = FindUiItemAncestor();
  // The nearest ancestor with an item decides alone: if it has no interface, the search does not
  // go on above it.
  return ancestor && ancestor->uiInterface ? ancestor->uiItem : nullptr;
}

UiInterface* ObPosition::GetUiInterface() {
  if (uiInterface) return uiInterface;
  ObPosition* ancestor = FindUiItemAncestor();
  return ancestor ? ancestor->uiInterface : nullptr;
}

int ObPosition::SetUiItem(UiItem* item) {
  if (item == uiItem) return 0;
  // The old item's link back is cut before the new one is made, so an item the object has left no
  // longer points to it.
  if (uiItem) uiItem->SetObject(nullptr);
  uiItem = item;
  if (item) item->SetObject(this);
  return 0;
}

// An object shown in an interface is placed and updated by it, and leaves
// the level's collisions.
int ObPosition::SetUiInterface(UiInterface* ui) {
  if (ui == uiInterface) return 0;
  UiInterface* old = uiInterface;
  // Cleared ahead of the removal, because the object may no longer exist once that call returns.
  uiInterface = nullptr;
  // An object marked for deletion is deleted as it leaves the old
  // interface's queue: nothing here may touch it after.
  if (old && old->RemoveObject(this) == UT_QUEUE_REMOVED_DELETED) return 0;
  if (!ui) return 0;
  // While in an interface Update skips ResetCollisionResults, so old results would otherwise stay
  // set.
  flags &= ~(OB_FLAG_COLLISION_RESULTS | OB_FLAG_WAS_COLLIDING);
  lastCollision = nullptr;
  int result = g_ClCollCache.Holds(this) ? Unregister() : 0;
  int joined = ui->AddObject(this);
  // On refusal uiInterface stays null and the object has already left the cache; its next Update
  // registers it again if its switches ask for that.
  if (joined < 0) return joined;
  uiInterface = ui;
  return result;
}

// Collision --------------------------------------------------------------------------

static void setFlag(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? *flags | bit : *flags & ~bit; }

uint16_t ObPosition::GetCollisionPriority() { return collisionPriority; }
ClCollisionShape* ObPosition::GetCollisionShape() { return collisionShape; }
ObPosition* ObPosition::GetLastCollision() { return lastCollision; }

int ObPosition::SetCollisionShape(ClCollisionShape* shape) {
  // The shape is only referred to: it is freed neither on replacement nor by the destructor.
  collisionShape = shape;
  return 0;
}

// The switch setters change flags only; joining or leaving the cache waits for the next
// UpdateCollision.
int ObPosition::SetWorldShapeCollision(bool on) {
  setFlag(&flags, OB_FLAG_WORLD_SHAPE_COLLISION, on);
  return 0;
}

int ObPosition::SetSectorObjectCollision(bool on) {
  setFlag(&flags, OB_FLAG_SECTOR_COLLISION, on);
  return 0;
}

int ObPosition::SetObjectCollision(bool on) {
  setFlag(&flags, OB_FLAG_OBJECT_COLLISION, on);
  return 0;
}

int ObPosition::SetAlwaysTestCollision(bool on) {
  setFlag(&flags, OB_FLAG_ALWAYS_TEST_COLLISION, on);
  return 0;
}

int ObPosition::SetCollisionPriority(uint32_t value) {
  // Only the low 16 bits are kept, so 0x10001 becomes 1.
  collisionPriority = uint16_t(value);
  return 0;
}

int ObPosition::AddContactFlags(uint32_t bits) {
  flags |= bits & OB_FLAG_CONTACT_REPORTS;
  return 0;
}

int ObPosition::ClearContactFlags(uint32_t bits) {
  flags &= ~(bits & OB_FLAG_CONTACT_REPORTS);
  return 0;
}

// A sphere is scaled by the largest scale component, as the collision tests
// scale it; a box's corners component-wise.
int ObPosition::GetCollisionGeometry(MpShape* holder) {
  ClCollisionShape* shape = collisionShape;
  if (!shape) return OB_RESULT_NO_SHAPE;
  if (shape->kind == CL_SHAPE_SPHERE) {
    // A sphere has one radius and cannot stretch by axis: with scale {1, 2, 3} a radius of 2
    // becomes 6, and the centre is multiplied by 3 as well.
    float factor = MpLargestComponent(&scale);
    MpSphere sphere;
    MpVector3D centre = shape->centre * factor;
    sphere.Set(&centre, shape->radius * factor);
    return holder->MakeSphere(&sphere) < 0 ? -4 : 0;
  }
  if (shape->kind == CL_SHAPE_BOX || shape->kind == CL_SHAPE_ORIENTED_BOX) {
    MpVector3D min = shape->minimum, max = shape->maximum;
    // With scale {1, 2, 3} a corner {1, 1, 1} becomes {1, 2, 3}. The geometry stays in the
    // object's own space; its placement is not applied.
    min.ScaleBy(scale);
    max.ScaleBy(scale);
    MpBox box;
    box.Set(min.x, min.y, min.z, max.x, max.y, max.z);
    return holder->MakeBox(&box) < 0 ? -4 : 0;
  }
  return OB_RESULT_NO_SHAPE;
}

// The colour of the grid-map cell under the point, as four floats 0 to 1.
int ObPosition::GetSurfaceColorAt(const MpVector3D* point, float colour[4]) {
  ClGridMap* map = collisionShape ? ClCollisionShapeGetGridMap(collisionShape) : nullptr;
  // A missing shape and a shape without a grid map give the same result.
  if (!map) return OB_RESULT_NO_SHAPE;
  ClGridMapWordToColor(ClGridMapGetWordAt(map, point), colour);
  return 0;
}

int ObPosition::SetSurfaceColorAt(const MpVector3D* point, const float colour[4]) {
  ClGridMap* map = collisionShape ? ClCollisionShapeGetGridMap(collisionShape) : nullptr;
  if (!map) return OB_RESULT_NO_SHAPE;
  return ClGridMapSetColorAt(map, point, colour) < 0 ? OB_RESULT_NO_SHAPE : 0;
}

int ObPosition::GetSurfaceColorBytesAt(const MpVector3D* point, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
  float colour[4];
  int result = GetSurfaceColorAt(point, colour);
  if (result < 0) return result;
  uint8_t* bytes[4] = {r, g, b, a};
  // Truncates, so 0.5 becomes 127. All four pointers are written and must not be null.
  for (int i = 0; i < 4; ++i) *bytes[i] = uint8_t(colour[i] * 255.0f);
  return result;
}

int ObPosition::ResetCollisionResults() {
  // Carries the last round's outcome over before the results are cleared; in the other order it
  // would always read as not colliding.
  setFlag(&flags, OB_FLAG_WAS_COLLIDING, (flags & OB_FLAG_COLLISION_RESULTS) != 0);
  flags &= ~OB_FLAG_COLLISION_RESULTS;
  lastCollision = nullptr;
  return 0;
}

int ObPosition::Unregister() {
  int result = g_ClCollCache.Remove(this);
  MpMatrix43Identity(&collisionStart);
  return result;
}

// Registration follows the switches: an object with any of them, outside
// the world's sectors, is in the cache; any other is not.
int ObPosition::UpdateCollision() {
  // Objects in a sector stay out of the cache even with switches set.
  if (IsInSector() || !(flags & OB_FLAG_COLLISION_SWITCHES)) {
    if (g_ClCollCache.Holds(this)) return Unregister();
    collisionIndex = -1;  // an index the emptied cache left behind
    return 0;
  }
  int result = g_ClCollCache.Add(this);
  // previous is rewritten only at the end of Update, so here it still holds the place where the
  // last update ended, the start of this sweep.
  collisionStart = previous;
  if ((ClCollisionManager::GetWorldTestMode() & 0x10000) &&
      (flags & (OB_FLAG_SECTOR_COLLISION | OB_FLAG_WORLD_SHAPE_COLLISION)))
    result = ClCollisionManager::TestObjectAgainstWorld(this);
  // An object that the cache did not take skips the test against objects.
  if ((ClCollisionManager::GetObjectTestMode() & 0x10000) && (flags & OB_FLAG_OBJECT_COLLISION) &&
      g_ClCollCache.Holds(this))
    return ClCollisionManager::TestObjectAgainstObjects(this);
  return result;
}

// Movement and update ----------------------------------------------------------------

// A relative object moves with its parent, or with the bone it follows.
bool ObPosition::ParentMoved() {
  if (!IsRelative() || !ObIsPositioned(parent)) return false;
  ObPosition* p = static_cast<ObPosition*>(parent);
  // HasMoved asks the parent in turn, so movement anywhere up a relative chain reaches the object.
  // The bone flag covers a bone that moves while its owner stands still.
  return p->HasMoved() || (boneIndex != -1 && (p->flags & OB_FLAG_BONE_MOVED));
}

bool ObPosition::HasMoved() { return (flags & OB_FLAG_MOVED) || ParentMoved(); }
bool ObPosition::HasMovedOrNew() { return (flags & (OB_FLAG_MOVED | OB_FLAG_NEW)) || ParentMoved(); }

int ObPosition::Update(uint32_t argument) {
  // NaN is unequal even to itself, so one left in the matrix would make the comparison below
  // report movement at every update.
  stored.ClearNaN();
  int result = ObBase::Update(argument);
  if (result >= 0) {
    if (uiInterface) {
      // The interface's placing replaces the module and collision steps entirely.
      result = uiInterface->PlaceItemObject(this);
    } else {
      result = UpdateModule();
      // Comes before UpdateCollision, whose tests would otherwise have their fresh results wiped.
      // Each step runs only if the one before succeeded.
      if (result >= 0) result = ResetCollisionResults();
      if (result >= 0) result = UpdateCollision();
    }
  }

  // Moved: any of the twelve floats differs from the end of the last update.
  MpMatrix43* world = GetWorldMatrixPtr();
  // Checked even after a failed step. With no world matrix the object counts as unmoved.
  if (world && *world != previous) {
    flags |= OB_FLAG_MOVED;
    // An object that leaves its place in a sector becomes an ordinary
    // child of the world, updated every frame.
    if ((flags & OB_FLAG_IN_SECTOR) && parent && parent->GetClass() == OB_WORLD) {
      ObWorld* worldObject = static_cast<ObWorld*>(parent);
      // The object leaves the sector before it joins the world's children, and from here on the
      // result is that of AddChild.
      worldObject->RemoveFromSector(this);
      sectorIndex = -1;
      result = worldObject->AddChild(this);
    }
  } else {
    flags &= ~uint32_t(OB_FLAG_MOVED);
  }
  // New lasts until the first Update has run, so a subclass that cares must ask before calling
  // this one, as ObLight does.
  flags &= ~uint32_t(OB_FLAG_NEW);
  // On failure previous keeps its old value, so the same movement is noticed again at the next
  // update.
  if (result < 0) return result;
  return GetWorldMatrix(&previous);
}
