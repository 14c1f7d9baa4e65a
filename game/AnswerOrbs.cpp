// Answer orbs: the pool of orb records, the picks of chase missions and
// their verdict, the create missions' deal, sum and hand-in, the thought
// orb and its timers.
#include "AnswerOrbs.h"

#include "ChaseRobot.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObEmitter.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"

#include <cstdio>
#include <cstring>
#include <new>

// Runs the answer orbs as small state machines: hidden, growing, active, vanishing and hidden
// again. OrbInit ties an object to a pool record through its user data, and the per-frame steps
// read the record back from there. Chase answers arrive through PutAnswersOnGate and are judged by
// PickVerdict; the other missions are dealt by QuestionSetupForKind, picked through
// ValueOrbPickupStep and, for sums and carried orbs, settled at the exit door. The current
// question in g_QuestionSet links these paths, so its advance decides what is dealt next.
OrbPool g_Orbs;
OrbGame g_OrbGame;
bool g_GateQuestionOpen = false;

namespace {

// The rate is scale per millisecond: growing from 0.01 to 1.5 takes about 497 ms.
constexpr float ORB_FULL_SCALE = 1.5f, ORB_MIN_SCALE = 0.01f, ORB_GROW_RATE = 0.003f;
// Milliseconds, counted down by the frame time.
constexpr int32_t OTHER_ORB_TIMER = 2000, WRONG_FEEDBACK = 2000, COUNTER_RESET = 1000, REDEAL_WARNING = 5000;
constexpr uint32_t LONG_FONT_INDEX = 3;  // the long answers' label font
constexpr uint16_t LABEL_SLOT = 1;       // the material slot that shows an orb's label
constexpr int32_t GATE_ANIM = 1;         // a trigger's animation when its answers arrive

constexpr SnSoundID SND_GATE = 0x81A00014, SND_ALARM = 0x81A0003C, SND_WAKE = 0x81A00039;
constexpr SnSoundID SND_WRONG = 0x81A00015, SND_RIGHT = 0x81A00013, SND_VALUE = 0x81A00017;
constexpr SnSoundID SND_RESET_ORB = 0x81A00036, SND_WARNING = 0x81A00019, SND_REDEAL = 0x81A00018;
constexpr SnSoundID SND_HAND_WRONG = 0x81A0001A, SND_HAND_RIGHT = 0x81A0001C;

// The user data is the record's address as OrbInit stored it; 0 gives null. The reset orb keeps a
// different struct there, so its step does its own cast.
OrbRecord* RecordOfObject(ObBase* object) {
  return object ? reinterpret_cast<OrbRecord*>(uintptr_t(object->GetUserData())) : nullptr;
}

ObAnim* AnimOf(uint32_t id) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }

bool TouchedByHero(ObPosition* object) {
  ObPosition* last = object->GetLastCollision();
  return last && uint32_t(last->GetID()) == g_HeroState.heroId;
}

void Show(uint32_t id, bool on) {
  if (ObDraw* object = GetDrawObject(id)) object->SetVisibility(on);
}

ObPosition* Hero() { return ObGetPositionObject(g_HeroState.heroId); }

R0GrFont* LabelFontFor(bool longFont) { return longFont ? LabelFont(LONG_FONT_INDEX) : LabelFontFirst(); }

void ShowNumber(UtString* label, long value) {
  label->Assign("", R0_STRING_ANSI);
  label->AppendLong(value);
}

// The thought orb shows the text.
void ShowThought(const UtString& text) {
  // The text is kept even when there is no texture to draw it on yet.
  g_OrbGame.sumLabel = text;
  if (g_OrbGame.sumTexture)
    DrawObjectText(g_OrbGame.sumLabel.GetRecord(), g_OrbGame.sumTexture, g_OrbGame.sumSize, LabelFontFirst());
}

// The thought orb shows the sum.
void ShowSum() {
  UtStrFixed<256> sum;
  ShowNumber(&sum, g_OrbGame.sum);
  ShowThought(sum);
}

void ShowExitSign() {
  if (g_OrbGame.exitTexture)
    DrawObjectText(g_OrbGame.exitLabel.GetRecord(), g_OrbGame.exitTexture, g_OrbGame.exitSize, LabelFontFirst());
}

void StartTUVAll(int32_t anim) {
  for (uint32_t i = 0; i < g_Orbs.count; ++i)
    if (ObAnim* orb = AnimOf(g_Orbs.records[i].objectId)) orb->StartTUVAnim(anim, 0, 0xFFFF, 1.0f);
}

ObSpline* HeroMainSpline() { return GetSplineObject(g_HeroState.heroMainSplineId); }

// The nearest parameter of the hero's main spline, taken again from the
// spline point found, whose height then stands for the object's.
float ProjectOntoMainSpline(uint32_t objectId, float* height) {
  ObPosition* object = ObGetPositionObject(objectId);
  ObSpline* spline = HeroMainSpline();
  // Without the object or the spline the parameter is 0 and the caller's height is left untouched.
  if (!object || !spline) return 0;
  MpVector3D position = {};
  object->GetPosition(&position, OB_SPACE_WORLD);
  float t = 0;
  spline->FindNearest(&position, 0.0001f, &t);
  MpVector3D point = {};
  spline->GetPositionAt(t, &point);
  spline->FindNearest(&point, 0.0001f, &t);
  if (height) *height = point.y;
  return t;
}

// 25 times the count exchanges of two entries drawn at random.
template <class T> void Shuffle(T* entries, uint32_t count) {
  // With a count of 0 the loop does not run, so no number is drawn from an empty range. Four
  // entries get 100 exchanges; drawing the same index twice changes nothing.
  for (uint32_t n = 0; n < 25 * count; ++n) {
    uint32_t a = uint32_t(RandomInt(int(count))), b = uint32_t(RandomInt(int(count)));
    T kept = entries[a];
    entries[a] = entries[b];
    entries[b] = kept;
  }
}

