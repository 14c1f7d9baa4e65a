// Drawing draw objects: levels of detail chosen by distance, sprites in
// screen space, occlusion by the object's collision shape, and rendering a
// model with the object's own material values written in around it.
#include "ClCollisionManager.h"
#include "ClCollisionPair.h"
#include "PR_Camera.h"
#include "PR_Transform.h"
#include "R0GrCharacter.h"
#include "R0GrObjectInternal.h"
#include "R0GrTextureDraw.h"
#include "R0GrViewport.h"
#include "PR_SegmentBuffer.h"
#include "PR_Hardware.h"

#include <vector>

static bool HasLevels(const R0GrObject* object) {
  return object->levelCount > 0 && object->levelThresholds && (object->levelModels || object->levelCharacters);
}

// Compares squared distances, so the thresholds are squared too, and they must ascend for the
// first match to be the right level. With thresholds 100 and 400, a camera 15 units away gives 225
// and level 1; 25 units gives 625 and level 2, the level count. Without levels or a viewport the
// answer is 0.
int R0GrObjectChooseLOD(const R0GrObject* object, R0GrViewport* viewport, const MpMatrix43* matrix) {
  if (!HasLevels(object) || !viewport) return 0;
  UtVector3D camera;
  R0GrViewportGetPosition(viewport, &camera);
  const UtVector3D d = camera - matrix->translation;
  const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
  for (int i = 0; i < object->levelCount; ++i)
    if (distance < object->levelThresholds[i]) return i;
  return object->levelCount;
}

void R0GrObjectSetLOD(R0GrObject* object, int n) {
  if (n < 0 || !HasLevels(object)) return;
  // The level is kept in a byte, hence the limit of 255.
  object->currentLevel = uint8_t(n > 255 ? 255 : n);
  if (object->levelCharacters) {
    // Level 0 is the main character and level n sits at index n - 1. With two levels, n = 5 is cut
    // to 2 and picks index 1. An empty entry leaves the current character in place.
    R0CHR_Instance* level = n == 0 ? object->mainCharacter : object->levelCharacters[std::min(n, int(object->levelCount)) - 1];
    if (level) object->character = level;
  }
  if (!object->entity) return;
  PR_Object* model = R0GrObjectLevelModel(object, n == 0 ? 0 : n);
  if (model) object->entity->model = model;
}

int R0GrObjectGetLOD(const R0GrObject* object) { return object->currentLevel; }

// ---------------------------------------------------------------------------
// Sprites.

static int DrawSprite(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (object->currentAnimation < 0) return 0;
  uint32_t count;
  const R0GrSpriteFrame* frames = R0GrObjectGetFrameRecords(object, &count);
  if (!frames || count == 0) return 0;
  // A frame stored past the end, or a negative one turned unsigned, shows the last frame.
  const R0GrSpriteFrame& frame = frames[std::min(object->currentFrame, count - 1)];
  float sx = 1.0f, sy = 1.0f;
  const uint32_t tw = R0TextureGetWidth(frame.texture), th = R0TextureGetHeight(frame.texture);
  if (object->sizeToLargest && tw && th) {
    int32_t w, h;
    R0GrObjectGetSpriteSize(object, &w, &h);
    // The division is done in whole numbers: a sprite width of 100 over a texture 48 wide gives a
    // factor of 2. The test above keeps zero sizes out of it.
    sx = float(uint32_t(w) / tw), sy = float(uint32_t(h) / th);
  }
  if (scale) sx *= scale->x, sy *= scale->y;
  // The position is cut to a whole pixel before the hotspot is taken off: x of 100.7 with hotspot
  // 8 and scale 2 gives 100 - 16 = 84.
  const int x = int(float(int(matrix->translation.x)) - frame.hotspotX * sx);
  const int y = int(float(int(matrix->translation.y)) - frame.hotspotY * sy);
  R0GrDrawTextureScaled(frame.texture, x, y, sx, sy, object->tint);
  return 0;
}

// ---------------------------------------------------------------------------
// Models.

static PR_Matrix ToLibrary(const MpMatrix43& m, bool translation) {
  // The library's matrix has a fourth column, left zero but for the last element. Without
  // translation the result turns and scales but does not move.
  PR_Matrix out = {};
  const MpVector3D* rows[4] = {&m.right, &m.up, &m.at, &m.translation};
  for (int r = 0; r < 3; ++r) out.m[r][0] = rows[r]->x, out.m[r][1] = rows[r]->y, out.m[r][2] = rows[r]->z;
  if (translation) out.m[3][0] = m.translation.x, out.m[3][1] = m.translation.y, out.m[3][2] = m.translation.z;
  out.m[3][3] = 1.0f;
  return out;
}

