// The common set-up that ends every chase and create level's procedure:
// flow, camera, look, hero, robots and records from the mission's tables,
// the questions, the HUD and the music; and the spline sections shown as
// the hero advances.
#pragma once
#include <cstdint>

struct ShotRecord;

// The channel of the level's music, kept for the level's end.
extern uint16_t MissionMusicChannel;

constexpr uint32_t EFFECT_EMITTER_TYPE = 0x80900009;
constexpr uint32_t HERO_TRAIL_TYPE = 0x80900006;
constexpr uint32_t ROBOT_TRAIL_TYPE = 0x80900008;
constexpr uint32_t MAX_MISSION_ROBOTS = 64;

void MissionSetup();
void MissionTablesRemap();
void DoorTableRead();
void TimedPlatformTableRead();
void RobotTableRead();
// The shot object (type 0: the default) with the record as its user data,
// and a trail emitter of the type (0: none), queued and switched off.
void ShotRecordSetup(ShotRecord* record, uint32_t shotType, uint32_t trailType);
void SplineSectionsShowAll(bool show);
void SplineSectionWindowUpdate(float splinePos);
