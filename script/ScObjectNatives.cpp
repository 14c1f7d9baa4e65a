// World-object natives: each turns the handle back into its object, checks
// the class the operation needs by the type information and passes the
// rest on. A null or foreign handle and a wrong class give -3, except for
// the identity getters, which give their value for no object.
#include "ScGameNativesInternal.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "RsResourceManager.h"
#include "UtString.h"
#include <cmath>

namespace {

// ScObjectArg finds the object and dynamic_cast tests its class. The cast of a null pointer is
// null too, so one null test in the caller covers both a handle without an object and an object of
// the wrong class. Arguments count from 1.
template <typename T> T* objectArg(const cell* params, int n = 1) { return dynamic_cast<T*>(ScObjectArg(ScArg(params, n))); }

// Any non-zero cell counts as on, so 2 and -1 switch on just as 1 does.
bool onArg(const cell* params, int n) { return ScArg(params, n) != 0; }

// Plain function pointers: the lambdas passed here can't capture anything, so they get params and
// fetch their further arguments from it themselves.
typedef int (*VectorIn)(ObPosition* object, const MpVector3D& v, const cell* params);
typedef int (*VectorOut)(ObPosition* object, MpVector3D* v, const cell* params);

// The object and the vector of argument 2, read before the operation.
cell withVector(AMX* amx, const cell* params, VectorIn op) {
  auto* object = objectArg<ObPosition>(params);
  MpVector3D v;
  // Both checks come before the operation, so a bad handle or an unreadable vector leaves the
  // object as it was.
  if (!object || !ScReadVector(amx, ScArg(params, 2), &v))
    return SC_BAD_ARGUMENT;
  return op(object, v, params);
}

// The object and the out vector of argument outArg: the operation starts
// from the cells' contents, so one that leaves its output alone changes
// nothing.
template <typename T> cell intoVector(AMX* amx, const cell* params, int outArg, int (*op)(T*, MpVector3D*, const cell*)) {
  auto* object = objectArg<T>(params);
  cell out = ScArg(params, outArg);
  MpVector3D v;
  // Reading the out vector also proves its address before the operation runs; a bad address
  // returns here with nothing called.
  if (!object || !ScReadVector(amx, out, &v))
    return SC_BAD_ARGUMENT;
  int result = op(object, &v, params);
  // The write doesn't depend on result: when the operation reports an error, the script's cells
  // still receive whatever it left in v.
  ScWriteVector(amx, out, v);
  return result;
}

}  // namespace

// Finding, creating and identifying ------------------------------------------------

SC_NATIVE(n_ObGetObject) {
  (void)amx;
  return ScObjectHandle(RsResourceManager::GetObject((uint32_t)ScArg(params, 1)));
}

SC_NATIVE(n_ObObjectCreate) {
  (void)amx;
  // The script gets a handle and not a pointer, which is the form the other natives here take as
  // their first argument.
  return ScObjectHandle(RsResourceManager::CreateObject((uint32_t)ScArg(params, 1)));
}

SC_NATIVE(n_ObObjectDelete) {
  (void)amx;
  // A handle without an object is passed over, and the result is 0 either way, so a script can't
  // tell from it whether something was deleted.
  if (ObBase* object = ScObjectArg(ScArg(params, 1)))
    object->Delete();
  return 0;
}

SC_NATIVE(n_ObObjectGetClass) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  // No object gives 65535 here, while the type, id and key getters below give -1; scripts have to
  // test for the value that belongs to the getter.
  return object ? object->GetClass() : 65535;
}

SC_NATIVE(n_ObObjectGetType) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  return object ? (cell)object->GetType() : -1;
}

SC_NATIVE(n_ObObjectGetID) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  return object ? object->GetID() : -1;
}

SC_NATIVE(n_ObObjectGetIDKey) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  return object ? (cell)object->GetIDKey() : -1;
}

SC_NATIVE(n_ObObjectGetTypeKey) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  return object ? (cell)object->GetTypeKey() : -1;
}

SC_NATIVE(n_ObObjectGetParent) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  // -3 means that the handle itself reached no object. For an object without a parent the result
  // is what ScObjectHandle makes of the pointer GetParent returns.
  return object ? ScObjectHandle(object->GetParent()) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetUiItem) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  // Unlike the getters above, which accept any ObBase, this one needs an ObPosition, so an object
  // of another class gives -3.
  return object ? ScItemHandle(object->GetUiItem()) : SC_BAD_ARGUMENT;
}

// Placement and orientation ----------------------------------------------------

SC_NATIVE(n_ObObjectSetPosition) {
  // Argument 2 is the address of the vector; argument 3 is passed on unchanged as an integer. What
  // SetPositionXYZ returns becomes the script's result.
  return withVector(amx, params, [](ObPosition* o, const MpVector3D& v, const cell* p) {
    return o->SetPositionXYZ(v.x, v.y, v.z, ScArg(p, 3));
  });
}

