// The Starwheel course's answer orbs and laser: three orbs in three lanes
// carry each question's answers; the laser hits orbs first, then every
// target in line.
#pragma once
#include <cstdint>

class ObBase;
class ObCamera;
struct OrbRecord;
struct ShotRecord;

constexpr uint32_t STARWHEEL_ORBS = 3;

struct StarwheelOrbTables {
  uint32_t orbIds[STARWHEEL_ORBS];
  uint32_t beamIds[STARWHEEL_ORBS];  // beam k belongs to orb k
  int32_t beamTimers[STARWHEEL_ORBS];
  uint32_t laneOrder[STARWHEEL_ORBS];
  uint32_t laneCursor;
  uint32_t passSound;  // 0, 1, 2 in turn
};
extern StarwheelOrbTables g_StarwheelOrbs;

void StarwheelOrbsReset();

void StarwheelOrbInit(ObBase* object, uint32_t argument);
int  OrbStep(ObBase* object, uint32_t argument);
void DealQuestion();
void PlaceOrb(OrbRecord* orb);
void FireLaser(ShotRecord* shot, int32_t x, int32_t y);
void OrbHit(OrbRecord* orb);
void StretchBeam(ObBase* from, ObBase* beam, ObBase* to, ObCamera* camera);
