// The world-object classes that the object factory makes from object
// records and that the world objects subsystem does not have yet. These
// stand in until it has them: each is a positioned object with its class
// id, and the few operations the resource manager and the positioned
// objects call of it.
#pragma once
#include "ObEmitter.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObPosition.h"
#include "ObSpline.h"
#include "ObWorld.h"

#define OB_STAND_IN_CLASS(Name, Parent, classId)                                                                 \
  class Name : public Parent {                                                                                 \
  public:                                                                                                      \
    Name(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held) \
        : Parent(typeId, record, creation, parts, held) {}                                                     \
    uint16_t GetClass() override { return classId; }                                                           \
  };

OB_STAND_IN_CLASS(ObAnim, ObDraw, OB_ANIM)
OB_STAND_IN_CLASS(ObLight, ObPosition, OB_LIGHT)
OB_STAND_IN_CLASS(ObSphere, ObDraw, OB_SPHERE)

#undef OB_STAND_IN_CLASS
