// The Starwheel course's scenery: targets the laser blows up, their
// markers and explosion emitters, the debris ring, the obstacle groups
// whose members fly together, and the culling that shows what is near.
#pragma once
#include <cstdint>

#include "MpVector3D.h"

class ObBase;

constexpr uint32_t TARGET_CAPACITY = 4000;
constexpr uint32_t MARKER_COUNT = 100;
constexpr uint32_t EXPLOSION_EMITTERS = 10;
constexpr uint32_t DEBRIS_COUNT = 100;
constexpr uint32_t FLYER_CAPACITY = 500;
constexpr uint32_t LAYOUT_ROWS = 10;
constexpr int32_t CULL_PERIOD = 250;

// One flying member of an obstacle group.
struct DebrisRecord {
  bool launched;
  uint32_t objectId;
  float speed;        // units per ms
  float launchPos;    // track fraction
  MpVector3D target;  // world
  MpVector3D direction;
};

// A row of a layout table: count items from start towards end.
struct LayoutRow {
  uint32_t count;
  float start, end;
};

struct StarwheelScenery {
  uint32_t targetIds[TARGET_CAPACITY];
  MpVector3D targetPositions[TARGET_CAPACITY];
  uint32_t targetCount;
  uint32_t markerIds[MARKER_COUNT];
  uint32_t markerCount;
  uint32_t emitterIds[EXPLOSION_EMITTERS];
  int32_t emitterTimers[EXPLOSION_EMITTERS];
  uint32_t debrisIds[DEBRIS_COUNT];
  uint32_t debrisCount;
  DebrisRecord flyers[FLYER_CAPACITY];
  uint32_t flyerCount;
  LayoutRow targetLayout[LAYOUT_ROWS];
  uint32_t targetRows;
  LayoutRow groupLayout[LAYOUT_ROWS];
  uint32_t groupRows;
  int32_t cullTimer;
};
extern StarwheelScenery g_Scenery;

void SceneryReset();
// Both layout tables of the course read (at most ten rows each).
void ReadSceneryLayouts();

void TargetInit(ObBase* object, uint32_t argument);
int  TargetStep(ObBase* object, uint32_t argument);

void CreateObstacleGroups();
void CreateTargets();
void CreateDebris();
void CreateTargetMarkers();
void CreateExplosionEmitters();

void CullScenery();
void UpdateExplosionTimers();
void MoveDebris();
void UpdateTargetMarkers();
void LaunchDebris();
// The culling now, whatever its timer says.
void CullSceneryNow();

// Shown: activated when parentless and out of the queue, made visible.
// Hidden: made invisible, off its parent, else out of the queue.
void SetObjectShown(ObBase* object, bool shown);

// The target's explosion: animation 0, out of collision, a free emitter
// (none when all ten are busy) and the target's sound.
void TargetExplode(ObBase* target);
// Every target back at its recorded place, shown, pickable and idling.
void TargetsReset();
