// The world-object classes that the object factory makes from object
// records and that the world objects subsystem does not have yet. These
// stand in until it has them: each is a positioned object with its class
// id, and the few operations the resource manager and the positioned
// objects call of it.
#pragma once
#include "ObEmitter.h"
#include "ObGroup.h"
#include "ObPosition.h"
#include "ObSpline.h"

#define OB_STAND_IN_CLASS(Name, Parent, classId)                                                                 \
  class Name : public Parent {                                                                                 \
  public:                                                                                                      \
    Name(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held) \
        : Parent(typeId, record, creation, parts, held) {}                                                     \
    uint16_t GetClass() override { return classId; }                                                           \
  };

class ObDraw : public ObPosition {
public:
  ObDraw(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
      : ObPosition(typeId, record, creation, parts, held) {}
  uint16_t GetClass() override { return OB_DRAW; }
  // Stands in until drawn objects have bones: the child follows the object.
  virtual int AttachChildToBone(ObBase* child, uint32_t bone);
  // Stands in until drawn objects have bones: every bone sits at the object.
  int GetBoneWorldMatrix(int32_t bone, MpMatrix43* out);
};

class ObWorld : public ObDraw {
public:
  ObWorld(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
      : ObDraw(typeId, record, creation, parts, held) {}
  uint16_t GetClass() override { return OB_WORLD; }
  // Stands in until the world keeps sectors: no sector holds the object.
  int RemoveFromSector(ObPosition* object);
};

OB_STAND_IN_CLASS(ObAnim, ObDraw, OB_ANIM)
OB_STAND_IN_CLASS(ObCamera, ObPosition, OB_CAMERA)
OB_STAND_IN_CLASS(ObLight, ObPosition, OB_LIGHT)
OB_STAND_IN_CLASS(ObSphere, ObDraw, OB_SPHERE)

#undef OB_STAND_IN_CLASS
