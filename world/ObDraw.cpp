// Drawn objects: construction around the draw object of the record's
// second part, the flags and channels, culling per camera, drawing for a
// camera and into the shadow map, and the forwarding of materials,
// textures, vertices and levels of detail to the draw object.
#include "ObDraw.h"

#include "GrGraphicsManager.h"
#include "MpAabb.h"
#include "MpFrustum.h"
#include "ObCamera.h"
#include "ObWorld.h"
#include "PR_HardwareLight.h"
#include "R0Debug.h"
#include "R0GrCharacter.h"
#include "R0GrObjectGeometry.h"
#include "R0ShadowMap.h"
#include "RsObjectRecords.h"
#include "RsResourceManager.h"
#include "EvEventManager.h"

#include <cstring>

// Builds a drawn object around the draw object made from its record and carries it through each
// frame. Update clears the channels seen last frame and queues the object. Render then builds the
// drawing matrix, tests the object against the camera and draws it, and the test records the
// accepted channels in visibleChannels for later queries. The setters mostly change flag bits here
// or pass the call to the draw object, and many answer OB_RESULT_NO_DRAW_OBJECT when there is
// none. Bone attachment ties a child's stored matrix to a bone, and bone modules adjust poses
// through a callback.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

// One hook serves all drawn objects: a second call replaces the first, and null switches it off.
int ObDraw::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

// Works like SetCreateHook, but the destructor calls this hook before it releases anything, so the
// hook still finds the draw object and buffers in place.
int ObDraw::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

// Bits of the flag word in the creation data. They differ from the OB_FLAG_ state bits (visible is
// 0x1 here but 0x8 there), so the constructor translates them through the setters and never copies
// the word.
enum : uint16_t {
  kVisible = 0x1,
  kFaceCamera = 0x2,
  kCastShadow = 0x4,
  kReceiveShadow = 0x8,
  kNoCull = 0x10,
  kFaceCameraUpright = 0x800,
};

// The creation data as it lies in memory: flag word at 0, the 74 bytes of the positioned object's
// data from 2 to 75, blend type at 76, channel mask at 80, 84 bytes in all.
struct ObDrawParameters {
  uint16_t flagWord;
  uint8_t position[74];
  int32_t blendType;
  uint32_t channelMask;
};
// The constructor copies raw bytes into this struct, so a changed or padded field would silently
// shift every value after it.
static_assert(sizeof(ObDrawParameters) == 84 && offsetof(ObDrawParameters, blendType) == 76);

// Reads the count with memcpy, so the record needs no particular alignment. A null record counts 0
// handles, which makes the constructor skip the draw object.
static uint16_t RecordHandleCount(const void* record) {
  uint16_t count = 0;
  if (record) memcpy(&count, static_cast<const uint8_t*>(record) + offsetof(RsObjectRecord, handleCount), 2);
  return count;
}

ObDraw::ObDraw(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held), visibleChannels(0), channelMask(0), boundingSphere{},
      drawObject(nullptr), vertexCopy(nullptr), uvCopy(nullptr), vertexCopyCount(0), boneModules(nullptr),
      untested(1), noCull(0), noFog(0), ownBone(-1), boneOffset(nullptr), renderHook(nullptr),
      renderNodes(GrGraphicsManagerGetChannelCapacity()) {
  // Without creation data everything stays zero: not visible, in no channel, and blend type 0,
  // which is still applied below because only 1 leaves the draw object's own.
  ObDrawParameters p = {};
  if (creation) memcpy(&p, creation, sizeof p);
  channelMask = p.channelMask;
  AddKindFlags(OB_KIND_DRAW);
  SetVisibility(p.flagWord & kVisible);
  SetFaceCamera(p.flagWord & kFaceCamera);
  // The order decides when both facing bits are set. With 0x802 the line above sets
  // OB_FLAG_FACE_CAMERA, then this call clears it again and sets OB_FLAG_FACE_CAMERA_UPRIGHT, so
  // upright wins.
  SetFaceCameraUpright(p.flagWord & kFaceCameraUpright);
  SetCastShadow(p.flagWord & kCastShadow);
  SetReceiveShadow(p.flagWord & kReceiveShadow);
  SetNoFog(false);
  // The second part is read only when the record says it has one; parts[1] would otherwise lie
  // past the handles. An object without it still works, but draws nothing.
  if (RecordHandleCount(record) >= 2 && parts && parts[1].data)
    drawObject = R0GrObjectCreateFromResource(parts[1].data, parts[0].data);
  if (drawObject) {
    if (p.blendType != 1) SetMaterialMode(uint32_t(p.blendType));
    SetNoCull(p.flagWord & kNoCull);
  }
  SetFacingMode(0);
  // Runs last so that the hook sees a finished ObDraw. The constructor of a derived class has not
  // run its body yet at this point.
  if (s_createHook) s_createHook(this);
}