static bool IsListed(int s, const int* segments, int count) {
  // No list means every segment; a list with count 0 means none.
  if (!segments) return true;
  for (int i = 0; i < count; ++i)
    if (segments[i] == s) return true;
  return false;
}

static void TransformSegments(PR_Entity* entity, const MpMatrix43& placement, const int* segments, int count) {
  // The matrix is stored before the hidden test, so a hidden entity still follows its placement.
  entity->worldMatrix = ToLibrary(placement, true);
  entity->flags &= ~PR_ENTITY_CHANGED;
  if (entity->flags & PR_ENTITY_HIDDEN) return;
  const PR_Matrix rotation = ToLibrary(placement, false);
  const PR_Matrix* view = PR_GetViewMatrix();
  PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment* segment = &model->segments[s];
    if ((segment->flags & PR_SEGMENT_HIDDEN) || !IsListed(s, segments, count)) continue;
    if (segment->flags & PR_SEGMENT_SPRITE) PR_TransformSprite(entity, segment, &entity->worldMatrix, &rotation, view);
    else PR_TransformSegment(entity, segment, &entity->worldMatrix, &rotation, view);
  }
}

// Opaque segments first, then the translucent ones.
void R0GrObjectDrawSegments(PR_Entity* entity, const int* segments, int count) {
  // A model without segment buffers draws nothing, since the translucent mark is read from them.
  if (!entity || (entity->flags & PR_ENTITY_HIDDEN) || !entity->model || !entity->model->segmentBuffers) return;
  PR_Object* model = entity->model;
  for (int pass = 0; pass < 2; ++pass)
    for (int s = 0; s < model->segmentCount; ++s)
      if ((model->segmentBuffers[s].translucent != 0) == (pass == 1) && IsListed(s, segments, count))
        PR_RenderSegmentTnL(entity, &model->segments[s]);
}

static R0Material* SlotMaterial(const R0GrObject* object, uint32_t i) {
  return R0MaterialHandleGetMaterial(&object->sharedList->handles[i]);
}

static void SetSlotTypes(const R0GrObject* object, uint32_t type, R0TextureHandle texture, bool setTexture) {
  for (uint32_t i = 0; object->sharedList && i < object->sharedList->count; ++i)
    if (R0Material* m = SlotMaterial(object, i)) {
      m->typeWord = type;
      // The first of the two passes leaves the textures as they are. R0GrObjectRender saves them
      // beforehand and puts them back after the draw.
      if (setTexture) m->stageTexture[0] = int32_t(texture);
    }
}

// Two-pass objects draw once with every slot at blend type 4, then at 8
// with the texture of row 5 of the texture table.
static void DrawModel(R0GrObject* object, PR_Entity* entity, const int* segments, int count) {
  if (!(object->flags & R0GROBJ_TWO_PASS)) return R0GrObjectDrawSegments(entity, segments, count);
  SetSlotTypes(object, 4, 0, false);
  R0GrObjectDrawSegments(entity, segments, count);
  SetSlotTypes(object, 8, 5, true);
  R0GrObjectDrawSegments(entity, segments, count);
}

// A character's visible parts take the placement and the current pose.
static void DrawCharacter(R0GrObject* object, const MpMatrix43& placement) {
  R0CHR_Instance* in = object->character;
  // Hidden parts get the placement too, and before posing, so bone callbacks run by the pose find
  // the new matrices in place.
  for (int j = 0; j < in->type->layerCount; ++j)
    if (in->parts[j]) in->parts[j]->worldMatrix = ToLibrary(placement, true);
  // Marker 1 differs from the 0 of the bone queries, so a pose made for a query does not stand in
  // for the one drawn.
  R0GrObjectApplyAnimation(object, 1);
  for (int j = 0; j < in->type->layerCount; ++j) {
    // A null visibility table means the layers are all visible.
    if (!in->parts[j] || (in->layerVisible && !in->layerVisible[j])) continue;
    TransformSegments(in->parts[j], placement, nullptr, 0);
    DrawModel(object, in->parts[j], nullptr, 0);
  }
}

