// ObSphere: a drawn object without a model, a sphere of a given radius at
// the object's place, drawn as a wire in a material of its own and, unless
// its object record brings a collision shape, carrying a sphere shape of the
// same radius.
#pragma once
#include "ObDraw.h"

#include <cstdint>

// A material id of -1, or one that names no material.
enum : int { OB_RESULT_NO_MATERIAL = -3008 };

class ObSphere : public ObDraw {
public:
  // creation: 92 bytes, the drawn object's 84, then the radius (84, f32)
  // and a material id (88, i32; -1 none, the low 16 bits are used).
  ObSphere(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObSphere() override;

  uint16_t GetClass() override;
  int Render(ObCamera* camera) override;
  int RenderShadowMap(ObCamera* camera) override;

  virtual float GetRadius();
  virtual int SetRadius(float radius);
  virtual int SetMaterialColor(const float colour[4]);
  virtual int SetMaterialTexture(int32_t texture);
  virtual int SetMaterial(int32_t id);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  float radius;
  R0MaterialHandle* material;
  uint8_t materialById;  // the material is a shared one taken by id
  uint8_t recordShape;   // the collision shape came with the object record

private:
  int MakeOwnMaterial();
  int UpdateShape();
};