ObDraw::~ObDraw() {
  if (s_destroyHook) s_destroyHook(this);
  if (WasUpdatedThisFrame()) R0DebugPrintf("WARNING: ===== Draw object deleted after being processed!!! =====\n");
  // Queued this frame, it would be drawn after it is gone.
  GrGraphicsManagerUnqueueDrawObject(this);
  delete[] vertexCopy;
  delete[] uvCopy;
  // Goes before boneModules, because the draw object's bone callback looks its module up in that
  // array. Only the array is freed: the modules and the render hook belong to whoever set them.
  if (drawObject) R0GrObjectDestroy(drawObject);
  delete[] boneModules;
  delete boneOffset;
}

int ObDraw::Delete() {
  // Hidden first, so that QueueForRender turns the object away if it is updated again before it is
  // gone.
  SetVisibility(false);
  return ObPosition::Delete();
}

uint16_t ObDraw::GetClass() { return OB_DRAW; }

int ObDraw::RemoveChild(ObBase* child) {
  if (!child) return -3;
  if (ObIsDrawn(child)) {
    ObDraw* drawn = static_cast<ObDraw*>(child);
    // Undoes what AttachToBoneWithMatrix set up. With ownBone at -1, UpdateBoneAttachment leaves
    // the stored matrix alone, and a later attachment does not inherit the old offset.
    drawn->ownBone = -1;
    delete drawn->boneOffset;
    drawn->boneOffset = nullptr;
  }
  return ObPosition::RemoveChild(child);
}

int ObDraw::Update(uint32_t argument) {
  int result = ObPosition::Update(argument);
  if (result < 0) return result;
  // Must be cleared before the cameras draw: TestChannel accepts an object at once when the
  // camera's bits are already set, so old bits would let it skip this frame's culling.
  visibleChannels = 0;
  return QueueForRender();
}

// Flags and channels -----------------------------------------------------------------

void ObDraw::SetFlag(uint32_t bit, bool value) { flags = value ? flags | bit : flags & ~bit; }

// Holds from the first accepted test after an Update until the next Update clears the bits.
bool ObDraw::IsInView() { return visibleChannels != 0; }
bool ObDraw::GetVisibility() { return flags & OB_FLAG_VISIBLE; }
int ObDraw::SetVisibility(bool value) { return SetFlag(OB_FLAG_VISIBLE, value), 0; }
// The channel number wraps at 32, which keeps the shift defined: 33 tests bit 1. SetChannel wraps
// the same way.
bool ObDraw::IsInChannel(uint32_t n) { return (channelMask >> (n % 32)) & 1; }
uint32_t ObDraw::GetChannelMask() { return channelMask; }

int ObDraw::SetChannel(uint32_t n, bool value) {
  const uint32_t bit = 1u << (n % 32);
  channelMask = value ? channelMask | bit : channelMask & ~bit;
  return 0;
}

int ObDraw::SetChannelMask(uint32_t mask) {
  channelMask = mask;
  return 0;
}

bool ObDraw::GetNoFog() { return noFog; }
int ObDraw::SetNoFog(bool value) { return noFog = value, 0; }
bool ObDraw::GetNoCull() { return noCull; }

// The value is kept even when the result is OB_RESULT_NO_DRAW_OBJECT, since TestChannel and
// GetVisibleChannels read it from here and not from the draw object.
int ObDraw::SetNoCull(bool value) {
  noCull = value;
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetNoCull(drawObject, value);
}

bool ObDraw::GetDrawOnTop() { return flags & OB_FLAG_DRAW_ON_TOP; }
int ObDraw::SetDrawOnTop(bool value) { return SetFlag(OB_FLAG_DRAW_ON_TOP, value), 0; }
bool ObDraw::GetFaceCamera() { return flags & OB_FLAG_FACE_CAMERA; }

