// The boss battle: its set-up, the flight camera, the target, the cannon's
// shot and the reticle.
#pragma once
#include <cstdint>

class ObBase;
struct OrbRecord;

constexpr uint32_t BOSS_QUESTIONS = 25;
constexpr uint32_t BOSS_CARRIERS = 2;
constexpr uint32_t BOSS_TARGETS_PER_CARRIER = 4;
constexpr uint32_t BOSS_TARGETS = BOSS_CARRIERS * BOSS_TARGETS_PER_CARRIER;

// What level 10's procedure writes before the level init runs.
constexpr uint32_t BOSS_CAMERA_SPLINE = 0x1600064, BOSS_CANNON_SPLINE = 0x1600063;
constexpr uint32_t BOSS_FIRST_PART_MARKER = 0x1000049, BOSS_FIRST_CARRIER_MARKER = 0x1000062;
// The question path's markers count down from the last one.
constexpr uint32_t BOSS_LAST_PATH_MARKER = 0xE00019;

struct BossBattleLevel {
  uint32_t cameraSplineId, cannonSplineId;
  uint32_t partMarkerIds[BOSS_QUESTIONS];
  uint32_t carrierMarkerIds[BOSS_QUESTIONS];
};

// The one battle of the run; each level init fills it anew. The question
// index is the question set's current question (-1 just after a restart).
struct BossBattleState {
  uint32_t reticleId;
  uint32_t carrierIds[BOSS_CARRIERS];
  uint32_t targetIds[BOSS_TARGETS];  // carrier g holds targets 4g to 4g + 3
  uint32_t barId, cannonId, defeatId;
  uint32_t partIds[BOSS_QUESTIONS];
  uint32_t alphaTexture;  // "BossAlpha"
  float path[BOSS_QUESTIONS + 1];
  float progress;
  bool running, targetsShown;
  int32_t rightHits;
  bool questionDone;
  int32_t advanceCooldown;
  uint32_t nextRight, nextWrong;
  bool cannonHurt, endSequence;
  int32_t restartCountdown;
  uint32_t soundCycle;
};

extern BossBattleLevel g_BossLevel;
extern BossBattleState g_BossBattle;

// Back to the start state; the progress rate as at program start.
void BossBattleReset();
void BossProgressRateReset();
// Per millisecond of flight; only the developer key changes it.
float BossProgressRate();

// Level 10's ids.
void BossLevelValuesSet();
// P[i] from the camera spline and the path markers.
void BossBuildQuestionPath();
// Whether q is a question the battle can set up: one of the 25 and within
// the question set's count.
bool BossQuestionValid(int32_t q);

void BossInitLevel();
void BossResetBattle();
void BossSetUpTargets();
void BossPlaceCarrier();
void BossQuestionCheck();
void BossTargetAnimStep();
void BossTargetHit(OrbRecord* target);
// A target's timer run down by dt while a question runs.
void BossTargetTimer(OrbRecord* target, int32_t dt);
// The advance to the next question once the cooldown set by the question
// check or a restart has run down.
void BossAdvance(int32_t dt);
// The developer key N.
void BossSkipQuestion();
// One frame of the flight of dt ms.
void BossFlight(int32_t dt);
void BossDrawCamPos();

int  BossDeveloperKeys(ObBase* object, uint32_t argument);
int  BossFlightStep(ObBase* object, uint32_t argument);
int  BossTargetStep(ObBase* object, uint32_t argument);
int  BossShotStep(ObBase* object, uint32_t argument);
int  BossReticleStep(ObBase* object, uint32_t argument);
