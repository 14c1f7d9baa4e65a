// Creation and lookup helpers over the resource manager, with the class
// checks their callers would otherwise each repeat.
#include "ObCreate.h"

#include "ObCamera.h"
#include "ObGroup.h"
#include "ObLight.h"
#include "RsResourceManager.h"

// The object made as a T, or null with the object deleted.
template <typename T>
static T* CreateAs(uint32_t typeId) {
  ObBase* object = RsResourceManager::CreateObject(typeId);
  T* typed = dynamic_cast<T*>(object);
  if (object && !typed) object->Delete();
  return typed;
}

ObBase* ObCreateObject(uint32_t typeId) { return RsResourceManager::CreateObject(typeId); }
ObCamera* ObCreateCamera(uint32_t typeId) { return CreateAs<ObCamera>(typeId); }

ObBase* ObCreateObjectType40100000() { return ObCreateObject(0x40100000); }
ObPosition* ObCreatePositionType40200001() { return CreateAs<ObPosition>(0x40200001); }
ObCamera* ObCreateCameraType40500002() { return CreateAs<ObCamera>(0x40500002); }
ObLight* ObCreateLightType40600004() { return CreateAs<ObLight>(0x40600004); }
ObGroup* ObCreateGroupType40B00006() { return CreateAs<ObGroup>(0x40B00006); }

ObPosition* ObGetPositionObject(uint32_t objectId) {
  return dynamic_cast<ObPosition*>(RsResourceManager::GetObject(objectId));
}
