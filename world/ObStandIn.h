// The world-object classes that the object factory makes from object
// records. These stand in until the world objects subsystem has them: each
// is its base with its class id, and the few operations the resource
// manager calls to attach objects to their parents.
#pragma once
#include "ObBase.h"

#define OB_STAND_IN_CLASS(Name, Parent, classId)                                                                 \
  class Name : public Parent {                                                                                 \
  public:                                                                                                      \
    Name(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held) \
        : Parent(typeId, record, creation, parts, held) {}                                                     \
    uint16_t GetClass() override { return classId; }                                                           \
  };

class ObPosition : public ObBase {
public:
  ObPosition(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
      : ObBase(typeId, record, creation, parts, held) {}
  uint16_t GetClass() override { return OB_POSITION; }
};

class ObDraw : public ObPosition {
public:
  ObDraw(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
      : ObPosition(typeId, record, creation, parts, held) {}
  uint16_t GetClass() override { return OB_DRAW; }
  // Stands in until drawn objects have bones: the child follows the object.
  virtual int AttachChildToBone(ObBase* child, uint32_t bone);
};

class ObSpline : public ObPosition {
public:
  ObSpline(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
      : ObPosition(typeId, record, creation, parts, held) {}
  uint16_t GetClass() override { return OB_SPLINE; }
  // Stands in until splines move their followers: the follower is a child.
  virtual int AddFollower(ObBase* follower, float position);
};

// A group creates its members from the member list its record's second
// resource handle names.
class ObGroup : public ObPosition {
public:
  ObGroup(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  uint16_t GetClass() override { return OB_GROUP; }
};

OB_STAND_IN_CLASS(ObAnim, ObDraw, OB_ANIM)
OB_STAND_IN_CLASS(ObCamera, ObPosition, OB_CAMERA)
OB_STAND_IN_CLASS(ObLight, ObPosition, OB_LIGHT)
OB_STAND_IN_CLASS(ObWorld, ObDraw, OB_WORLD)
OB_STAND_IN_CLASS(ObSphere, ObDraw, OB_SPHERE)
OB_STAND_IN_CLASS(ObEmitter, ObPosition, OB_EMITTER)

#undef OB_STAND_IN_CLASS