// The first count orbs of the pool in an order drawn at random.
void ShuffledOrbs(uint32_t* order, uint32_t count) {
  // Starting from 0, 1, 2 and so on and only exchanging entries keeps each index in the list
  // exactly once, so no orb is dealt to twice. The array must have room for count entries.
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  Shuffle(order, count);
}

GateEntry* GateOfQuestion(int32_t question) {
  // Question 0 belongs to gate 1; gate 0 belongs to no question. A question of -1 would land on
  // gate 0 and gives null, as does one beyond the table.
  int32_t gate = question + 1;
  return gate >= 1 && gate < int32_t(GATE_TABLE_SIZE) ? &g_LevelObjects.gates[gate] : nullptr;
}

// Returns a reference so that ChaseGateOrbsReplace can write the new orb's id straight into the
// gate.
uint32_t& OrbOf(GateEntry& gate, uint32_t side) { return side ? gate.secondOrbId : gate.firstOrbId; }
uint32_t CompanionOf(const GateEntry& gate, uint32_t side) { return side ? gate.secondCompanionId : gate.firstCompanionId; }

}  // namespace

void OrbPoolReset() {
  for (OrbRecord& orb : g_Orbs.records) {
    // Rebuilt in place: a record's address must not move, since objects carry it in their user
    // data.
    orb.~OrbRecord();
    new (&orb) OrbRecord();
  }
  g_Orbs.count = 0;
}

void OrbGameReset() {
  g_OrbGame.~OrbGame();
  new (&g_OrbGame) OrbGame();
  g_OrbGame.redealPeriod = ORB_DEFAULT_REDEAL_PERIOD;
  // 0xFFFF means no alarm is playing; WakeChaser tests for it before it stops a channel.
  g_OrbGame.alarmChannel = 0xFFFF;
}

OrbRecord* OrbRecordOf(uint32_t objectId) {
  // Id 0 finds no record even if one held 0. Callers rely on that for an empty gate side and for a
  // hero who carries nothing.
  for (uint32_t i = 0; i < g_Orbs.count; ++i)
    if (g_Orbs.records[i].objectId == objectId && objectId) return &g_Orbs.records[i];
  return nullptr;
}

void OrbLabelSet(OrbRecord* orb, const UtString& text, bool longFont) {
  orb->label = text;
  // Without a texture the label is still stored, just not drawn.
  if (orb->labelTexture)
    DrawObjectText(orb->label.GetRecord(), orb->labelTexture, orb->labelSize, LabelFontFor(longFont));
}

int OrbInit(uint32_t objectId) {
  ObDraw* object = GetDrawObject(objectId);
  // Checked before the count goes up, so a refused object uses no slot.
  if (!object || g_Orbs.count >= ORB_CAPACITY) return -1;
  uint32_t index = g_Orbs.count++;
  OrbRecord* orb = &g_Orbs.records[index];
  orb->~OrbRecord();
  new (orb) OrbRecord();
  orb->objectId = objectId;
  orb->state = ORB_HIDDEN;
  orb->answer = ORB_NO_ANSWER;
  orb->vanishTimer = 0;
  char name[16];
  // The index makes each orb's text name its own, such as Orb12. Three letters, at most ten digits
  // and the terminator need 14 of the 16 bytes.
  std::snprintf(name, sizeof name, "Orb%lu", (unsigned long)index);
  UtStrFixed<256> labelName(name, R0_STRING_ANSI);
  MakeObjectText(object, labelName.GetRecord(), LABEL_SLOT, 0, &orb->labelSize,
                 &orb->labelTexture);
  OrbLabelSet(orb, UtStrFixed<256>("88+111", R0_STRING_ANSI), object->GetType() != ORB_TYPE_ODD);
  object->SetFaceCamera(true);
  // The steps find the record through this, so OrbInit must have run before they can act on the
  // object.
  object->SetUserData(uint32_t(uintptr_t(orb)));
  object->SetVisibility(true);
  object->SetObjectCollision(true);
  object->SetAlwaysTestCollision(true);
  return 0;
}

// The twenty markers give way to answer orbs of the type their place and
// the answers' length choose, each taking its marker's place in the gates.
void ChaseGateOrbsReplace(bool longAnswers) {
  for (uint32_t place = 0; place < CHASE_ORB_PLACES; ++place) {
    // Two places share a gate: place 5 is gate 3, second side. Because slot is a reference,
    // assigning to it below changes the gate itself.
    uint32_t& slot = OrbOf(g_LevelObjects.gates[1 + place / 2], place % 2);
    ObDraw* marker = GetDrawObject(slot);
    if (!marker) continue;
    marker->SetVisibility(false);
    marker->SetObjectCollision(false);
    RemoveObject(slot);
    bool odd = place % 2 == 0;  // places count from 1
    uint32_t type = longAnswers ? (odd ? ORB_TYPE_ODD_LONG : ORB_TYPE_EVEN_LONG) : (odd ? ORB_TYPE_ODD : ORB_TYPE_EVEN);
    MpVector3D at = {};
    marker->GetPosition(&at, OB_SPACE_WORLD);
    uint32_t id = CreateAndActivate(type);
    ObAnim* orb = AnimOf(id);
    if (!orb) {
      // The gate side is emptied, so later lookups find no orb there rather than the removed
      // marker.
      slot = 0;
      continue;
    }
    orb->SetPosition(&at, OB_SPACE_WORLD);
    orb->StartTUVAnim(1, 0, 0xFFFF, 1.0f);
    slot = id;
    OrbInit(id);
  }
}

