// ObDraw: a positioned object that owns a draw object of the graphics
// services. It says in which render channels it may appear, is culled per
// camera, queues itself with the graphics manager each frame, turns towards
// the camera when asked, draws itself for a camera (optionally without
// fog, around a render hook) and gives access to its bones, materials,
// textures, vertices and faces. Children can follow its bones.
#pragma once
#include "GrDrawList.h"
#include "MpBoundSphere.h"
#include "ObPosition.h"
#include "R0MaterialHandle.h"
#include "R0Texture.h"

#include <cstdint>

struct R0GrObject;
struct R0GrVertexData;
class ObCamera;
class ObDraw;

// Kind bit of drawn objects.
enum : uint32_t { OB_KIND_DRAW = 0x20 };

// State flags owned by drawn objects.
enum : uint32_t {
  OB_FLAG_VISIBLE = 0x8,
  OB_FLAG_FACE_CAMERA = 0x10,
  OB_FLAG_CAST_SHADOW = 0x20,
  OB_FLAG_RECEIVE_SHADOW = 0x40,
  OB_FLAG_FACE_CAMERA_UPRIGHT = 0x100,
  OB_FLAG_DRAW_ON_TOP = 0x10000000,
};

enum : int { OB_RESULT_NO_DRAW_OBJECT = -1300 };

// Adjusts a bone's world matrix while the draw object poses it; non-zero
// when it changed the matrix.
class ObBoneModule {
public:
  virtual ~ObBoneModule() = default;
  virtual int Adjust(ObDraw* object, int bone, MpMatrix43* matrix) = 0;
};

// Called around a drawn object's draw: a false Before skips the draw.
class ObRenderHook {
public:
  virtual ~ObRenderHook() = default;
  virtual bool Before(ObDraw* object) = 0;
  virtual void After(ObDraw* object) = 0;
};

