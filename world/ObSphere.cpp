// Sphere objects: a material of their own or one taken by id, their own
// sphere collision shape, and the wire sphere they are drawn as.
#include "ObSphere.h"

#include "ClCollisionShape.h"
#include "R0Debug.h"
#include "R0GrDebugDraw.h"
#include "R0MaterialTable.h"
#include "RsObjectRecords.h"

#include <cstdio>
#include <cstring>

static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObSphere::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObSphere::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

struct ObSphereParameters {
  uint8_t draw[84];
  float radius;
  int32_t material;
};
static_assert(sizeof(ObSphereParameters) == 92);

static bool RecordHasParts(const void* record) {
  uint16_t count = 0;
  if (record) memcpy(&count, static_cast<const uint8_t*>(record) + offsetof(RsObjectRecord, handleCount), 2);
  return count > 0;
}

// A handle on an existing material row, or null when the id names none.
static R0MaterialHandle* TakeMaterial(int32_t id) {
  const int row = int(uint16_t(id));
  if (!R0MaterialGetRow(row)) return nullptr;
  return R0MaterialHandleCreateFromIndex(row);
}

ObSphere::ObSphere(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                   RsTableEntry** held)
    : ObDraw(typeId, record, creation, parts, held), radius(0), material(nullptr), materialById(0), recordShape(0) {
  ObSphereParameters p = {};
  p.material = -1;
  if (creation) memcpy(&p, creation, sizeof p);
  radius = p.radius;
  if (RecordHasParts(record)) {
    recordShape = 1;
  } else {
    SetCollisionShape(ClCollisionShapeCreate());
    UpdateShape();
  }
  if (p.material != -1) material = TakeMaterial(p.material);
  if (material) materialById = 1;
  else MakeOwnMaterial();
  if (s_createHook) s_createHook(this);
}

ObSphere::~ObSphere() {
  if (s_destroyHook) s_destroyHook(this);
  R0MaterialHandleDestroy(material);  // a handle taken by id leaves its shared row
  material = nullptr;
  if (!recordShape && collisionShape) {
    ClCollisionShapeFree(collisionShape);
    collisionShape = nullptr;
  }
}

uint16_t ObSphere::GetClass() { return OB_SPHERE; }

// A white material named after the object, so every sphere's is its own.
int ObSphere::MakeOwnMaterial() {
  char name[32];
  snprintf(name, sizeof name, "OBSPHERE%x", unsigned(reinterpret_cast<uintptr_t>(this)));
  R0MaterialHandle* own = R0MaterialHandleCreate(name);
  if (!own) return -4;
  R0MaterialHandleDestroy(material);
  material = own;
  materialById = 0;
  return 0;
}

int ObSphere::UpdateShape() {
  if (recordShape || !collisionShape) return 0;
  const MpVector3D centre = {0, 0, 0};
  return ClCollisionShapeSetSphere(collisionShape, &centre, radius, -1);
}

float ObSphere::GetRadius() { return radius; }

int ObSphere::SetRadius(float value) {
  radius = value;
  return UpdateShape();
}

int ObSphere::SetMaterialColor(const float colour[4]) {
  if (materialById || !material) {
    const int result = MakeOwnMaterial();
    if (result < 0) return result;
  }
  R0MaterialHandleSetColor(material, colour);
  return 0;
}

int ObSphere::SetMaterialTexture(int32_t texture) {
  if (texture == -1) return OB_RESULT_NO_MATERIAL;
  if (materialById || !material) {
    const int result = MakeOwnMaterial();
    if (result < 0) return result;
  }
  R0MaterialHandleSetTexture(material, uint16_t(texture));
  return 0;
}

// An id that names no material changes nothing.
int ObSphere::SetMaterial(int32_t id) {
  if (id == -1) return OB_RESULT_NO_MATERIAL;
  R0MaterialHandle* taken = TakeMaterial(id);
  if (!taken) return OB_RESULT_NO_MATERIAL;
  R0MaterialHandleDestroy(material);
  material = taken;
  materialById = 1;
  return 0;
}

// Only the wire sphere, in the material's colour: none of the drawn object's channel test, facing,
// fog or render hook applies.
int ObSphere::Render(ObCamera*) {
  int result = R0GrSetDrawMaterial(material);
  if (result < 0) return result;
  MpVector3D position;
  result = GetPosition(&position, OB_SPACE_WORLD);
  if (result < 0) return result;
  // Lines take the drawing colour as they are queued: the material's, for
  // this sphere only.
  float before[4];
  R0GrGetDrawColor(before);
  R0GrSetDrawColor(material->color);
  result = R0GrDrawSphere(&position, radius, 1);
  R0GrSetDrawColor(before);
  return result;
}

int ObSphere::RenderShadowMap(ObCamera*) {
  R0DebugPrintf("WARNING: ObSphere::RenderShadowMap -- not implemented!!!\n");
  return 0;
}
