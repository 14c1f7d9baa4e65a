// Creation and lookup helpers for the game and the script natives: thin
// wrappers over the resource manager that check the class of what it made
// or found (a drawn object counts as positioned).
#pragma once
#include <cstdint>

class ObBase;
class ObCamera;
class ObGroup;
class ObLight;
class ObPosition;

// The new object of that type in the caller's level slot, null on failure.
ObBase* ObCreateObject(uint32_t typeId);
// The new object when it is a camera; anything else is deleted: null.
ObCamera* ObCreateCamera(uint32_t typeId);

// The engine's standard objects, each checked like ObCreateCamera (the base
// object is not checked).
ObBase*     ObCreateObjectType40100000();
ObPosition* ObCreatePositionType40200001();
ObCamera*   ObCreateCameraType40500002();
ObLight*    ObCreateLightType40600004();
ObGroup*    ObCreateGroupType40B00006();

// The registered object of that id when it is positioned, else null.
ObPosition* ObGetPositionObject(uint32_t objectId);