// The two facings exclude each other.
int ObDraw::SetFaceCamera(bool value) {
  if (value) SetFaceCameraUpright(false);
  return SetFlag(OB_FLAG_FACE_CAMERA, value), 0;
}

bool ObDraw::GetFaceCameraUpright() { return flags & OB_FLAG_FACE_CAMERA_UPRIGHT; }

int ObDraw::SetFaceCameraUpright(bool value) {
  // Passes false, and a false call does not call back, so the two setters cannot recurse
  // endlessly.
  if (value) SetFaceCamera(false);
  return SetFlag(OB_FLAG_FACE_CAMERA_UPRIGHT, value), 0;
}

bool ObDraw::GetCastShadow() { return flags & OB_FLAG_CAST_SHADOW; }
int ObDraw::SetCastShadow(bool value) { return SetFlag(OB_FLAG_CAST_SHADOW, value), 0; }
bool ObDraw::GetReceiveShadow() { return flags & OB_FLAG_RECEIVE_SHADOW; }
int ObDraw::SetReceiveShadow(bool value) { return SetFlag(OB_FLAG_RECEIVE_SHADOW, value), 0; }

int ObDraw::GetFacingMode() { return drawObject ? R0GrObjectGetFacingMode(drawObject) : 0; }

int ObDraw::SetFacingMode(int mode) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetFacingMode(drawObject, mode);
}

// The hook is not owned: it must outlive the object or be replaced by null before it goes.
int ObDraw::SetRenderHook(ObRenderHook* hook) {
  renderHook = hook;
  return 0;
}

R0GrObject* ObDraw::GetDrawObject() { return drawObject; }

// Culling and drawing ----------------------------------------------------------------

const MpBoundSphere* ObDraw::GetBoundingSphere(const MpMatrix43* matrix) {
  // Starts as a point at the object's position, which is what an object without a draw object is
  // culled by.
  boundingSphere.centre = matrix->translation;
  boundingSphere.radius = 0;
  if (drawObject)
    R0GrObjectGetBoundingSphere(drawObject, matrix, &scale, &boundingSphere.centre, &boundingSphere.radius);
  // Points at the member, so the next call for this object overwrites what the caller holds.
  return &boundingSphere;
}

// A sphere that only touches or crosses the frustum's edge counts as inside. The test overwrites
// boundingSphere.
bool ObDraw::SphereInFrustum(ObCamera* camera, const MpMatrix43* matrix) {
  return MpFrustumTestSphere(camera->GetFrustum(), GetBoundingSphere(matrix)) != MP_FRUSTUM_OUTSIDE;
}

// For an object kept in a world sector: true when its sector can be found,
// with accepted telling whether the camera reached the sector this frame.
bool ObDraw::InSectorSeenBy(ObCamera* camera, bool* accepted) {
  // False means that the sector cannot answer, not that the object is hidden; accepted is then
  // left untouched and TestChannel falls back to the sphere.
  if (!(flags & OB_FLAG_IN_SECTOR) || RsResourceManager::GetWorldObject() == nullptr) return false;
  ObBase* world = RsResourceManager::GetWorldObject();
  // The class code is compared before the cast because the world object is only known as an ObBase
  // here.
  if (world->GetClass() != OB_WORLD) return false;
  ObWorldSector* sector = static_cast<ObWorld*>(world)->FindSector(sectorIndex);
  if (!sector) return false;
  *accepted = sector->SeenIn(EvEventManager::GetMilliseconds()) && (sector->channelBits & camera->channelMask) ==
                                                                        camera->channelMask;
  return true;
}

// Goes from the cheapest answer to the dearest: visibility, channels already accepted this frame,
// no culling, the world sector, and last the bounding sphere. An object not yet tested passes
// once, even when invisible.
bool ObDraw::TestChannel(ObCamera* camera, const MpMatrix43* matrix) {
  if (!GetVisibility() && !untested) return false;
  // All of the camera's channels must be accepted already: with visibleChannels 0x5 a camera of
  // 0x4 passes at once, while one of 0x6 is tested. A mask of 0 is kept out because the comparison
  // would hold for any object.
  if (camera->channelMask && (visibleChannels & camera->channelMask) == camera->channelMask) return true;
  bool accepted = false;
  if (noCull || untested) {
    // Cleared by the first camera that asks, so a second camera in the same frame already culls.
    untested = 0;
    accepted = true;
  } else if (!InSectorSeenBy(camera, &accepted)) {
    accepted = SphereInFrustum(camera, matrix);
  }
  // Spares further draws for the same channels the test, and feeds IsInView and
  // GetVisibleChannels.
  if (accepted) visibleChannels |= camera->channelMask;
  return accepted;
}