// Needs the pool records of the gates' orbs, so it runs after they have been through OrbInit. It
// fixes where each orb's glide begins and ends.
void ChaseGateOrbsPlace() {
  for (uint32_t place = 0; place < CHASE_ORB_PLACES; ++place) {
    GateEntry& gate = g_LevelObjects.gates[1 + place / 2];
    OrbRecord* orb = OrbRecordOf(OrbOf(gate, place % 2));
    uint32_t companion = CompanionOf(gate, place % 2);
    if (orb) {
      if (ObPosition* object = ObGetPositionObject(orb->objectId)) {
        MpVector3D at = {};
        object->GetPosition(&at, OB_SPACE_WORLD);
        // Kept because the glide takes its points from the spline, whose height is not the orb's.
        orb->height = at.y;
      }
      // With both parameters equal the orb stands still until PutAnswer sets it back to the start.
      orb->currentParam = orb->targetParam = ProjectOntoMainSpline(orb->objectId, nullptr);
      // The companion marks where the glide begins. It has to be projected before it is removed
      // below; one that is not found gives 0.
      orb->startParam = ProjectOntoMainSpline(companion, nullptr);
    }
    if (companion) RemoveObject(companion);
  }
}

namespace {

// Every orb's label cleared; those that held an answer start vanishing.
void ClearAnswers() {
  const UtStrFixed<256> blanks("  ", R0_STRING_ANSI);
  for (uint32_t i = 0; i < g_Orbs.count; ++i) {
    OrbRecord& orb = g_Orbs.records[i];
    OrbLabelSet(&orb, blanks, false);
    // Tested before the answer is wiped on the next line. Orbs without an answer keep their state,
    // so a hidden one is not sent through vanishing again.
    if (orb.answer != ORB_NO_ANSWER) orb.state = ORB_VANISHING;
    orb.answer = ORB_NO_ANSWER;
    orb.vanishTimer = 0;
  }
}

// The answer lettered on the orb, which grows in and can be picked once
// full.
void PutAnswerOn(OrbRecord& orb, int32_t answer, const UtString& text) {
  orb.answer = answer;
  orb.state = ORB_GROWING;
  // Cancels a countdown left from the previous question, which would otherwise make the new answer
  // vanish in ChaseOrbPickStep.
  orb.vanishTimer = 0;
  OrbLabelSet(&orb, text, g_QuestionSet.LongAnswers);
}

void WakeChaser(uint32_t robotId) {
  ObPosition* robot = ObGetPositionObject(robotId);
  // The old alarm is stopped before its channel number is overwritten, as it could not be reached
  // afterwards.
  if (g_OrbGame.alarmChannel != 0xFFFF) SnSoundManager::StopChannel(g_OrbGame.alarmChannel);
  g_OrbGame.alarmChannel = GamePlaySound(SND_ALARM, robot);
  GamePlaySound(SND_WAKE, robot);
  RobotPlayWake(robotId);
}

void HandOverChaser(int32_t question) {
  ChaseRobotRecord* active = ActiveChaserRecord();
  // Nothing happens except at the one question named in the active robot's record.
  if (!active || question != active->handOverQuestion) return;
  RobotSetActive(active->objectId, 0, 0);
  // The last robot retires without a successor: with three robots and index 2 active, 2 + 1
  // reaches the count and the index stays put.
  if (g_Robots.activeChaser + 1 >= g_Robots.chaseCount) return;
  ++g_Robots.activeChaser;
  uint32_t next = g_Robots.chaseIds[g_Robots.activeChaser];
  RobotSetActive(next, 0, 1);
  ObPosition* robot = ObGetPositionObject(next);
  GamePlaySound(SND_ALARM, robot);
  GamePlaySound(SND_WAKE, robot);
  RobotPlayWake(next);
}

// A gate's orb glides in from its companion with its answer.
void PutAnswer(uint32_t orbId, int32_t answer, const QuestionText& text) {
  OrbRecord* orb = OrbRecordOf(orbId);
  if (!orb) return;
  // Back at the start, the orb now lies behind its target, which is what sets GlideAlongMainSpline
  // moving it on the following frames.
  orb->currentParam = orb->startParam;
  // Subtracting the start of the pool from the record's address gives the orb's index.
  OrbTextCommit(uint32_t(orb - g_Orbs.records));
  PutAnswerOn(*orb, answer, text);
}

}  // namespace

void PutAnswersOnGate(int32_t question) {
  GateEntry* gate = GateOfQuestion(question);
  if (!gate || question < 0 || question >= int32_t(QUESTION_SLOTS)) return;
  GamePlaySound(SND_GATE, nullptr);
  if (ObAnim* trigger = AnimOf(gate->triggerId)) trigger->ChangeAnim(GATE_ANIM, 0, 500, 0, 1.0f);
  // The first question opens the chase: both streaks start at zero and the first robot, if there
  // is one, is activated and woken.
  if (question == 0) {
    g_OrbGame.rightStreak = g_OrbGame.wrongStreak = 0;
    if (g_Robots.chaseCount) {
      RobotSetActive(g_Robots.chaseIds[0], 0, 1);
      WakeChaser(g_Robots.chaseIds[0]);
    }
  }
  HandOverChaser(question);
  // Must come before the two PutAnswer calls, since it wipes the labels and answers of the whole
  // pool.
  ClearAnswers();
  // The coin picks the side of the wrong answer and 1 - coin the other: 0 puts the wrong one first
  // and the right one second. Each question's block in the text tables starts at question times
  // the block size, and the first text of each block is used.
  int coin = RandomInt(2);
  PutAnswer(OrbOf(*gate, uint32_t(coin)), ORB_WRONG, g_QuestionSet.Distracters[question * QUESTION_MAX_DISTRACTERS]);
  PutAnswer(OrbOf(*gate, uint32_t(1 - coin)), ORB_CORRECT, g_QuestionSet.CorrectAnswers[question * QUESTION_MAX_CORRECT]);
}

