// ObPosition: a world object with a place in 3D space. Its stored matrix is
// in world space, or relative to its parent when the relative flag is set
// and the parent is positioned and not the world object; beside it the
// object keeps a scale, the matrix it ended its last update with, an
// optional behaviour module, interface links, and what the collision
// manager reads and writes (switches, results, cache index, start matrix).
#pragma once
#include "MpMatrix43.h"
#include "ObBase.h"

class ClCollisionShape;
class MpShape;
class ObPosition;
struct ObSplinePosition;
class UiInterface;
class UiItem;

// Kind bits (ObBase::GetKindFlags) the positioned classes read.
enum : uint32_t {
  OB_KIND_POSITION = 0x10,
  OB_KIND_SPLINE = 0x80,
};

// State flags owned by positioned objects.
enum : uint32_t {
  OB_FLAG_MOVED = 0x400,
  OB_FLAG_NEW = 0x800,
  OB_FLAG_OBJECT_COLLISION = 0x1000,        // with other registered objects
  OB_FLAG_SECTOR_COLLISION = 0x2000,        // with the objects kept in world sectors
  OB_FLAG_WORLD_SHAPE_COLLISION = 0x4000,   // with the world object's shape
  OB_FLAG_ALWAYS_TEST_COLLISION = 0x8000,
  OB_FLAG_HIT_OBJECT = 0x10000,             // results of this frame's collision pass
  OB_FLAG_HIT_SECTOR_OBJECT = 0x20000,
  OB_FLAG_HIT_WORLD = 0x40000,
  OB_FLAG_WAS_COLLIDING = 0x80000,
  OB_FLAG_BONE_MOVED = 0x100000,            // on a drawn parent whose bones moved
  OB_FLAG_RELATIVE = 0x200000,
  OB_FLAG_SPLINE_LOOP = 0x400000,
  OB_FLAG_CONTACT_REPORTS = 0x0F000000,
};
constexpr uint32_t OB_FLAG_COLLISION_SWITCHES =
    OB_FLAG_OBJECT_COLLISION | OB_FLAG_SECTOR_COLLISION | OB_FLAG_WORLD_SHAPE_COLLISION;
constexpr uint32_t OB_FLAG_COLLISION_RESULTS = OB_FLAG_HIT_OBJECT | OB_FLAG_HIT_SECTOR_OBJECT | OB_FLAG_HIT_WORLD;

// Position spaces of the placement operations; any other gives -2.
enum : int { OB_SPACE_OBJECT = 0, OB_SPACE_PARENT = 1, OB_SPACE_WORLD = 2 };

enum : int {
  OB_RESULT_BAD_SPACE = -2,
  OB_RESULT_NO_SPLINE = -1400,
  OB_RESULT_NO_SHAPE = -1500,
  OB_RESULT_TAKE_MATRIX = 8100,  // a module's answer to a contact: take the corrected matrix
};

// A behaviour module: attached to an object with its module parameter and
// the address of the object's data slot, updated with the object each
// frame, and told of the collision manager's contacts.
class ObModule {
public:
  virtual ~ObModule() = default;
  virtual int Attach(ObPosition* object, uint32_t parameter, void** data) = 0;
  virtual int Detach(ObPosition* object) = 0;
  virtual int Update(ObPosition* object) = 0;
  virtual int ObjectContact(ObPosition* object, int part, ObPosition* other, int otherPart, MpMatrix43* matrix) = 0;
  virtual int WorldContact(ObPosition* object, int part, ObPosition* other, int otherPart, MpMatrix43* matrix) = 0;
  virtual int ContactNotify(void* info) = 0;
};