// The drawing matrix: the world matrix, turned towards the camera when the
// object faces it.
int ObDraw::DrawMatrix(ObCamera* camera, MpMatrix43* w) {
  int result = GetWorldMatrix(w);
  // The result is passed on unchanged for objects that do not turn, including a failure.
  if (result < 0 || !(flags & (OB_FLAG_FACE_CAMERA | OB_FLAG_FACE_CAMERA_UPRIGHT))) return result;
  MpMatrix43 c;
  result = camera->GetWorldMatrix(&c);
  if (result < 0) return result;
  MpVector3D at;
  // This facing aims from the object at the camera's position, so the direction differs from
  // object to object. The other reverses the camera's own direction, so all such objects stand
  // parallel: a camera looking along (0, 0, 1) gives (0, 0, -1).
  if (flags & OB_FLAG_FACE_CAMERA)
    at = c.translation - w->translation;
  else
    MpVector3DNegate(&c.at, &at);
  // Put back after the axes are rebuilt, so that only the orientation changes.
  const MpVector3D position = w->translation;
  MpMatrix43FromAtUp(w, &at, &c.up);
  w->translation = position;
  return 0;
}

int ObDraw::Render(ObCamera* camera) {
  MpMatrix43 w;
  int result = DrawMatrix(camera, &w);
  if (result < 0) return result;
  // Tested with the matrix it will be drawn with, so the sphere matches the turned pose. A culled
  // object returns 0, just like one drawn successfully.
  if (!TestChannel(camera, &w)) return 0;
  // The fog state reaches the device only when a viewport is made active:
  // switch the device's too, for this draw.
  const bool fogOff = noFog && camera->GetFogOnOff();
  if (fogOff) {
    camera->SetFogOnOff(false);
    PR_SetFogEnable(0);
  }
  result = 0;
  // When Before refuses, After is not called either. The hook runs even without a draw object.
  if (!renderHook || renderHook->Before(this)) {
    if (drawObject) result = R0GrObjectDraw(drawObject, &w, &scale);
    if (renderHook) renderHook->After(this);
  }
  // Fog was on when fogOff was set, so switching it on again restores the state for the next
  // object.
  if (fogOff) {
    camera->SetFogOnOff(true);
    PR_SetFogEnable(1);
  }
  return result;
}

int ObDraw::RenderShadowMap(ObCamera*) {
  // Objects that aim at the camera's position are left out. Those with the upright facing are
  // drawn, but with their plain world matrix, not turned.
  if (!GetVisibility() || (flags & OB_FLAG_FACE_CAMERA) || !drawObject) return 0;
  MpMatrix43* w = GetWorldMatrixPtr();
  if (!w) return 0;
  const MpBoundSphere* sphere = GetBoundingSphere(w);
  const MpVector3D reach = {sphere->radius, sphere->radius, sphere->radius};
  // The box around the sphere; the maximum starts at the centre and gets its reach on the next
  // line. Centre (10, 0, 0) and radius 2 give (8, -2, -2) to (12, 2, 2).
  MpAabb box = {sphere->centre - reach, sphere->centre}, shadow;
  box.maximum += reach;
  R0ShadowMapGetBounds(&shadow.minimum, &shadow.maximum);
  if (MpAabbClassify(&shadow, &box) == -1) return 0;
  return R0GrObjectDraw(drawObject, w, &scale);
}

// Interface objects and invisible ones are not queued, and this counts as success.
int ObDraw::QueueForRender() {
  if (GetUiInterface() || !GetVisibility()) return 0;
  return GrGraphicsManagerAddDrawObject(this);
}

// An untested object reports its whole mask, as its first test will accept it. One in a sector
// reports what the cameras accepted since the last Update; any other is tested afresh against the
// camera of each channel, without changing visibleChannels.
uint32_t ObDraw::GetVisibleChannels() {
  if (untested) return channelMask;
  if (!GetVisibility()) return 0;
  if (flags & OB_FLAG_IN_SECTOR) return visibleChannels & channelMask;
  MpMatrix43* w = GetWorldMatrixPtr();
  uint32_t channels = 0;
  for (uint32_t n = 0; n < GrGraphicsManagerGetChannelCount(); ++n) {
    ObCamera* camera = GrGraphicsManagerGetChannelCamera(n);
    if (camera && (noCull || (w && SphereInFrustum(camera, w)))) channels |= camera->channelMask;
  }
  // Cameras may cover channels the object is not in: a camera of 0x6 that sees an object with mask
  // 0x3 yields 0x2.
  return channels & channelMask;
}