void PickVerdict(OrbRecord* picked) {
  if (!picked || (picked->answer != ORB_CORRECT && picked->answer != ORB_WRONG)) return;
  // Closed at once, so touching the gate's other orb while it lingers brings no second verdict.
  g_GateQuestionOpen = false;
  int32_t question = g_QuestionSet.CurrentQuestion;
  if (GateEntry* gate = GateOfQuestion(question)) {
    // The orb not picked stays for another two seconds; ChaseOrbPickStep counts them down and then
    // makes it vanish.
    for (uint32_t side = 0; side < 2; ++side)
      if (OrbRecord* other = OrbRecordOf(OrbOf(*gate, side)); other && other != picked)
        other->vanishTimer = OTHER_ORB_TIMER;
  }
  ChaseRobotRecord* chaser = ActiveChaserRecord();
  if (picked->answer == ORB_WRONG) {
    // The delta is added, so its sign decides the effect. It is not applied once health has
    // reached zero.
    if (g_HeroState.health > 0) g_HeroState.health += g_HeroState.healthWrong;
    g_OrbGame.rightStreak = 0;
    // Every second wrong pick in a row adjusts the chaser: four in a row do so at the second and
    // the fourth. A right pick in between starts the count again.
    if (++g_OrbGame.wrongStreak == 2) {
      if (chaser) RobotAdjustMaxSpeed(chaser->objectId, chaser->wrongAdjust);
      g_OrbGame.wrongStreak = 0;
    }
    GamePlaySound(SND_WRONG, nullptr);
    g_OrbGame.wrongFeedbackTimer = WRONG_FEEDBACK;
    ObEmitter* effect = dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(g_OrbGame.effectEmitterId));
    ObPosition* orb = ObGetPositionObject(picked->objectId);
    // The emitter is moved to the picked orb and switched on. It goes off again when the other
    // orb's vanish timer runs out.
    if (!SlowMachine && effect && orb) {
      MpVector3D at = {};
      orb->GetPosition(&at, OB_SPACE_WORLD);
      effect->SetPosition(&at, OB_SPACE_WORLD);
      effect->SetEmitterOnOff(true);
    }
  } else {
    g_OrbGame.wrongStreak = 0;
    if (++g_OrbGame.rightStreak == 2) {
      if (chaser) RobotAdjustMaxSpeed(chaser->objectId, chaser->correctAdjust);
      g_OrbGame.rightStreak = 0;
    }
    GamePlaySound(SND_RIGHT, nullptr);
  }
  if (question <= int32_t(g_QuestionSet.QuestionCount)) ++g_QuestionSet.CurrentQuestion;
}

int OrbAnimStep(ObBase* object, uint32_t) {
  // Whichever orb steps first after a frame has been counted sets up the questions for the whole
  // pool; the flag keeps the rest from repeating it.
  if (!g_QuestionSet.OrbsReady && GrGraphicsManagerGetFrameCount() >= 1) {
    QuestionSetupForKind();
    g_QuestionSet.OrbsReady = true;
  }
  OrbRecord* orb = RecordOfObject(object);
  ObDraw* draw = dynamic_cast<ObDraw*>(object);
  if (!orb || !draw) return OB_STEP_NEXT_NOW;
  float dt = float(FrameMilliseconds());
  switch (orb->state) {
  case ORB_GROWING:
    // At 16 ms a frame this adds 0.048. The last step may overshoot and is cut back to full scale
    // before the orb becomes active.
    orb->scale += ORB_GROW_RATE * dt;
    draw->SetVisibility(true);
    if (orb->scale >= ORB_FULL_SCALE) {
      orb->scale = ORB_FULL_SCALE;
      orb->state = ORB_ACTIVE;
    }
    break;
  case ORB_VANISHING:
    orb->scale -= ORB_GROW_RATE * dt;
    if (orb->scale <= ORB_MIN_SCALE) {
      orb->scale = ORB_MIN_SCALE;
      orb->state = ORB_HIDDEN;
      draw->SetVisibility(false);
      draw->SetObjectCollision(false);
    }
    break;
  case ORB_ACTIVE:
    orb->scale = ORB_FULL_SCALE;
    draw->SetVisibility(true);
    // Runs on each frame the orb is active and undoes the switch-off made by a pick or a vanish. A
    // pick must therefore also change the state, or collision would come straight back.
    draw->SetObjectCollision(true);
    break;
  default: break;
  }
  draw->SetScaleXYZ(orb->scale, orb->scale, orb->scale);
  return OB_STEP_NEXT_NOW;
}

namespace {

void GlideAlongMainSpline(OrbRecord* orb, ObPosition* object, float dt) {
  ObSpline* spline = HeroMainSpline();
  // The glide runs forwards along the spline; an orb at or past its target stays where it is.
  if (!spline || !(orb->targetParam > orb->currentParam)) return;
  float speed = g_HeroState.runSpeed * SplineSpeedFactor(g_HeroState.heroMainSplineId);
  float gap = orb->targetParam - orb->currentParam;
  // Within 0.001 of the target the step shrinks with the gap: at a gap of 0.0005 it is half the
  // full step, so the orb slows as it arrives. The line after caps it at the gap, so it cannot
  // pass the target.
  float step = gap > 0.001f ? speed * dt : gap * 1000.0f * speed * dt;
  orb->currentParam += step < gap ? step : gap;
  MpVector3D at = {};
  spline->GetPositionAt(orb->currentParam, &at);
  // The spline supplies x and z; the orb keeps the height it had when it was placed.
  at.y = orb->height;
  object->SetPosition(&at, OB_SPACE_WORLD);
}

}  // namespace