class ObDraw : public ObPosition {
public:
  // creation: 84 bytes, the positioned object's 76 (flag word 0x1 visible,
  // 0x2 face the camera, 0x4 casts shadow, 0x8 receives shadow, 0x10 no
  // cull, 0x800 face the camera upright), the blend type for every slot (76;
  // 1 keeps the draw object's own) and the channel mask (80). The draw
  // object comes from the record's second part.
  ObDraw(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObDraw() override;

  int Delete() override;
  uint16_t GetClass() override;
  int RemoveChild(ObBase* child) override;
  int Update(uint32_t argument) override;

  virtual bool IsInView();
  virtual bool GetVisibility();
  virtual int SetVisibility(bool on);
  virtual bool IsInChannel(uint32_t n);
  virtual uint32_t GetChannelMask();
  virtual int SetChannel(uint32_t n, bool on);
  virtual int SetChannelMask(uint32_t mask);
  virtual bool GetNoFog();
  virtual int SetNoFog(bool on);
  virtual bool GetNoCull();
  virtual int SetNoCull(bool on);
  virtual bool GetDrawOnTop();
  virtual int SetDrawOnTop(bool on);
  virtual bool GetFaceCamera();
  virtual int SetFaceCamera(bool on);
  virtual bool GetFaceCameraUpright();
  virtual int SetFaceCameraUpright(bool on);
  virtual bool GetCastShadow();
  virtual int SetCastShadow(bool on);
  virtual bool GetReceiveShadow();
  virtual int SetReceiveShadow(bool on);
  virtual int GetFacingMode();
  virtual int SetFacingMode(int mode);
  virtual uint32_t GetPartMaterialValue(int n);
  virtual int SetPartOwnMaterial(int n, uint32_t type);
  virtual int SetOwnMaterials(uint32_t type);
  virtual int SetPartMaterialValue(int n, uint32_t type);
  virtual int SetMaterialMode(uint32_t type);
  virtual int SetPartFlagOwn(int n, uint8_t flag);
  virtual int SetAllFlagsOwn(uint8_t flag);
  virtual int SetPartFlag(int n, uint8_t flag);
  virtual int SetAllFlags(uint8_t flag);
  virtual int SetRenderHook(ObRenderHook* hook);
  virtual int GetTint(float out[4]);
  virtual int SetTint(const float colour[4]);
  virtual int FindBoneID(const char* name, int32_t* out);
  virtual int GetBoneLocalPosition(int32_t bone, MpVector3D* out);
  virtual int GetBoneWorldPosition(int32_t bone, MpVector3D* out);
  virtual int GetBoneWorldMatrix(int32_t bone, MpMatrix43* out);
  virtual int SetBoneCallback(int32_t bone, ObBoneModule* module);
  virtual int GetVertexCount();
  virtual int GetVertices(int segment, int slot, int mesh, bool useCache);
  virtual int GetUVCount(int segment, int slot, int mesh);
  virtual int CopyVertices(R0GrVertexData** buffer, uint32_t* count, uint32_t format, int segment, int slot, int mesh,
                           bool useCache);
  virtual int CopyUVs(float** buffer, uint32_t* count, int segment, int slot, int mesh);
  virtual int WriteVertices(const R0GrVertexData* source, uint32_t capacity, uint32_t format, int segment, int slot,
                            int mesh);
  virtual int WriteUVs(const float* source, uint32_t capacity, int segment, int slot, int mesh);
  virtual int GetMeshIndex();
  virtual int SetMeshIndex(int n);
  virtual int ChooseMeshIndex(ObCamera* camera);
  virtual int GetMaterialCount();
  virtual int FindMaterialID(const char* name, uint16_t* out);
  virtual R0MaterialHandle* GetOwnMaterialAt(int n);
  virtual R0MaterialHandle* GetMaterialAt(int n);
  virtual R0TextureHandle GetTexture(int n, int flag);
  virtual int SetTexture(int n, int flag, R0TextureHandle texture);
  virtual int SetSharedTexture(int n, int flag, R0TextureHandle texture);
  virtual R0TextureHandle GetSharedTexture(int n, int flag);
  virtual int RestoreTexture(int n, int flag);
  virtual int AttachToBoneWithMatrix(ObBase* child, int32_t bone, int32_t ownBone, const MpMatrix43* matrix);
  virtual int AttachDrawToBone(ObBase* child, int32_t bone, int32_t ownBone);
  virtual int AttachChildAtBone(ObBase* child, const MpVector3D* offset, int32_t bone);
  virtual int AttachChildToBone(ObBase* child, uint32_t bone);
  virtual R0GrObject* GetDrawObject();
  virtual int Render(ObCamera* camera);
  virtual int RenderShadowMap(ObCamera* camera);
  virtual int QueueForRender();
  virtual uint32_t GetVisibleChannels();
  virtual bool TestChannel(ObCamera* camera, const MpMatrix43* matrix);
  virtual const MpBoundSphere* GetBoundingSphere(const MpMatrix43* matrix);
  virtual int UpdateBoneAttachment();

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint32_t visibleChannels;  // the channels of the cameras that accepted the object this frame
  uint32_t channelMask;
  MpBoundSphere boundingSphere;  // the last one computed, world space, scaled
  R0GrObject* drawObject;        // owned
  R0GrVertexData* vertexCopy;
  float* uvCopy;
  uint32_t vertexCopyCount;
  ObBoneModule** boneModules;  // one per bone, made by the first SetBoneCallback
  uint8_t untested;            // the first channel test accepts the object unculled
  uint8_t noCull;
  uint8_t noFog;
  int32_t ownBone;
  MpMatrix43* boneOffset;  // owned
  ObRenderHook* renderHook;
  GrRenderNodes renderNodes;  // one per render channel, threaded by the graphics manager's draw lists

private:
  int  DrawMatrix(ObCamera* camera, MpMatrix43* out);
  bool InSectorSeenBy(ObCamera* camera, bool* accepted);
  bool SphereInFrustum(ObCamera* camera, const MpMatrix43* matrix);
  void SetFlag(uint32_t bit, bool on);
};

// True for objects of a drawn class.
inline bool ObIsDrawn(ObBase* object) { return object && (object->GetKindFlags() & OB_KIND_DRAW); }
