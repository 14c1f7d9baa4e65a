// The shots of the hero and of the robots: each shooter's record, the shot
// object, its flight and what it hits.
#pragma once
#include <cstdint>

#include "MpVector3D.h"

class ObBase;
class ObDraw;

constexpr uint32_t SHOT_DEFAULT_TYPE = 0x204000AC;

struct ShotRecord {
  uint32_t shotId = 0;
  uint32_t trailId = 0;
  uint8_t fromHero = 0;
  uint8_t flying = 0;
  uint32_t directionFlag = 0;
  MpVector3D rangeOrigin = {0, 0, 0};
  MpVector3D direction = {0, 0, 0};
  float speed = 0;
};

extern ShotRecord g_HeroShot;

// The shot object of the type (0: the default), queued and pickable; null
// when it cannot be made or is not drawn.
ObDraw* ShotObjectCreate(uint32_t type);

// The two cooldowns the shots share (ms): the hero's shoot sound and the
// robot-hit sound.
struct ShotCooldowns {
  int32_t heroSound;
  int32_t robotHit;
};
extern ShotCooldowns g_ShotCooldowns;

// Starts a flight of the shooter's shot; nothing while the record is busy.
void ShotFire(uint32_t shooterId, ShotRecord* record);
int  ShotStep(ObBase* object, uint32_t argument);
