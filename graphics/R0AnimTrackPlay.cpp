// Playing tracks on the material slots of a kind-8 controller's draw object.
#include "R0GrObject.h"
#include "R0AnimTrack.h"
#include "R0GrObjectGeometry.h"
#include "R0Material.h"

// Plays a controller's tracks on its owner's material slots. R0AnimUpdateTrackSet walks the rows,
// and R0AnimUpdateTrack turns a row's material into a slot, then hands over to one of three
// players by track type. Texture and keyed tracks work from the absolute frame, while scroll
// tracks work from the step since the last update. The players change the object only through
// s_ops, a table that can be swapped.
static const R0AnimSlotOps s_drawObjectOps = {R0GrObjectFindMaterialByIndex, R0GrObjectSetOwnTexture,
                                              R0GrObjectTestAndSetApplied, R0GrObjectRotateUV, R0GrObjectScrollUV};
static const R0AnimSlotOps* s_ops = &s_drawObjectOps;

// Null brings back the draw-object table, so s_ops is never null and the players call through it
// unchecked.
void R0AnimSetSlotOps(const R0AnimSlotOps* ops) { s_ops = ops ? ops : &s_drawObjectOps; }

static void PlayTexture(R0GrObject* object, int slot, R0AnimTextureTrack* track, int32_t frame) {
  s_ops->setOwnTexture(object, R0AnimGetTextureAtFrame(track, frame), slot);
}

// Constant speeds, once per slot and frame however many tracks name it.
static void PlayScroll(R0GrObject* object, int slot, const R0AnimUVScrollTrack* track, int32_t step) {
  // The first track to reach a slot wins; later ones skip both the turn and the move.
  if (s_ops->testAndSetApplied(object, slot)) return;
  const float s = float(step);
  if (track->flags & R0SCROLL_TURN) s_ops->rotateUV(object, s * track->turnSpeed, track->centre, -1, slot);
  if (track->flags & R0SCROLL_MOVE) s_ops->scrollUV(object, s * track->speed[0], s * track->speed[1], -1, slot);
}

// Keys give where the coordinates should be; the slot moves by the change
// since the values this track applied last.
static void PlayKeyed(R0GrObject* object, int slot, R0AnimKeyedUVTrack* track, int32_t frame) {
  const float t = float(frame) * track->rate;
  const uint8_t mode = R0AnimGetKeyedUVMode(track);
  float uv[2];
  // uv is read only after the interpolation succeeds. With 0.25 applied last and 0.40 due now, the
  // slot scrolls by 0.15; a frame that jumps back gives a negative change.
  if (R0AnimInterpolateUV(track->offsets, track->offsetCount, t, mode, uv) &&
      (uv[0] != track->lastOffset[0] || uv[1] != track->lastOffset[1])) {
    s_ops->scrollUV(object, uv[0] - track->lastOffset[0], uv[1] - track->lastOffset[1], -1, slot);
    track->lastOffset[0] = uv[0], track->lastOffset[1] = uv[1];
  }
  float angle;
  if (R0AnimInterpolateAngle(track->turns, track->turnCount, t, mode, &angle) && angle != track->lastAngle) {
    s_ops->rotateUV(object, angle - track->lastAngle, track->centre, -1, slot);
    track->lastAngle = angle;
  }
}

int R0AnimUpdateTrack(R0Anim* controller, int32_t n, int32_t step, int32_t frame) {
  R0AnimTrackSet* set = controller ? controller->trackSet : nullptr;
  if (!set || !controller->owner || n < 0 || n >= set->count) return 0;
  R0AnimTrackRow& row = set->rows[n];
  if (!row.track) return 0;
  // The key is looked up only while the index is negative, and the result is kept in the row. An
  // index such as 40000 would turn negative in 16 bits, so it is not stored and the row stays
  // unresolved.
  if (row.materialIndex < 0 && row.materialKey) {
    const int found = R0MaterialFindByKey(row.materialKey);
    if (found >= 0 && found <= INT16_MAX) row.materialIndex = int16_t(found);
  }
  if (row.materialIndex < 0) return 0;
  const int slot = s_ops->findSlot(controller->owner, row.materialIndex);
  if (slot < 0) return 0;
  switch (row.type) {
    case R0TRACK_TEXTURE: PlayTexture(controller->owner, slot, static_cast<R0AnimTextureTrack*>(row.track), frame); break;
    case R0TRACK_UV_SCROLL: PlayScroll(controller->owner, slot, static_cast<R0AnimUVScrollTrack*>(row.track), step); break;
    case R0TRACK_KEYED_UV: PlayKeyed(controller->owner, slot, static_cast<R0AnimKeyedUVTrack*>(row.track), frame); break;
    default: break;
  }
  return 0;
}

int R0AnimUpdateTrackSet(R0Anim* controller, int32_t step, int32_t frame) {
  const int32_t count = controller && controller->trackSet ? controller->trackSet->count : 0;
  for (int32_t n = 0; n < count; ++n) R0AnimUpdateTrack(controller, n, step, frame);
  return 0;
}
