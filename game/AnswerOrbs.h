// Answer orbs: the game-wide pool of orb records, answers and values put
// on orbs, the picks of chase missions and their verdict, the create
// missions' deal, sum and hand-in, the thought orb and its timers.
#pragma once
#include <cstdint>

#include "R0Texture.h"
#include "UtStrFixed.h"

class ObBase;
class ObDraw;

constexpr uint32_t ORB_CAPACITY = 120;
constexpr uint32_t CHASE_ORB_PLACES = 20;

enum OrbState : int32_t { ORB_GROWING = 0, ORB_VANISHING = 1, ORB_ACTIVE = 2, ORB_HIDDEN = 3 };
enum OrbAnswer : int32_t { ORB_NO_ANSWER = 0, ORB_CORRECT = 1, ORB_WRONG = 2 };

constexpr uint32_t ORB_TYPE_ODD = 0x20400177;   // also the create levels' value orb
constexpr uint32_t ORB_TYPE_EVEN = 0x20400178;
constexpr uint32_t ORB_TYPE_ODD_LONG = 0x20400179;
constexpr uint32_t ORB_TYPE_EVEN_LONG = 0x2040017A;

struct OrbRecord {
  uint32_t objectId;
  int32_t state;
  float scale;
  int32_t answer;
  int32_t vanishTimer;
  float height;
  float currentParam, targetParam, startParam;
  float laneOffset[3];
  bool arrived;
  int32_t labelPos[2];
  UtStrFixed<256> label;
  int32_t value;
  R0TextureHandle labelTexture;  // what the label is drawn into, and the texture it replaced (its size)
  R0TextureHandle labelSize;
};

struct OrbPool {
  OrbRecord records[ORB_CAPACITY];
  uint32_t count;
};

// The game-wide orb state beside the pool.
struct OrbGame {
  int32_t sum;                 // create levels; never below 0
  uint32_t thoughtOrbId;
  UtStrFixed<256> sumLabel;    // the thought orb's label
  UtStrFixed<256> exitLabel;   // the exit sign's label
  int32_t counterResetTimer;
  int32_t redealPeriod;
  int32_t redealCountdown;
  bool redealWarned;
  int32_t wrongFeedbackTimer;  // read by the HUD
  int32_t wrongMarkerTimer;
  int32_t rightStreak, wrongStreak;
  uint32_t effectEmitterId;
  int32_t effectTimer;
  uint32_t carriedOrbId;
  bool allAnswered;
  uint32_t valueOrbCount;
  uint16_t alarmChannel;       // 0xFFFF: none kept
  R0TextureHandle sumTexture, sumSize;    // the thought orb's label and its size
  R0TextureHandle exitTexture, exitSize;  // the exit sign's
};

extern OrbPool g_Orbs;
extern OrbGame g_OrbGame;
// The question of the current gate is open: the hero's step opens it at the
// gate's trigger, the verdict of a pick closes it.
extern bool g_GateQuestionOpen;

constexpr int32_t ORB_DEFAULT_REDEAL_PERIOD = 30000;

// Both back to their start state: a level's set-up empties the pool.
void OrbPoolReset();
void OrbGameReset();

// The record of the orb object, or null.
OrbRecord* OrbRecordOf(uint32_t objectId);

// Appends a record for the orb object and prepares it; gives 0, or -1 when
// the pool is full or the object is not drawn.
int  OrbInit(uint32_t objectId);
// The label text set on the orb's record and drawn on its label.
void OrbLabelSet(OrbRecord* orb, const UtString& text, bool longFont);

void ChaseGateOrbsReplace(bool longAnswers);
void ChaseGateOrbsPlace();
void PutAnswersOnGate(int32_t question);
void PickVerdict(OrbRecord* picked);
void DealOrbValues(bool redeal);
// A value orb the hero touched: its value joins the sum.
void ValueOrbTaken(OrbRecord* orb);
void HandInSum();
// Kind 1: one correct answer and three distracters on four orbs drawn at
// random; the touched orb is carried and handed in at the exit door.
void CarryOrbSetup();
void CarryOrbTaken(OrbRecord* orb);
void CarryOrbHandIn();
// Kind 2: the question's distracters, then its correct answers, on orbs
// drawn at random; each pick is judged at once.
void MultiOrbSetup();
void MultiOrbPick(OrbRecord* orb);
// The question set-up of the mission kind, for the current question.
void QuestionSetupForKind();

void ThoughtOrbInit(ObBase* object, uint32_t argument);
int  OrbTimersStep(ObBase* object, uint32_t argument);
int  OrbAnimStep(ObBase* object, uint32_t argument);
int  ChaseOrbPickStep(ObBase* object, uint32_t argument);
int  ValueOrbPickupStep(ObBase* object, uint32_t argument);
void ResetOrbInit(ObBase* object, uint32_t argument);
int  ResetOrbStep(ObBase* object, uint32_t argument);