int ChaseOrbPickStep(ObBase* object, uint32_t) {
  OrbRecord* orb = RecordOfObject(object);
  ObPosition* position = dynamic_cast<ObPosition*>(object);
  if (!orb || !position) return OB_STEP_NEXT_NOW;
  uint32_t dt = uint32_t(FrameMilliseconds());
  // PickVerdict starts this timer on the orb that was not picked. Its end also switches off the
  // shared emitter, which bounds how long the wrong-pick effect runs.
  if (orb->vanishTimer > 0) {
    orb->vanishTimer -= int32_t(dt);
    if (orb->vanishTimer <= 0) {
      orb->vanishTimer = 0;
      orb->state = ORB_VANISHING;
      if (ObEmitter* effect = dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(g_OrbGame.effectEmitterId)))
        effect->SetEmitterOnOff(false);
    }
  }
  // All three must hold. An orb touched while still growing, or after the question has closed,
  // gives no verdict.
  if (orb->state == ORB_ACTIVE && TouchedByHero(position) && g_GateQuestionOpen) {
    orb->state = ORB_VANISHING;
    PickVerdict(orb);
    position->SetObjectCollision(false);
  }
  GlideAlongMainSpline(orb, position, float(dt));
  return OB_STEP_NEXT_NOW;
}

// The orbs of kinds 1 and 2 are picked by this step too.
int ValueOrbPickupStep(ObBase* object, uint32_t) {
  OrbRecord* orb = RecordOfObject(object);
  ObPosition* position = dynamic_cast<ObPosition*>(object);
  // A handler that accepts the orb moves it out of the active state, so a touch that lasts several
  // frames counts once.
  if (!orb || !position || orb->state != ORB_ACTIVE || !TouchedByHero(position)) return OB_STEP_NEXT_NOW;
  switch (g_LevelValues.MissionKind) {
  case 1: CarryOrbTaken(orb); break;
  case 2: MultiOrbPick(orb); break;
  default: ValueOrbTaken(orb); break;
  }
  return OB_STEP_NEXT_NOW;
}

void ValueOrbTaken(OrbRecord* orb) {
  orb->state = ORB_VANISHING;
  if (ObPosition* position = ObGetPositionObject(orb->objectId)) position->SetObjectCollision(false);
  g_OrbGame.sum += orb->value;
  // The sum stops at zero: 3 with an orb of -5 gives 0, and a following +4 then gives 4, not 2.
  if (g_OrbGame.sum < 0) g_OrbGame.sum = 0;
  ShowSum();
  GamePlaySound(SND_VALUE, nullptr);
}

namespace {

// The reset orb's own record: a scale and a state, in the object's user data.
struct ResetOrbRecord {
  float scale;
  int32_t state;
};
// One record for the level, so the code serves a single reset orb; a second one would share its
// scale and state.
ResetOrbRecord s_resetOrb;

}  // namespace

void ResetOrbInit(ObBase* object, uint32_t) {
  ObDraw* draw = dynamic_cast<ObDraw*>(object);
  if (!draw) return;
  draw->SetVisibility(true);
  draw->SetObjectCollision(true);
  s_resetOrb = {1.0f, ORB_ACTIVE};
  draw->SetUserData(uint32_t(uintptr_t(&s_resetOrb)));
}

int ResetOrbStep(ObBase* object, uint32_t) {
  ObAnim* orb = dynamic_cast<ObAnim*>(object);
  // Null until ResetOrbInit has stored the record, and the step then does nothing.
  ResetOrbRecord* record = orb ? reinterpret_cast<ResetOrbRecord*>(uintptr_t(orb->GetUserData())) : nullptr;
  if (!record) return OB_STEP_NEXT_NOW;
  float dt = float(FrameMilliseconds());
  if (record->state == ORB_GROWING) {
    // A full unit of scale per second, so growing back from 0.01 takes about 990 ms.
    record->scale += dt / 1000.0f;
    if (record->scale >= 1.0f) {
      record->scale = 1.0f;
      record->state = ORB_ACTIVE;
      orb->SetObjectCollision(true);
    }
  } else if (record->state == ORB_ACTIVE) {
    if (TouchedByHero(orb)) {
      g_OrbGame.sum = 0;
      ShowSum();
      orb->SetObjectCollision(false);
      // Leaving the active state keeps a lasting touch from clearing the sum again on the next
      // frame.
      record->state = ORB_VANISHING;
      GamePlaySound(SND_RESET_ORB, nullptr);
      orb->ChangeAnim(1, 0, 200, 0xFFFF, 1.0f);
      orb->StartTUVAnim(3, 0, 0xFFFF, 1.0f);
    }
  } else if (record->state == ORB_VANISHING) {
    // Shrinks slowly, then fast: 1.0 to 0.5 takes 2500 ms, and from there to 0.01 about 245 ms.
    // With the regrowth, the orb can be used again roughly 3.7 seconds after the touch.
    record->scale -= dt * (record->scale >= 0.5f ? 1.0f / 5000.0f : 1.0f / 500.0f);
    if (record->scale <= ORB_MIN_SCALE) {
      orb->ChangeAnim(0, 0, 200, 0, 1.0f);
      orb->StartTUVAnim(2, 0, 0xFFFF, 1.0f);
      record->scale = ORB_MIN_SCALE;
      // Goes straight to growing instead of hidden, so the reset orb keeps coming back.
      record->state = ORB_GROWING;
    }
  }
  orb->SetScaleXYZ(record->scale, record->scale, record->scale);
  return OB_STEP_NEXT_NOW;
}