class ObPosition : public ObBase {
public:
  // creation: 76 bytes, the base's 24, then the orientation quaternion (24),
  // the position (40), the scale (52), the sector index (64) and the module
  // parameter (68).
  ObPosition(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObPosition() override;

  uint16_t GetClass() override;
  int RemoveChild(ObBase* child) override;
  int Update(uint32_t argument) override;

  virtual int GetPosition(MpVector3D* out, int space);
  virtual int GetPositionXYZ(float* x, float* y, float* z, int space);
  virtual MpVector3D GetPositionVector(int space);
  virtual int SetPosition(const MpVector3D* position, int space);
  virtual int SetPositionXYZ(float x, float y, float z, int space);
  virtual int Move(const MpVector3D* offset, int space);
  virtual int MoveXYZ(float x, float y, float z, int space);
  virtual int RotateAroundAxis(const MpVector3D* axis, float angle);  // a world-space axis
  virtual int RotateAroundAxisXYZ(float x, float y, float z, float angle);
  virtual int RotateAroundX(float angle);  // about the object's own axes
  virtual int RotateAroundY(float angle);
  virtual int RotateAroundZ(float angle);
  virtual int RotateAroundXY(float a, float b, const MpVector3D* up);
  virtual int RotateAroundXYZ(float a, float b, float c);
  virtual int ResetOrientation();
  virtual int GetOrientationAt(MpVector3D* out);
  virtual MpVector3D GetOrientationAtVector();
  virtual int GetOrientationUp(MpVector3D* out);
  virtual MpVector3D GetOrientationUpVector();
  virtual int GetOrientationRight(MpVector3D* out);
  virtual MpVector3D GetOrientationRightVector();
  virtual int GetOrientation(MpVector3D* at, MpVector3D* up, MpVector3D* right);
  virtual int SetOrientation(const MpVector3D* at, const MpVector3D* up);
  virtual int GetScale(MpVector3D* out);
  virtual int GetScaleXYZ(float* x, float* y, float* z);
  virtual MpVector3D GetScaleVector();
  virtual int SetScaleUniform(float s);
  virtual int SetScale(const MpVector3D* s);
  virtual int SetScaleXYZ(float x, float y, float z);
  virtual void* GetModuleData();
  virtual ObModule* GetModule();
  virtual int SetModule(ObModule* newModule);
  virtual UiItem* GetUiItem();
  virtual UiInterface* GetUiInterface();
  virtual int SetUiItem(UiItem* item);
  virtual int SetUiInterface(UiInterface* ui);
  // On a spline parent: the place as a fraction (mode 0), a distance (1) or
  // seconds (2); 0 when the parent is no spline. The others give -1400 then.
  virtual float GetPositionOnSpline(int mode);
  virtual int SetPositionOnSpline(float value, int mode);
  virtual int SetSplineLoop(bool on);
  virtual int MoveOnSpline(float value, int mode);
  virtual uint16_t GetCollisionPriority();
  virtual int GetCollisionGeometry(MpShape* holder);
  virtual int GetSurfaceColorAt(const MpVector3D* point, float colour[4]);
  virtual int SetSurfaceColorAt(const MpVector3D* point, const float colour[4]);
  virtual int GetSurfaceColorBytesAt(const MpVector3D* point, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a);
  virtual ClCollisionShape* GetCollisionShape();
  virtual ObPosition* GetLastCollision();
  virtual int SetCollisionShape(ClCollisionShape* shape);
  virtual int SetWorldShapeCollision(bool on);
  virtual int SetSectorObjectCollision(bool on);
  virtual int SetObjectCollision(bool on);
  virtual int SetAlwaysTestCollision(bool on);
  virtual int SetCollisionPriority(uint32_t value);
  virtual int AddContactFlags(uint32_t bits);
  virtual int ClearContactFlags(uint32_t bits);
  virtual int GetWorldInverseMatrix(MpMatrix43* out);
  virtual int GetLocalInverseMatrix(MpMatrix43* out);
  virtual int GetParentInverseMatrix(MpMatrix43* out);
  virtual int GetLocalMatrix(MpMatrix43* out);
  virtual int GetParentMatrix(MpMatrix43* out);
  virtual int GetWorldMatrix(MpMatrix43* out);
  virtual int SetWorldMatrix(const MpMatrix43* matrix);
  // The transforms work in place and leave the argument alone when their
  // matrix cannot be had.
  virtual int WorldToObjectPoint(MpVector3D* v);
  virtual int WorldToObjectVector(MpVector3D* v);
  virtual int ParentToObjectPoint(MpVector3D* v);
  virtual int ParentToObjectVector(MpVector3D* v);
  virtual int WorldToParentPoint(MpVector3D* v);
  virtual int WorldToParentVector(MpVector3D* v);
  virtual int ObjectToParentPoint(MpVector3D* v);
  virtual int ObjectToParentVector(MpVector3D* v);
  virtual int ParentToWorldPoint(MpVector3D* v);
  virtual int ParentToWorldVector(MpVector3D* v);
  virtual int ObjectToWorldPoint(MpVector3D* v);
  virtual int ObjectToWorldVector(MpVector3D* v);
  virtual bool IsRelative();
  virtual int SetRelativeFlag(uint32_t bits);  // the 0x200000 bit of bits
  virtual int ClearRelativeFlag(uint32_t bits);
  // Adds the child, places it at the offset in this object's space and
  // makes it relative; the placement's result.
  virtual int AddChildAt(ObBase* child, const MpVector3D* offset);
  virtual int ResetCollisionResults();
  virtual int UpdateModule();
  virtual int UpdateCollision();

  // The world matrix: the stored matrix itself where that is in world
  // space, else the cache recomputed; null when the parent's matrix fails.
  MpMatrix43* GetWorldMatrixPtr();
  int SetWorldMatrixIfOther(const MpMatrix43* matrix);
  bool HasMoved();
  bool HasMovedOrNew();
  ObPosition* FindUiItemAncestor();

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  MpMatrix43 worldCache;
  MpMatrix43 stored;
  MpMatrix43 previous;  // the world matrix at the end of the last update, or the last placement
  MpVector3D scale;
  int32_t sectorIndex;  // -1 none or to be found
  int32_t boneIndex;    // -1: follows the parent itself
  uint32_t moduleParameter;
  void* moduleData;
  ObModule* module;
  UiItem* uiItem;
  UiInterface* uiInterface;
  ObSplinePosition* splinePosition;  // made on first use
  ClCollisionShape* collisionShape;
  uint16_t collisionPriority;
  int32_t collisionIndex;  // slot in the collision cache, -1 when not registered
  MpMatrix43 collisionStart;  // the start of this frame's swept tests
  ObPosition* lastCollision;

private:
  bool ParentIsPlacing();
  int  SplineParentMatrix(MpMatrix43* out);
  bool ParentMoved();
  int  TransformBy(int (ObPosition::*getter)(MpMatrix43*), MpVector3D* v, bool point);
  int  Unregister();
};

// True for objects of a positioned class.
inline bool ObIsPositioned(ObBase* object) { return object && (object->GetKindFlags() & OB_KIND_POSITION); }