SC_NATIVE(n_ObObjectGetPosition) {
  return intoVector<ObPosition>(amx, params, 2,
                                [](ObPosition* o, MpVector3D* v, const cell* p) { return o->GetPosition(v, ScArg(p, 3)); });
}

SC_NATIVE(n_ObObjectMove) {
  return withVector(amx, params,
                    [](ObPosition* o, const MpVector3D& v, const cell* p) { return o->MoveXYZ(v.x, v.y, v.z, ScArg(p, 3)); });
}

SC_NATIVE(n_ObObjectRotateAroundX) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  // The angle arrives as a float's bits in a cell. Read with ScArg, 1.0 would come out as the
  // integer 1065353216.
  return object ? object->RotateAroundX(ScArgFloat(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectRotateAroundY) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  return object ? object->RotateAroundY(ScArgFloat(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectRotateAroundZ) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  return object ? object->RotateAroundZ(ScArgFloat(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectRotateAroundXY) {
  auto* object = objectArg<ObPosition>(params);
  MpVector3D up;
  // The up vector is argument 4, after the two angles, and has to be readable before the object is
  // turned.
  if (!object || !ScReadVector(amx, ScArg(params, 4), &up))
    return SC_BAD_ARGUMENT;
  return object->RotateAroundXY(ScArgFloat(params, 2), ScArgFloat(params, 3), &up);
}

// The one angle turns the object about all three axes.
SC_NATIVE(n_ObObjectRotateAroundXYZ) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  float angle = ScArgFloat(params, 2);
  return object ? object->RotateAroundXYZ(angle, angle, angle) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetOrientationAt) {
  return intoVector<ObPosition>(amx, params, 2,
                                [](ObPosition* o, MpVector3D* v, const cell*) { return o->GetOrientationAt(v); });
}

SC_NATIVE(n_ObObjectGetOrientationUp) {
  // GetOrientationUpVector returns the vector itself and no status, so the lambda supplies 0 for
  // success.
  return intoVector<ObPosition>(amx, params, 2, [](ObPosition* o, MpVector3D* v, const cell*) {
    *v = o->GetOrientationUpVector();
    return 0;
  });
}

SC_NATIVE(n_ObObjectSetOrientation) {
  auto* object = objectArg<ObPosition>(params);
  MpVector3D at, up;
  // Both vectors are read before the call, so a bad second address can't leave the object half
  // turned.
  if (!object || !ScReadVector(amx, ScArg(params, 2), &at) || !ScReadVector(amx, ScArg(params, 3), &up))
    return SC_BAD_ARGUMENT;
  return object->SetOrientation(&at, &up);
}

SC_NATIVE(n_ObObjectGetScale) {
  return intoVector<ObPosition>(amx, params, 2, [](ObPosition* o, MpVector3D* v, const cell*) { return o->GetScale(v); });
}

// Splines ----------------------------------------------------------------------

SC_NATIVE(n_ObObjectGetPositionAt) {
  // Here the handle must be the spline's own. The float place comes in argument 2, which puts the
  // out vector in argument 3.
  return intoVector<ObSpline>(amx, params, 3,
                              [](ObSpline* o, MpVector3D* v, const cell* p) { return o->GetPositionAt(ScArgFloat(p, 2), v); });
}

// Compiled scripts read an integer here: the place truncated toward zero.
SC_NATIVE(n_ObObjectGetPositionOnSpline) {
  (void)amx;
  // The handle is that of the positioned object, not of a spline as in n_ObObjectGetPositionAt.
  auto* object = objectArg<ObPosition>(params);
  if (!object)
    return SC_BAD_ARGUMENT;
  float place = object->GetPositionOnSpline(ScArg(params, 2));
  // The bound is 2^31 - 128, the largest float below 2^31. Converting a float outside the cell's
  // range is undefined in C++, so such places give 0, as does NaN, which fails the comparison.
  // Within range 2.9 gives 2 and -2.9 gives -2.
  return std::fabs(place) < 2147483520.0f ? (cell)place : 0;  // a cell holds no more
}

SC_NATIVE(n_ObObjectSetPositionOnSpline) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  return object ? object->SetPositionOnSpline(ScArgFloat(params, 2), ScArg(params, 3)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectMoveOnSpline) {
  (void)amx;
  auto* object = objectArg<ObPosition>(params);
  return object ? object->MoveOnSpline(ScArgFloat(params, 2), ScArg(params, 3)) : SC_BAD_ARGUMENT;
}

// Children and attachments -------------------------------------------------------

// Bone -1 makes the child follow a spline parent; a bone alone hangs a
// positioned child on a drawn parent's bone; both hang a drawn child by its
// own bone.
SC_NATIVE(n_ObObjectAddChild) {
  (void)amx;
  cell bone = ScArg(params, 4), childBone = ScArg(params, 5);
  // This test comes first, so childBone has no effect when bone is -1. Bones -1 and 2 reach
  // AddFollower with the float of argument 3; 5 and -1 reach AttachChildToBone with 5; 5 and 2
  // reach AttachDrawToBone with both.
  if (bone == -1) {
    auto* parent = objectArg<ObSpline>(params);
    auto* child = objectArg<ObPosition>(params, 2);
    return parent && child ? parent->AddFollower(child, ScArgFloat(params, 3)) : SC_BAD_ARGUMENT;
  }
  auto* parent = objectArg<ObDraw>(params);
  if (childBone == -1) {
    auto* child = objectArg<ObPosition>(params, 2);
    return parent && child ? parent->AttachChildToBone(child, (uint32_t)bone) : SC_BAD_ARGUMENT;
  }
  // The child needs a bone of its own here, so its class is narrowed from ObPosition to ObDraw.
  auto* child = objectArg<ObDraw>(params, 2);
  return parent && child ? parent->AttachDrawToBone(child, bone, childBone) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectRemoveChild) {
  (void)amx;
  // The parent must be an ObDraw, but the child may be any ObBase; RemoveChild gets it without a
  // further class check.
  auto* parent = objectArg<ObDraw>(params);
  ObBase* child = ScObjectArg(ScArg(params, 2));
  return parent && child ? parent->RemoveChild(child) : SC_BAD_ARGUMENT;
}

// Drawing ----------------------------------------------------------------------

SC_NATIVE(n_ObObjectSetVisibility) {
  (void)amx;
  auto* object = objectArg<ObDraw>(params);
  return object ? object->SetVisibility(onArg(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetFaceCamera) {
  (void)amx;
  auto* object = objectArg<ObDraw>(params);
  // Reducing the answer to 1 or 0 keeps it apart from the -3 of a bad handle.
  return object ? (object->GetFaceCamera() ? 1 : 0) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectSetFaceCamera) {
  (void)amx;
  auto* object = objectArg<ObDraw>(params);
  return object ? object->SetFaceCamera(onArg(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetTexture) {
  (void)amx;
  auto* object = objectArg<ObDraw>(params);
  // The mask keeps the low byte of argument 3: 256 becomes 0 and -1 becomes 255.
  // n_ObObjectSetTexture masks the same argument, so equal arguments name the same texture in
  // both.
  return object ? (cell)object->GetTexture(ScArg(params, 2), ScArg(params, 3) & 0xFF) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectSetTexture) {
  (void)amx;
  auto* object = objectArg<ObDraw>(params);
  return object ? object->SetTexture(ScArg(params, 2), ScArg(params, 3) & 0xFF, (R0TextureHandle)ScArg(params, 4))
                : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectFindBoneID) {
  auto* object = objectArg<ObDraw>(params);
  cell* out = ScOutCell(amx, ScArg(params, 3));
  if (!object || !out)
    return SC_BAD_ARGUMENT;
  UtString name;
  ScGetScriptText(amx, ScArg(params, 2), &name);
  // The lookup works on a copy that starts with the script's value, so if FindBoneID doesn't set
  // it, the cell gets its old contents back.
  int32_t bone = *out;
  int result = object->FindBoneID(name.GetCString(), &bone);
  *out = bone;
  return result;
}

SC_NATIVE(n_ObObjectGetBoneWorldPosition) {
  // Argument 2 is the bone's number, so the out vector is argument 3; the object must be an
  // ObDraw.
  return intoVector<ObDraw>(amx, params, 3,
                            [](ObDraw* o, MpVector3D* v, const cell* p) { return o->GetBoneWorldPosition(ScArg(p, 2), v); });
}

// Emitters and cameras -----------------------------------------------------------

SC_NATIVE(n_ObObjectSetEmitterOnOff) {
  (void)amx;
  auto* object = objectArg<ObEmitter>(params);
  return object ? object->SetEmitterOnOff(onArg(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectEmitterIsOn) {
  (void)amx;
  auto* object = objectArg<ObEmitter>(params);
  return object ? (object->EmitterIsOn() ? 1 : 0) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectSetCameraOnOff) {
  (void)amx;
  auto* object = objectArg<ObCamera>(params);
  // The handle must be an ObCamera's; an emitter is switched through n_ObObjectSetEmitterOnOff
  // instead.
  return object ? object->SetCameraOnOff(onArg(params, 2)) : SC_BAD_ARGUMENT;
}