// With redeal false a new question begins: the sum is cleared after a delay and the exit sign
// shows the new text. With redeal true just the orb values change, and the hero keeps his sum.
void DealOrbValues(bool redeal) {
  if (!redeal) g_OrbGame.counterResetTimer = COUNTER_RESET;
  g_OrbGame.redealWarned = false;
  StartTUVAll(1);
  uint32_t count = g_LevelObjects.orbCount < g_Orbs.count ? g_LevelObjects.orbCount : g_Orbs.count;
  g_OrbGame.valueOrbCount = count;
  // Set before the early return below, so the countdown restarts even when there are no values to
  // deal.
  g_OrbGame.redealCountdown = g_OrbGame.redealPeriod;
  const UtStrFixed<256> blanks("  ", R0_STRING_ANSI);
  for (uint32_t i = 0; i < g_Orbs.count; ++i) {
    OrbRecord& orb = g_Orbs.records[i];
    // Orbs that are gone or going grow in again from nothing; those growing or active keep their
    // size and just change their label.
    if (orb.state == ORB_HIDDEN || orb.state == ORB_VANISHING) {
      orb.state = ORB_GROWING;
      orb.scale = 0;
    }
    OrbLabelSet(&orb, blanks, false);
    orb.answer = ORB_NO_ANSWER;
  }
  uint32_t values = g_QuestionSet.OrbValueCount < ORB_VALUE_SLOTS ? g_QuestionSet.OrbValueCount : ORB_VALUE_SLOTS;
  if (!values || !count) return;
  int32_t* value = g_QuestionSet.OrbValues;
  // Shuffles the question set's own array in place, so the next deal starts from this order.
  Shuffle(value, values);
  uint32_t order[ORB_CAPACITY];
  ShuffledOrbs(order, count);
  for (uint32_t i = 0; i < count; ++i) {
    OrbRecord& orb = g_Orbs.records[order[i]];
    // Values repeat when there are more orbs than values: with five values, the sixth orb dealt
    // takes the first value again.
    orb.value = value[i % values];
    // The sign is written apart from the digits, so the number is appended without its own: -7
    // reads as a minus, a space and 7.
    UtStrFixed<256> label(orb.value >= 1 ? "+ " : "- ", R0_STRING_ANSI);
    label.AppendLong(orb.value >= 1 ? orb.value : -long(orb.value));
    OrbLabelSet(&orb, label, false);
  }
  if (!redeal) {
    int32_t question = g_QuestionSet.CurrentQuestion;
    // The index is checked because the current question can run past the table; the sign then
    // keeps its old text.
    if (question >= 0 && question < int32_t(QUESTION_SLOTS)) g_OrbGame.exitLabel = g_QuestionSet.QuestionTexts[question];
    ShowExitSign();
  }
}

int OrbTimersStep(ObBase*, uint32_t) {
  int32_t dt = FrameMilliseconds();
  if (g_OrbGame.counterResetTimer > 0) {
    g_OrbGame.counterResetTimer -= dt;
    // Resting at zero makes the clearing happen once for each time DealOrbValues starts the timer.
    if (g_OrbGame.counterResetTimer <= 0) {
      g_OrbGame.counterResetTimer = 0;
      g_OrbGame.sum = 0;
      ShowSum();
    }
  }
  if (g_OrbGame.effectTimer > 0) {
    g_OrbGame.effectTimer -= dt;
    if (g_OrbGame.effectTimer <= 0) {
      g_OrbGame.effectTimer = 0;
      Show(g_OrbGame.effectEmitterId, false);
    }
  }
  // The timed redeal belongs to kind 3, and it waits until the first deal has set the countdown.
  if (g_LevelValues.MissionKind != 3 || !g_QuestionSet.OrbsReady) return OB_STEP_NEXT_NOW;
  g_OrbGame.redealCountdown -= dt;
  // The flag gives one warning per deal, five seconds before the change; DealOrbValues clears it.
  if (g_OrbGame.redealCountdown <= REDEAL_WARNING && !g_OrbGame.redealWarned) {
    g_OrbGame.redealWarned = true;
    GamePlaySound(SND_WARNING, nullptr);
    StartTUVAll(0);
  }
  if (g_OrbGame.redealCountdown <= 0) {
    StartTUVAll(1);
    GamePlaySound(SND_REDEAL, nullptr);
    // Also sets the countdown back to its full period, which ends this branch until the next time.
    DealOrbValues(true);
  }
  return OB_STEP_NEXT_NOW;
}

namespace {

SnSoundID DoorSoundOf(uint32_t type) {
  switch (type) {
  case 0x204000C5: return 0x81A0001E;
  case 0x204000EB: return 0x81A00026;
  case 0x2040013E: return 0x81A0002C;
  // HandInSum takes 0 as no sound for this door.
  default: return 0;
  }
}

// The exit door when the hero stands within reach of the point 3 units
// along minus x from it, else null.
ObPosition* ExitDoorInReach() {
  ObPosition* hero = Hero();
  ObPosition* door = ObGetPositionObject(g_MissionPositions.exitDoorId);
  if (!hero || !door) return nullptr;
  MpVector3D heroAt = {}, doorAt = {}, apart;
  hero->GetPosition(&heroAt, OB_SPACE_WORLD);
  door->GetPosition(&doorAt, OB_SPACE_WORLD);
  doorAt.x -= 3.0f;
  MpVector3DSubtract(&heroAt, &doorAt, &apart);
  // Compares squares, which spares a root: 250 is a reach of about 15.8 units. For a door at x =
  // 10 the point is x = 7, so a hero level with it at x = 22 is in reach (225) and at x = 23 is
  // not (256).
  return MpVector3DLengthSquared(&apart) > 250.0f ? nullptr : door;
}

// A wrong hand-in: the wrong-pick delta while the hero has health left,
// its sound, the flash and the wrong marker.
void HandInWrong() {
  if (g_HeroState.health >= 1) g_HeroState.health += g_HeroState.healthWrong;
  GamePlaySound(SND_HAND_WRONG, nullptr);
  g_OrbGame.wrongFeedbackTimer = WRONG_FEEDBACK;
  g_OrbGame.wrongMarkerTimer = WRONG_FEEDBACK;
}

void OpenDoorStep(ObPosition* door, int32_t step) {
  if (ObAnim* opening = dynamic_cast<ObAnim*>(door)) opening->ChangeAnim(step, 0, 0, ANIM_ONCE, 1.0f);
}

}  // namespace