// Materials and textures ----------------------------------------------------------------

uint32_t ObDraw::GetPartMaterialValue(int n) { return drawObject ? R0GrObjectGetBlendType(drawObject, n) : 0; }

int ObDraw::SetPartOwnMaterial(int n, uint32_t type) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetOwnBlendType(drawObject, n, type);
}

int ObDraw::SetOwnMaterials(uint32_t type) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetAllBlendTypes(drawObject, type);
}

int ObDraw::SetPartMaterialValue(int n, uint32_t type) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetSlotBlendType(drawObject, n, type);
}

int ObDraw::SetMaterialMode(uint32_t type) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetBlendType(drawObject, type);
}

int ObDraw::SetPartFlagOwn(int n, uint8_t flag) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  R0GrObjectSetOwnSlotFlag(drawObject, n, flag);
  // The draw object works out its translucency again after a flag change, here and in the three
  // setters below. The comma drops that call's result, so these setters return 0.
  return R0GrObjectUpdateTranslucency(drawObject), 0;
}

int ObDraw::SetAllFlagsOwn(uint8_t flag) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  R0GrObjectSetOwnFlag(drawObject, flag);
  return R0GrObjectUpdateTranslucency(drawObject), 0;
}

int ObDraw::SetPartFlag(int n, uint8_t flag) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  R0GrObjectSetSlotFlag(drawObject, n, flag);
  return R0GrObjectUpdateTranslucency(drawObject), 0;
}

int ObDraw::SetAllFlags(uint8_t flag) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  R0GrObjectSetFlag(drawObject, flag);
  return R0GrObjectUpdateTranslucency(drawObject), 0;
}

int ObDraw::GetTint(float out[4]) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectGetColor(drawObject, out);
}

// A null colour resets the tint to opaque white.
int ObDraw::SetTint(const float colour[4]) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  static const float white[4] = {1, 1, 1, 1};
  return R0GrObjectSetColor(drawObject, colour ? colour : white);
}

int ObDraw::GetMaterialCount() { return drawObject ? int(R0GrObjectGetMaterialCount(drawObject)) : 0; }

int ObDraw::FindMaterialID(const char* name, uint16_t* out) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectFindMaterial(drawObject, name, out);
}

R0MaterialHandle* ObDraw::GetOwnMaterialAt(int n) { return drawObject ? R0GrObjectGetOwnMaterial(drawObject, n) : nullptr; }
R0MaterialHandle* ObDraw::GetMaterialAt(int n) { return drawObject ? R0GrObjectGetMaterial(drawObject, n) : nullptr; }
R0TextureHandle ObDraw::GetTexture(int n, int) { return drawObject ? R0GrObjectGetTexture(drawObject, n) : 0; }

// The unnamed second number is ignored by all the texture methods. Note that the draw object takes
// the texture before the index.
int ObDraw::SetTexture(int n, int, R0TextureHandle texture) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetOwnTexture(drawObject, texture, n);
}

int ObDraw::SetSharedTexture(int n, int, R0TextureHandle texture) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectSetTexture(drawObject, texture, n);
}

R0TextureHandle ObDraw::GetSharedTexture(int n, int) {
  return drawObject ? R0GrObjectGetSharedTexture(drawObject, n) : 0;
}

int ObDraw::RestoreTexture(int n, int) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectResetTexture(drawObject, n);
}

// Vertices, texture coordinates and levels of detail -----------------------------------

int ObDraw::GetVertexCount() { return drawObject ? R0GrObjectGetVertexCount(drawObject, -1, -1) : 0; }

// Returns a number of vertices, not the vertices. With useCache it is the count kept by
// CopyVertices, whatever selection is asked for; without a draw object it is 0, where GetUVCount
// returns an error.
int ObDraw::GetVertices(int segment, int slot, int mesh, bool useCache) {
  if (!drawObject) return 0;
  if (useCache && vertexCopy) return int(vertexCopyCount);
  return R0GrObjectGetVertexCount(drawObject, segment, slot, mesh);
}

