// The side view of the hero: the anchor and look direction by the hero's
// state and the mission kind, and the main camera placed from them.
#include "HeroCamera.h"

#include "GameGlobals.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "ObCamera.h"
#include "ObSpline.h"

namespace {

// The first two are distances along the spline, where 1 is its end; NEAR_FLOOR is a height.
constexpr float ANCHOR_AHEAD = 0.002f, LOOK_BEYOND = 0.003f, NEAR_FLOOR = 1.4f;
constexpr float QUARTER_TURN = 1.570795f;

MpVector3D PointOf(uint32_t splineId, float at, float lift) { return HeroSplinePoint(splineId, at, lift); }

MpVector3D Towards(const MpVector3D& from, const MpVector3D& to) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

}  // namespace

void HeroCameraFollow(const MpVector3D* heroPoint) {
  HeroState& hero = g_HeroState;
  const MissionPositions& mission = g_MissionPositions;
  const float lookAhead = g_HeroTuning.lookAhead;
  const bool chase = g_LevelValues.MissionKind == 0;
  const MpVector3D up = {0, 1, 0};
  MpVector3D anchor, look;

  // The anchor stays at startSplinePos while the hero runs in, so the view waits for it; clearing
  // exitViewFrozen lets HeroMoveStep capture a new exit direction.
  if (hero.moveState == HERO_ENTERING) {
    anchor = PointOf(hero.heroMainSplineId, hero.startSplinePos + (chase ? ANCHOR_AHEAD : 0), hero.heightOnSpline);
    look = Towards(anchor, PointOf(hero.heroMainSplineId, hero.startSplinePos + lookAhead + LOOK_BEYOND, 0));
    hero.exitViewFrozen = 0;
  } else if (hero.moveState == HERO_EXITING) {
    // Once a chase hero is past exitPos the anchor holds at recordedExitPos while the hero runs
    // on: with exitPos 0.95 and 0.951 recorded, a hero at 0.97 still gives base 0.951.
    float base = hero.splinePos > mission.exitPos || !chase ? mission.recordedExitPos : hero.splinePos;
    float beyond = base + ANCHOR_AHEAD + lookAhead + LOOK_BEYOND;
    anchor = PointOf(hero.heroMainSplineId, base + ANCHOR_AHEAD, hero.heightOnSpline);
    look = Towards(anchor, PointOf(hero.heroMainSplineId, beyond > 1.0f ? 1.0f : beyond, 0));
    if (chase && hero.exitViewFrozen)
      look = {hero.exitViewDirection[0], hero.exitViewDirection[1], hero.exitViewDirection[2]};
  } else {
    float at = hero.splinePos + (chase ? ANCHOR_AHEAD : 0);
    // Outside chase missions the anchor is the point HeroMoveStep has just placed the hero at.
    anchor = chase ? PointOf(hero.currentSplineId, at, hero.heightOnSpline) : *heroPoint;
    look = Towards(anchor, PointOf(hero.currentSplineId, HeroSplineClamp(at + lookAhead + LOOK_BEYOND), 0));
    look.y = 0;
    float floor = g_LevelValues.FloorHeight;
    bool steady = hero.moveState != HERO_JUMP && hero.onGround;
    // A grounded hero less than 1.4 above the floor is viewed from floor height, so small height
    // changes don't move the camera: floor 10 and anchor 11.2 give 10, anchor 11.5 stays. Jumps
    // and falls keep the true height.
    if (steady && anchor.y - floor < NEAR_FLOOR) anchor.y = floor;
    if (chase && hero.exitViewFrozen)
      look = {hero.exitViewDirection[0], hero.exitViewDirection[1], hero.exitViewDirection[2]};
  }
  HeroPlaceCamera(&look, &anchor, &up);
}

void HeroPlaceCamera(const MpVector3D* look, const MpVector3D* anchor, const MpVector3D* up) {
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (g_HeroState.freeCamera || !camera) return;
  const MpVector3D raised = {anchor->x, anchor->y + g_MissionValues.CameraHeightOffset, anchor->z};
  const MpVector3D flat = {look->x, 0, look->z};
  camera->SetOrientation(&flat, up);
  camera->RotateAroundY(QUARTER_TURN);
  // Read after the quarter turn, since the camera backs off along its final direction: anchor x
  // 100, at.x 1 and distance 20 put it at x 80.
  MpVector3D at = camera->GetOrientationAtVector();
  const float distance = g_HeroState.cameraDistance;
  camera->SetPositionXYZ(raised.x - distance * at.x, raised.y - distance * at.y, raised.z - distance * at.z,
                         OB_SPACE_WORLD);
}