void HandInSum() {
  ObPosition* door = ExitDoorInReach();
  if (!door) return;
  int32_t question = g_QuestionSet.CurrentQuestion;
  if (question < 0 || question >= int32_t(QUESTION_SLOTS)) return;
  // The sum must match exactly. A wrong hand-in leaves both sum and question as they were, so the
  // hero can go on collecting.
  if (g_OrbGame.sum != g_QuestionSet.NumericAnswers[question]) {
    HandInWrong();
    return;
  }
  // The question index serves as the door's animation number, so each solved question plays the
  // next one.
  OpenDoorStep(door, question);
  if (question == 1) {
    if (SnSoundID sound = DoorSoundOf(door->GetType())) GamePlaySound(sound, door);
  }
  GamePlaySound(SND_HAND_RIGHT, nullptr);
  // Advanced before the deal, because DealOrbValues reads the current question for the exit sign.
  ++g_QuestionSet.CurrentQuestion;
  if (g_QuestionSet.CurrentQuestion >= int32_t(g_QuestionSet.QuestionCount))
    g_OrbGame.allAnswered = true;
  else
    DealOrbValues(false);
}

namespace {

constexpr uint32_t CARRY_ORBS = 4, CARRY_DISTRACTERS = 3;

// The current question, or -1 when there is none to set up.
int32_t OpenQuestion() {
  int32_t q = g_QuestionSet.CurrentQuestion;
  // Both the number of questions loaded and the table size bound the index: with three questions,
  // index 3 already gives -1.
  return q >= 0 && q < int32_t(g_QuestionSet.QuestionCount) && q < int32_t(QUESTION_SLOTS) ? q : -1;
}

uint32_t Capped(uint32_t count, uint32_t limit) { return count < limit ? count : limit; }

// A right pick of kinds 1 and 2: the question advances once its correct
// answers are all picked, and the next is set up, or after the last the
// exit opens; false while the question wants more.
bool CorrectPickCounted(void (*setup)()) {
  int32_t q = g_QuestionSet.CurrentQuestion;
  if (q < 0 || q >= int32_t(QUESTION_SLOTS)) return false;
  // With two correct answers wanted, the first pick counts to 1 and returns false; the second
  // reaches 2, clears the count and moves to the next question.
  if (++g_QuestionSet.CorrectPicks < g_QuestionSet.CorrectCount[q]) return false;
  g_QuestionSet.CorrectPicks = 0;
  if (q <= int32_t(g_QuestionSet.QuestionCount)) ++g_QuestionSet.CurrentQuestion;
  if (g_QuestionSet.CurrentQuestion >= int32_t(g_QuestionSet.QuestionCount))
    g_OrbGame.allAnswered = true;
  else
    setup();
  return true;
}

// The four orbs of the current question, nothing carried.
void CarryOrbsDeal() {
  // Leaves CorrectPicks alone, so dealing again in the middle of a question keeps the progress
  // made.
  g_OrbGame.carriedOrbId = 0;
  ShowThought(UtStrFixed<256>("?", R0_STRING_ANSI));
  // Done before the checks, so the old answers go away even when no question is left to deal.
  ClearAnswers();
  int32_t q = OpenQuestion();
  uint32_t count = Capped(g_Orbs.count, CARRY_ORBS);
  if (q < 0 || !count) return;
  uint32_t order[ORB_CAPACITY];
  // The order covers the whole pool though four orbs at most are used, so the answers turn up on
  // different orbs from deal to deal.
  ShuffledOrbs(order, g_Orbs.count);
  // One position gets the correct answer and the others take the distracters in turn: if it is 2,
  // positions 0, 1 and 3 get distracters 0, 1 and 2. Even a pool of fewer than four orbs has the
  // correct one.
  uint32_t correct = uint32_t(RandomInt(int(count)));
  uint32_t distracter = 0;
  for (uint32_t i = 0; i < count; ++i) {
    OrbRecord& orb = g_Orbs.records[order[i]];
    if (i == correct)
      PutAnswerOn(orb, ORB_CORRECT, g_QuestionSet.CorrectAnswers[q * QUESTION_MAX_CORRECT]);
    else if (distracter < CARRY_DISTRACTERS)
      PutAnswerOn(orb, ORB_WRONG, g_QuestionSet.Distracters[q * QUESTION_MAX_DISTRACTERS + distracter++]);
  }
}

}  // namespace

// Begins a question, where CarryOrbsDeal by itself also serves between two right answers of the
// same one.
void CarryOrbSetup() {
  DoorsReset();
  g_QuestionSet.CorrectPicks = 0;
  CarryOrbsDeal();
}

void CarryOrbTaken(OrbRecord* orb) {
  // One orb at a time: while something is carried, other orbs ignore the touch and stay active.
  if (!orb || g_OrbGame.carriedOrbId || orb->answer == ORB_NO_ANSWER) return;
  orb->state = ORB_VANISHING;
  if (ObPosition* position = ObGetPositionObject(orb->objectId)) position->SetObjectCollision(false);
  // Just the id is kept. The answer stays on the record, where the hand-in reads it.
  g_OrbGame.carriedOrbId = orb->objectId;
  ShowThought(orb->label);
}