int ObDraw::GetUVCount(int segment, int slot, int mesh) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  return R0GrObjectGetUVCount(drawObject, segment, slot, mesh);
}

// With a null *buffer the caller gets the object's own copy, which stays owned by the object and
// lives until its destructor. Otherwise *count gives the room in the caller's buffer on entry and
// the number copied on return.
int ObDraw::CopyVertices(R0GrVertexData** buffer, uint32_t* count, uint32_t format, int segment, int slot, int mesh,
                         bool useCache) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  // Hands back the earlier copy as it is, edits included. The selection and format are not
  // compared with those it was made with.
  if (useCache && vertexCopy && !*buffer) {
    *buffer = vertexCopy;
    *count = vertexCopyCount;
    return 0;
  }
  const int selection = R0GrObjectGetVertexCount(drawObject, segment, slot, mesh);
  vertexCopyCount = uint32_t(selection > 0 ? selection : 0);
  if (!*buffer) {
    if (!vertexCopy) {
      // Sized by the count for segment and slot -1 rather than by this selection, because the
      // buffer is made once and reused for later selections.
      const int whole = R0GrObjectGetVertexCount(drawObject, -1, -1);
      vertexCopy = new R0GrVertexData[size_t(whole > 0 ? whole : 1)];
      if (!vertexCopy) return *count = 0, -4;
    }
    *buffer = vertexCopy;
    *count = vertexCopyCount;
  }
  // Only a caller's buffer can be too small: room for 100 with 120 selected sets *count to 0,
  // returns -6 and copies nothing.
  if (*count < vertexCopyCount) return *count = 0, -6;
  R0GrObjectGetVertices(drawObject, *buffer, format, segment, slot, mesh);
  *count = vertexCopyCount;
  return 0;
}

// Follows CopyVertices but has no cached path, so the coordinates are always read again. Counts
// are in pairs.
int ObDraw::CopyUVs(float** buffer, uint32_t* count, int segment, int slot, int mesh) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  const int selection = R0GrObjectGetUVCount(drawObject, segment, slot, mesh);
  const uint32_t pairs = uint32_t(selection > 0 ? selection : 0);
  if (!*buffer) {
    if (!uvCopy) {
      const int whole = R0GrObjectGetUVCount(drawObject, -1, -1);
      // Two floats for each pair: 50 pairs take 100 floats.
      uvCopy = new float[size_t(whole > 0 ? whole : 1) * 2];
      if (!uvCopy) return *count = 0, -4;
    }
    *buffer = uvCopy;
    *count = pairs;
  }
  if (*count < pairs) return *count = 0, -6;
  R0GrObjectGetUVs(drawObject, *buffer, segment, slot, mesh);
  *count = pairs;
  return 0;
}

int ObDraw::WriteVertices(const R0GrVertexData* source, uint32_t capacity, uint32_t format, int segment, int slot,
                          int mesh) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  // A null source writes back the object's own copy, so a caller can fetch it with CopyVertices,
  // edit it in place and pass null here. The capacity is then ignored; -3 means no copy was ever
  // made.
  if (!source) {
    if (!vertexCopy) return -3;
    source = vertexCopy;
  } else if (int(capacity) < R0GrObjectGetVertexCount(drawObject, segment, slot, mesh)) {
    return -6;
  }
  return R0GrObjectSetVertexFields(drawObject, source, format, segment, slot, mesh);
}

int ObDraw::WriteUVs(const float* source, uint32_t capacity, int segment, int slot, int mesh) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  // The same round trip as for vertices, with the copy made by CopyUVs.
  if (!source) {
    if (!uvCopy) return -3;
    source = uvCopy;
  } else if (int(capacity) < R0GrObjectGetUVCount(drawObject, segment, slot, mesh)) {
    return -6;
  }
  return R0GrObjectSetUVs(drawObject, source, segment, slot, mesh);
}

int ObDraw::GetMeshIndex() { return drawObject ? R0GrObjectGetLOD(drawObject) : 0; }

int ObDraw::SetMeshIndex(int n) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  // A negative index, or a draw object without levels, changes nothing and still returns 0.
  if (n >= 0 && drawObject->levelCount) R0GrObjectSetLOD(drawObject, n);
  return 0;
}