int R0GrObjectRender(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, const int* segments,
                     int count) {
  if (!object->entity && !object->character) return 0;
  const uint32_t slots = object->sharedList ? object->sharedList->count : 0;
  const bool receivers = R0ShadowMapGetPass() == 2, twoPass = object->flags & R0GROBJ_TWO_PASS;
  // One entry per slot, with 0 for a slot without a material, so that the index matches in the
  // restoring loop.
  std::vector<uint32_t> overlays, textures;
  for (uint32_t i = 0; i < slots; ++i) {
    R0Material* m = SlotMaterial(object, i);
    if (receivers) overlays.push_back(m ? m->overlayKey : 0);
    // Cleared for this pass and given back at the end.
    if (receivers && m) m->overlayKey = 0;
    if (twoPass) textures.push_back(m ? uint32_t(m->stageTexture[0]) : 0);
  }
  // The object's own values are written into the materials for this draw; the shared handles are
  // applied afterwards to put the common values back.
  if (object->privateList)
    for (uint32_t i = 0; i < object->privateList->count; ++i) R0MaterialHandleApply(&object->privateList->handles[i]);
  MpMatrix43 placement = *matrix;
  if (scale && (scale->x != 1.0f || scale->y != 1.0f || scale->z != 1.0f)) {
    MpMatrix43 scaling;
    MpMatrix43Scaling(&scaling, scale);
    // Scaling first leaves the translation of the matrix unscaled.
    MpMatrix43Multiply(&scaling, matrix, &placement);
  }
  PR_ResetBatchColorCounter();
  // The segment list applies to objects with a plain entity; a character draws its visible parts
  // whole.
  if (object->character) {
    DrawCharacter(object, placement);
  } else {
    TransformSegments(object->entity, placement, segments, count);
    DrawModel(object, object->entity, segments, count);
  }
  for (uint32_t i = 0; i < slots; ++i) {
    R0Material* m = SlotMaterial(object, i);
    if (!m) continue;
    if (twoPass) m->stageTexture[0] = int32_t(textures[i]);
    if (object->privateList) R0MaterialHandleApply(&object->sharedList->handles[i]);
    if (receivers) m->overlayKey = overlays[i];
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Drawing with levels and occlusion.

static bool ShapeHides(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, const UtVector3D& from,
                       const UtVector3D& to) {
  // The part test callback is taken out during the ray test and put back afterwards, so a
  // visibility test does not call whatever is registered there. The ray runs from the camera to
  // the viewport's reference point.
  const ClPartTestCallback callback = ClCollisionManager::GetPartTestCallback();
  ClCollisionManager::SetPartTestCallback(nullptr);
  const uint32_t hit = ClCollisionShapeTestRay(object->shape, matrix, scale, &from, &to, nullptr, 0);
  ClCollisionManager::SetPartTestCallback(callback);
  return hit != 0;
}

int R0GrObjectDraw(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (!object) return 0;  // an empty entry
  if (object->frameCount > 0 || object->uvAnimation) return DrawSprite(object, matrix, scale);
  // Shadow pass 1 draws with the last level, whatever the distance, and skips the occlusion test.
  if (R0ShadowMapGetPass() == 1) {
    R0GrObjectSetLOD(object, object->levelCount);
    return R0GrObjectRender(object, matrix, scale, nullptr, 0);
  }
  R0GrViewport* viewport = R0GrGetViewport();
  UtVector3D camera = {0, 0, 0}, reference = {0, 0, 0};
  if (viewport) {
    R0GrViewportGetPosition(viewport, &camera);
    R0GrViewportGetReferencePoint(viewport, &reference);
    // Without a viewport the level from an earlier draw stays in force.
    R0GrObjectSetLOD(object, R0GrObjectChooseLOD(object, viewport, matrix));
  }
  // Occlusion by an AABB tree (mode 1) has no tree to test against: no
  // operation sets one, so such objects draw as mode 0.
  if ((object->flags & R0GROBJ_OCCLUDE_SHAPE) && object->shape && viewport &&
      ShapeHides(object, matrix, scale, camera, reference)) {
    // Blend type 9 lasts for this one draw; afterwards the types are set to 0.
    R0GrObjectSetAllBlendTypes(object, 9);
    R0GrObjectRender(object, matrix, scale, nullptr, 0);
    R0GrObjectSetAllBlendTypes(object, 0);
    return 0;
  }
  return R0GrObjectRender(object, matrix, scale, nullptr, 0);
}