void CarryOrbHandIn() {
  OrbRecord* carried = OrbRecordOf(g_OrbGame.carriedOrbId);
  // The door is looked for once something is carried, so empty hands never count as a wrong
  // answer.
  ObPosition* door = carried ? ExitDoorInReach() : nullptr;
  if (!door) return;
  // Copied before the record is cleared. A wrong orb is thereby used up, while the others of the
  // deal can still be picked.
  int32_t answer = carried->answer;
  carried->answer = ORB_NO_ANSWER;
  g_OrbGame.carriedOrbId = 0;
  ShowThought(UtStrFixed<256>("?", R0_STRING_ANSI));
  if (answer != ORB_CORRECT) {
    HandInWrong();
    return;
  }
  // Reads the count before CorrectPickCounted raises it, so the first right hand-in plays
  // animation 0 and the second animation 1.
  OpenDoorStep(door, int32_t(g_QuestionSet.CorrectPicks));
  GamePlaySound(SND_HAND_RIGHT, nullptr);
  // A question that wants more right answers deals its orbs again.
  if (!CorrectPickCounted(CarryOrbSetup)) CarryOrbsDeal();
}

void MultiOrbSetup() {
  g_QuestionSet.CorrectPicks = 0;
  ClearAnswers();
  int32_t q = OpenQuestion();
  if (q < 0 || !g_Orbs.count) return;
  // The caps keep the text index inside this question's own block; a larger count would read the
  // next question's answers.
  uint32_t distracters = Capped(g_QuestionSet.DistracterCount[q], QUESTION_MAX_DISTRACTERS);
  uint32_t correct = Capped(g_QuestionSet.CorrectCount[q], QUESTION_MAX_CORRECT);
  uint32_t order[ORB_CAPACITY];
  ShuffledOrbs(order, g_Orbs.count);
  // Runs on through both loops, so no orb gets two answers, and both stop when the pool is used
  // up.
  uint32_t next = 0;
  for (uint32_t i = 0; i < distracters && next < g_Orbs.count; ++i)
    PutAnswerOn(g_Orbs.records[order[next++]], ORB_WRONG, g_QuestionSet.Distracters[q * QUESTION_MAX_DISTRACTERS + i]);
  for (uint32_t i = 0; i < correct && next < g_Orbs.count; ++i)
    PutAnswerOn(g_Orbs.records[order[next++]], ORB_CORRECT, g_QuestionSet.CorrectAnswers[q * QUESTION_MAX_CORRECT + i]);
}

void MultiOrbPick(OrbRecord* orb) {
  if (!orb || orb->answer == ORB_NO_ANSWER) return;
  int32_t answer = orb->answer;
  // The orb is cleared and sent off before the pick is counted: the last right pick deals the next
  // question at once, and that may put a new answer on this same orb.
  orb->answer = ORB_NO_ANSWER;
  orb->state = ORB_VANISHING;
  if (ObPosition* position = ObGetPositionObject(orb->objectId)) position->SetObjectCollision(false);
  if (answer == ORB_WRONG) {
    if (g_HeroState.health > 0) g_HeroState.health += g_HeroState.healthWrong;
    GamePlaySound(SND_WRONG, nullptr);
    g_OrbGame.wrongFeedbackTimer = WRONG_FEEDBACK;
    return;
  }
  GamePlaySound(SND_RIGHT, nullptr);
  // The result is not needed. While more answers are wanted the remaining orbs stay as they are,
  // without the new deal the carry mission makes.
  CorrectPickCounted(MultiOrbSetup);
}

void QuestionSetupForKind() {
  switch (g_LevelValues.MissionKind) {
  case 1: CarryOrbSetup(); break;
  case 2: MultiOrbSetup(); break;
  case 3: DealOrbValues(false); break;
  // Other kinds get no deal here.
  default: break;
  }
}

void ThoughtOrbInit(ObBase* object, uint32_t) {
  ObDraw* orb = dynamic_cast<ObDraw*>(object);
  if (!orb) return;
  g_OrbGame.sum = 0;
  g_OrbGame.thoughtOrbId = uint32_t(orb->GetID());
  g_OrbGame.counterResetTimer = 0;
  g_OrbGame.exitLabel.Assign(" ", R0_STRING_ANSI);
  UtStrFixed<256> name("ThoughtOrb", R0_STRING_ANSI);
  const uint16_t slot = LABEL_SLOT;
  // Must come before ShowThought, which draws into the texture and size filled in here.
  MakeObjectText(orb, name.GetRecord(), slot, 0, &g_OrbGame.sumSize, &g_OrbGame.sumTexture);
  ShowThought(UtStrFixed<256>("?", R0_STRING_ANSI));
  // A level without an exit door simply gets no sign. The sign stays blank until DealOrbValues
  // gives it the question's text.
  if (ObDraw* door = GetDrawObject(g_MissionPositions.exitDoorId)) {
    UtStrFixed<256> exitName("ExitS", R0_STRING_ANSI);
    MakeObjectText(door, exitName.GetRecord(), slot, 0, &g_OrbGame.exitSize, &g_OrbGame.exitTexture);
    ShowExitSign();
  }
  orb->SetScaleUniform(1.25f);
  orb->SetVisibility(false);
  if (ObPosition* hero = Hero()) {
    const MpVector3D above = {0, 5, 0};
    // As the hero's child, set 5 units up, the orb follows him without a step of its own.
    hero->AddChildAt(orb, &above);
  }
}