int ObDraw::ChooseMeshIndex(ObCamera* camera) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  MpMatrix43* w = GetWorldMatrixPtr();
  if (!w) return 0;
  // Without a camera the choice is made for the current viewport.
  return R0GrObjectChooseLOD(drawObject, camera ? camera->viewport : R0GrGetViewport(), w);
}

// Bones ---------------------------------------------------------------------------------

int ObDraw::FindBoneID(const char* name, int32_t* out) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  char text[256] = {};
  // At most 255 characters are copied into the zeroed buffer, so it stays terminated; longer names
  // are cut. A null name is looked up as an empty one.
  strncpy(text, name ? name : "", sizeof text - 1);
  const int bone = R0GrObjectFindBoneID(drawObject, text);
  if (bone < 0) return -6;
  *out = bone;
  return 0;
}

// Compares exactly, since it also decides whether the cheaper rigid inverse may be used: even a
// scale of 1.0001 must take the general path.
static bool HasUnitScale(const MpVector3D& s) { return s.x == 1 && s.y == 1 && s.z == 1; }

int ObDraw::GetBoneLocalPosition(int32_t bone, MpVector3D* out) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  if (bone < 0 || bone >= R0GrObjectGetBoneCount(drawObject)) return -6;
  MpMatrix43 m;
  if (R0GrObjectGetBoneMatrix(drawObject, bone, &m) != 0) return -6;
  *out = m.translation;
  // The bone matrix comes without the object's scale: a bone at (1, 0, 3) in an object scaled by 2
  // is reported at (2, 0, 6).
  if (!HasUnitScale(scale)) out->x *= scale.x, out->y *= scale.y, out->z *= scale.z;
  return 0;
}

int ObDraw::GetBoneWorldPosition(int32_t bone, MpVector3D* out) {
  int result = GetBoneLocalPosition(bone, out);
  if (result < 0) return result;
  MpMatrix43 w;
  result = GetWorldMatrix(&w);
  if (result < 0) return result;
  // Copied because out is both the source and the target of the transform.
  MpVector3D local = *out;
  return MpMatrix43TransformPoint(&w, &local, out);
}

// The matrix that takes the model's space to the world: the scale first
// when the object has one.
static int ModelToWorld(ObDraw* object, MpMatrix43* out) {
  MpMatrix43 w;
  const int result = object->GetWorldMatrix(&w);
  if (result < 0) return result;
  if (HasUnitScale(object->scale)) {
    *out = w;
    return 0;
  }
  MpMatrix43 s;
  MpMatrix43Scaling(&s, &object->scale);
  // The left matrix applies first. With scale 2 and the object moved to (10, 0, 0), the point (1,
  // 0, 0) goes to (2, 0, 0) and then (12, 0, 0); the other order would scale the position too and
  // give (22, 0, 0).
  return MpMatrix43Multiply(&s, &w, out);
}

// Without bones (or without a draw object) a bone sits at the object.
int ObDraw::GetBoneWorldMatrix(int32_t bone, MpMatrix43* out) {
  MpMatrix43 b;
  if (!drawObject || bone < 0 || bone >= R0GrObjectGetBoneCount(drawObject) ||
      R0GrObjectGetBoneMatrix(drawObject, bone, &b) != 0) {
    // A bad bone index is therefore no error here, unlike in GetBoneLocalPosition. This matrix
    // does not carry the object's scale, while the one made below does.
    return GetWorldMatrix(out);
  }
  MpMatrix43 w;
  const int result = ModelToWorld(this, &w);
  if (result < 0) return result;
  return MpMatrix43Multiply(&b, &w, out);
}

// Called by the draw object while it poses a bone with the bone's model
// matrix B: the module sees the bone in world space, Q = B x W (W with the
// object's scale, as the bone is drawn and as GetBoneWorldMatrix gives it),
// and what it makes of Q goes back into model space as Q x inverse(W).
static int AdjustBone(int, float matrix[4][3], uint32_t bone, uint32_t user) {
  ObDraw* object = reinterpret_cast<ObDraw*>(uintptr_t(user));
  ObBoneModule* boneModule = object->boneModules ? object->boneModules[bone] : nullptr;
  MpMatrix43 w;
  // Returning 0 leaves the pose as the draw object computed it.
  if (!boneModule || ModelToWorld(object, &w) < 0) return 0;
  MpMatrix43 b, q;
  memcpy(&b, matrix, sizeof b);
  MpMatrix43Multiply(&b, &w, &q);
  const int result = boneModule->Adjust(object, int(bone), &q);
  // The module's changes to q are dropped when it returns 0, so it must return non-zero to have
  // them used.
  if (result == 0) return 0;
  MpMatrix43 inverse;
  // The rigid inverse holds only for rotation and translation; a scaled matrix needs the general
  // one.
  if (HasUnitScale(object->scale)) MpMatrix43InvertRigid(&w, &inverse);
  else MpMatrix43Invert(&w, &inverse);
  MpMatrix43Multiply(&q, &inverse, &b);
  memcpy(matrix, &b, sizeof b);
  return result;
}

