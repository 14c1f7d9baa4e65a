// The hero: its record, input, movement, death check and restart.
#pragma once
#include <cstdint>

#include "MpVector3D.h"

class ObBase;

enum HeroMoveState : int32_t {
  HERO_RUN_FORWARD = 0, HERO_RUN_BACKWARD = 1, HERO_STAND = 5, HERO_JUMP = 6, HERO_DYING = 7, HERO_ENTERING = 8,
  HERO_EXITING = 9,
};

// The one hero's state; the mission reset fills it when a mission starts.
struct HeroState {
  float jumpBaseHeight = 0;
  float lastGroundHeight = 0;
  uint32_t deathEffectId = 0;
  uint8_t exitReported = 0;
  uint8_t freeCamera = 0;
  uint8_t exitViewFrozen = 0;
  uint8_t gridShown = 0;
  uint32_t attemptCount = 0;
  int32_t fallTime = 0;
  uint32_t heroId = 0xFFFFFFFF;
  int32_t moveState = HERO_STAND;
  int32_t health = 0;
  int32_t startHealth = 0;
  int32_t healthHit = 0;
  int32_t healthWrong = 0;
  uint32_t facing = 1;
  uint32_t startFacing = 1;
  int32_t bounceTime = 0;
  int32_t jumpDuration = 1000;
  uint32_t jumpStartTime = 0;
  float heightOnSpline = 0;
  float newHeight = 0;
  float currentScale = 1;
  float cameraDistance = 0;
  float currentSpeed = 0;
  float runSpeed = 0;
  float bounceStrength = 0;
  float jumpHeightFactor = 0.03f;
  float jumpRunSpeed = 0;
  float splinePos = 0;
  int32_t idleTime = 0;
  float newSplinePos = 0;
  float startSplinePos = 0;
  float minSplinePos = 0;
  float startHeight = 0;
  uint32_t heroMainSplineId = 0;
  uint32_t mainSplineId = 0;
  uint32_t currentSplineId = 0;
  uint32_t startSplineId = 0;
  uint32_t groundId = 0;
  uint8_t exitPosRecorded = 0;
  uint8_t onGround = 0;
  uint8_t headBlocked = 0;
  uint8_t wallBlocked = 0;
  uint8_t moving = 0;
  float exitViewDirection[3] = {};
};

// Tuning values that only developer keys change, and the developer's
// vulnerability switch (health cannot run out while invulnerable).
struct HeroTuning {
  float lookAhead = 0.01f;      // shown as the camera zoom
  float fallDivisor = 300.0f;   // shown as the jump speed
  float heroScale = 1.0f;
  bool invulnerable = false;
};

// Switches others set for the hero: a chaser touching it (the next
// backward press only clears it; the mission set-up clears it too), and the
// exit opened by a create mission's goal or the developer.
struct HeroSwitches {
  bool robotContact = false;
  bool exitOpen = false;
};

extern HeroState g_HeroState;
extern HeroTuning g_HeroTuning;
extern HeroSwitches g_HeroSwitches;
// All three back to their start state.
void HeroStateReset();

constexpr uint32_t HERO_TYPE = 0x204000AA;
constexpr uint32_t HERO_DEATH_EFFECT_TYPE = 0x204001A9;

// Creates and queues the hero with its death effect attached; null when it
// cannot be made or is not animated.
class ObAnim;
ObAnim* HeroAttachEffect();

// Plays the animation the request selects; a request whose animation (or
// a named neighbour) already plays is ignored.
void HeroSetAnim(uint32_t request);
// Back to running or standing, by the keys and the state.
void HeroResumeAnim();
// The jump's rise and fall for this frame into newHeight (state 6 only).
void HeroJumpUpdate(uint32_t now, uint32_t dt);
// Ends or follows up the animation that has run out.
void HeroAnimEndCheck();
// The point of the spline at the position, raised by lift; the origin
// raised without the spline.
MpVector3D HeroSplinePoint(uint32_t splineId, float at, float lift);
// A position kept from 0 to just below the spline's end.
float HeroSplineClamp(float at);

void HeroInit(ObBase* object, uint32_t argument);
int  HeroInputStep(ObBase* object, uint32_t argument);
int  HeroMoveStep(ObBase* object, uint32_t argument);
int  HeroDeathCheckStep(ObBase* object, uint32_t argument);
int  HeroRestartStep(ObBase* object, uint32_t argument);
