// The orb shooting gallery of camera mode 1: its set-up, the orbs' flight,
// the aiming cursor and the shot.
#pragma once
#include <cstdint>

#include "AnswerOrbs.h"
#include "MpVector3D.h"

class ObBase;

constexpr uint32_t GALLERY_ORBS = 6, GALLERY_SPLINES = 8;

// The values the level's procedure sets before the set-up.
struct GalleryValues {
  uint16_t labelSlot = 0;
  int32_t idleAnim = 0, wrongAnim = 0, correctAnim = 0;
  uint32_t shotType = 0, cursorType = 0, musicSound = 0;
  uint32_t orbIds[GALLERY_ORBS] = {};
  uint32_t splineIds[GALLERY_SPLINES] = {};
  uint32_t cursorId = 0;
};
extern GalleryValues g_Gallery;

// The flight of an orb record (same index as in the orb pool).
struct GalleryFlight {
  uint32_t splineId;
  int32_t startDelay;  // ms
  float speed;
};
extern GalleryFlight g_GalleryFlight[ORB_CAPACITY];

struct GalleryShot {
  bool flying = false;
  MpVector3D position = {0, 0, 0}, start = {0, 0, 0}, direction = {0, 0, 0};
  float speed = 0.34f;
  uint32_t shotId = 0;
};
extern GalleryShot g_GalleryShot;

constexpr float GALLERY_SHOT_REACH = 33800;  // squared distance from the start

// Every gallery record back to its start state.
void GalleryReset();

void Mode1LevelInit();
// Every orb reset, then the current question's answers on shuffled orbs.
void GalleryQuestionSetup();
// A shot towards the screen point; nothing while one flies.
void GalleryFire(int x, int y);
// The hit orb's verdict (answered orbs only).
void GalleryVerdict(OrbRecord* orb);
// The HUD of camera mode 1.
void GalleryHudUpdate();

int  Mode1ShotStep(ObBase* object, uint32_t argument);
void Mode1OrbInit(ObBase* object, uint32_t argument);
int  Mode1OrbFlightStep(ObBase* object, uint32_t argument);
int  Mode1OrbStep(ObBase* object, uint32_t argument);
void Mode1CursorInit(ObBase* object, uint32_t argument);
int  Mode1AimStep(ObBase* object, uint32_t argument);