int ObDraw::SetBoneCallback(int32_t bone, ObBoneModule* boneModule) {
  if (!drawObject) return OB_RESULT_NO_DRAW_OBJECT;
  const int count = R0GrObjectGetBoneCount(drawObject);
  if (bone < 0 || bone >= count) return -6;
  if (!boneModules) {
    // The parentheses clear the array, so that bones without a module read as null in AdjustBone.
    boneModules = new ObBoneModule*[size_t(count)]();
    if (!boneModules) return -4;
  }
  // A null module takes the callback off this bone; the array stays for the others.
  R0GrObjectSetBoneCallback(drawObject, uint32_t(bone), boneModule ? AdjustBone : nullptr,
                            uint32_t(reinterpret_cast<uintptr_t>(this)));
  boneModules[bone] = boneModule;
  return 0;
}

int ObDraw::AttachToBoneWithMatrix(ObBase* child, int32_t bone, int32_t childBone, const MpMatrix43* matrix) {
  int result = AttachChildToBone(child, uint32_t(bone));
  // For a child that is not drawn, childBone and the matrix have no meaning and are ignored.
  if (result < 0 || !ObIsDrawn(child)) return result;
  ObDraw* drawn = static_cast<ObDraw*>(child);
  drawn->ownBone = childBone;
  // A null matrix does not clear an offset the child still has; RemoveChild does that.
  if (matrix) {
    delete drawn->boneOffset;
    drawn->boneOffset = new MpMatrix43(*matrix);
    if (!drawn->boneOffset) return -4;
  }
  // Comes last because it needs the bone index, the own bone and the offset set above.
  return drawn->UpdateBoneAttachment();
}

int ObDraw::AttachDrawToBone(ObBase* child, int32_t bone, int32_t childBone) {
  return AttachToBoneWithMatrix(child, bone, childBone, nullptr);
}

int ObDraw::AttachChildAtBone(ObBase* child, const MpVector3D* offset, int32_t bone) {
  int result = AddChild(child);
  // A child without a position is simply added, and the bone and offset are ignored.
  if (result < 0 || !ObIsPositioned(child)) return result;
  ObPosition* placed = static_cast<ObPosition*>(child);
  placed->boneIndex = bone;
  placed->SetRelativeFlag(OB_FLAG_RELATIVE);
  // Set after the child is tied to the bone and marked relative, since the offset is given in the
  // parent's space.
  return placed->SetPosition(offset, OB_SPACE_PARENT);
}

int ObDraw::AttachChildToBone(ObBase* child, uint32_t bone) {
  const MpVector3D zero = {0, 0, 0};
  return AttachChildAtBone(child, &zero, int32_t(bone));
}

// The own bone lands on the parent's bone: the stored matrix becomes the
// rigid inverse of the own bone's posed matrix (after the offset).
int ObDraw::UpdateBoneAttachment() {
  // Nothing to align unless the child names a bone of its own and is tied to a bone of the parent;
  // the position set by AttachChildAtBone then stands.
  if (ownBone == -1 || boneIndex == -1 || !drawObject) return 0;
  MpMatrix43 m;
  if (R0GrObjectGetBoneMatrix(drawObject, ownBone, &m) != 0) return 0;
  if (boneOffset) {
    MpMatrix43 offsetThen;
    MpMatrix43Multiply(boneOffset, &m, &offsetThen);
    m = offsetThen;
  }
  // An unrotated own bone at (0, 2, 0) gives a stored translation of (0, -2, 0): the child moves
  // down by 2 and its bone meets the parent's. The pose is read now, so a later change to it
  // counts only when this runs again.
  return MpMatrix43InvertRigid(&m, &stored);
}
