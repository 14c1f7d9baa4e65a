// The boss battle: its set-up, the flight camera, the target, the cannon's
// shot and the reticle. The camera flies a spline past the boss and halts
// at each of its parts, where four targets on a carrier keep changing the
// answers they show; four right hits destroy the part.
#include "BossBattle.h"

#include "AnswerOrbs.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "ObAnim.h"
#include "ObBase.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "MpVector3D.h"
#include "SoundEvents.h"
#include "ZorbitTALLY.h"
#include "ObDraw.h"
#include "QuestionSet.h"
#include "R0MaterialHandle.h"
#include "R0GrText.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "UtString.h"
#include "VehicleRide.h"

#include <algorithm>
#include <iterator>

// Drives the battle from a few shared records. BossFlight runs once per frame: it plays out a
// defeat, or else closes a finished question, moves the camera on, places the cannon and bar, and
// shows or starts the next targets. The running flag hands control over: ShowAndStart sets it,
// which halts the flight and lets the target timers count, and BossAdvance clears it for the next
// question. The question index in g_QuestionSet selects the carrier, answers, part and path entry
// together. BossLevelValuesSet must come before BossBuildQuestionPath, which reads the camera
// spline id, and BossBattleReset wipes what both of them store.
BossBattleLevel g_BossLevel;
BossBattleState g_BossBattle;

namespace {

constexpr float START_RATE = 0.000008f;
constexpr float PATH_END = 0.999f;
constexpr int32_t SHOW_TIME = 5000, SHOW_SPREAD = 1000, EMPTY_TIME = 1000, RESTART_TIME = 1200;
// Health points. The full 100 lasts for 20 wrong hits or 50 right answers left to vanish.
constexpr int32_t MISSED_COST = 2, WRONG_COST = 5;
constexpr uint32_t SND_HIT_WRONG = 0x81A00015, SND_WRONG_AT = 0x1A00006;
constexpr uint32_t SND_HIT_RIGHT = 0x81A00013, SND_RIGHT_AT = 0x1A0000A;
constexpr uint32_t SND_MISSED[3] = {0x1A00003, 0x1A00004, 0x1A00005};
constexpr uint32_t SND_NEXT = 0x1A00002;
constexpr uint32_t OWN_SETTINGS = 0xFFFFFFFE;
constexpr uint16_t TOP_PRIORITY = 0xFFFF, LOOPED = 0xFFFF;

// Kept outside the two records, so BossBattleReset and BossResetBattle leave it alone; only
// BossProgressRateReset and BossSkipQuestion set it.
float s_rate = START_RATE;

BossBattleState& Boss() { return g_BossBattle; }
int32_t& Question() { return g_QuestionSet.CurrentQuestion; }

// An id of 0, or an object of another type, gives null, so Change quietly does nothing for parts
// that are not there.
ObAnim* AnimOf(uint32_t id) { return id ? dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)) : nullptr; }
void Change(uint32_t id, int32_t anim, float blend, uint16_t loops = 0, float scale = 1.0f) {
  if (ObAnim* object = AnimOf(id)) object->ChangeAnim(anim, 0, blend, loops, scale);
}
void Show(uint32_t id, bool on) {
  if (ObDraw* object = id ? GetDrawObject(id) : nullptr) object->SetVisibility(on);
}
void Collide(uint32_t id, bool on) {
  if (ObPosition* object = id ? ObGetPositionObject(id) : nullptr) object->SetObjectCollision(on);
}
void PlayAt(uint32_t sound, uint32_t id) {
  SnChannelID channel = 0xFFFF;
  SnSoundManager::PlaySound(sound, &channel, OWN_SETTINGS, TOP_PRIORITY, true, id ? ObGetPositionObject(id) : nullptr);
}

void Hurt(int32_t cost) {
  // Health already at or below zero returns here, so a later hit cannot start the restart
  // countdown over. Health may end below zero: 3 less a wrong hit's 5 leaves -2, which is why the
  // tests use <= 0.
  if (g_HeroState.health <= 0) return;
  g_HeroState.health -= cost;
  if (g_HeroState.health <= 0) Boss().restartCountdown = RESTART_TIME;
}

const UtStrFixed<256>& Blank() {
  static const UtStrFixed<256> blank(" ", R0_STRING_ANSI);
  return blank;
}

// Which carrier question q uses; q is at least -1.
uint32_t CarrierOf(int32_t q) { return uint32_t(q < 0 ? -q : q) % BOSS_CARRIERS; }

// Answers lie in one flat array with a fixed stride per question, so q must have passed
// BossQuestionValid; an index of -1 would read before the array.
const QuestionText& RightAnswer(int32_t q, uint32_t i) { return g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + i]; }
const QuestionText& WrongAnswer(int32_t q, uint32_t i) { return g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS * q + i]; }

}  // namespace

// ---- records ----

void BossBattleReset() {
  g_BossBattle = BossBattleState();
  g_BossLevel = BossBattleLevel();
}

void BossProgressRateReset() { s_rate = START_RATE; }
float BossProgressRate() { return s_rate; }

void BossLevelValuesSet() {
  g_BossLevel.cameraSplineId = BOSS_CAMERA_SPLINE;
  g_BossLevel.cannonSplineId = BOSS_CANNON_SPLINE;
  for (uint32_t i = 0; i < BOSS_QUESTIONS; ++i) {
    // Marker ids run downwards as the question index rises, as the path markers do in
    // BossBuildQuestionPath.
    g_BossLevel.partMarkerIds[i] = BOSS_FIRST_PART_MARKER - i;
    g_BossLevel.carrierMarkerIds[i] = BOSS_FIRST_CARRIER_MARKER - i;
  }
}

void BossBuildQuestionPath() {
  float* path = Boss().path;
  for (uint32_t i = 0; i < BOSS_QUESTIONS; ++i)
    path[i] = SplineTimeNear(BOSS_LAST_PATH_MARKER - i, g_BossLevel.cameraSplineId);
  // Two parts sit close behind the ones before them: the flight halts a
  // little earlier there.
  path[9] -= 0.002f;
  path[18] -= 0.003f;
  // One entry past the last question, so path needs BOSS_QUESTIONS + 1 places.
  path[BOSS_QUESTIONS] = PATH_END;
}

bool BossQuestionValid(int32_t q) {
  // The smallest of the three limits wins, so neither the level's arrays nor the question set is
  // read past its end. Both resting values of the index fail the test: -1 after a restart and the
  // count once the last question is done.
  const uint32_t limit = std::min(BOSS_QUESTIONS, std::min(g_QuestionSet.QuestionCount, QUESTION_SLOTS));
  return q >= 0 && q < int32_t(limit);
}

// ---- questions ----

void BossSetUpTargets() {
  // Clears the targets of all carriers first, then fills only the carrier of the current question.
  // The caller must set the question index beforehand.
  BossBattleState& boss = Boss();
  boss.rightHits = 0;
  for (uint32_t id : boss.targetIds) {
    Collide(id, true);
    OrbRecord* target = OrbRecordOf(id);
    if (!target) continue;
    target->state = ORB_HIDDEN;
    if (target->answer != ORB_NO_ANSWER) OrbLabelSet(target, Blank(), false);
    else target->label = Blank();
    target->answer = ORB_NO_ANSWER;
  }
  const int32_t q = Question();
  // Past the last question there is nothing to show: the flight goes on to
  // its end with the targets hidden.
  if (!BossQuestionValid(q)) return;
  const uint32_t* carrier = &boss.targetIds[CarrierOf(q) * BOSS_TARGETS_PER_CARRIER];
  uint32_t order[BOSS_TARGETS_PER_CARRIER];
  std::copy(carrier, carrier + BOSS_TARGETS_PER_CARRIER, order);
  // Mixes the four ids by random swaps, so the wrong answer, the right answer and the two blanks
  // land on different targets each time. The literal 4 must match the size of order.
  for (int swap = 0; swap < 100; ++swap) std::swap(order[RandomInt(4)], order[RandomInt(4)]);
  for (uint32_t i = 0; i < BOSS_TARGETS_PER_CARRIER; ++i) {
    OrbRecord* target = OrbRecordOf(order[i]);
    if (!target) continue;
    target->state = ORB_ACTIVE;
    // The random extra keeps the four targets from changing in the same moment. The blank ones
    // wait out this time too before they first show an answer.
    target->vanishTimer = SHOW_TIME + RandomInt(SHOW_SPREAD);
    if (i == 0) {
      target->answer = ORB_WRONG;
      OrbLabelSet(target, WrongAnswer(q, 0), false);
    } else if (i == 1) {
      target->answer = ORB_CORRECT;
      OrbLabelSet(target, RightAnswer(q, 0), false);
    } else {
      target->answer = ORB_NO_ANSWER;
      OrbLabelSet(target, Blank(), false);
    }
  }
  // Answer 0 of both kinds is already on show, so the rotation goes on from 1; BossTargetTimer
  // wraps it when there is no second answer.
  boss.nextRight = 1;
  boss.nextWrong = 1;
}

void BossQuestionCheck() {
  BossBattleState& boss = Boss();
  // questionDone lets the fourth hit start the cooldown once; without it the 100 would be set
  // afresh each frame and BossAdvance would never get to the end of it.
  if (boss.rightHits < 4 || boss.questionDone) return;
  boss.questionDone = true;
  boss.advanceCooldown = 100;
  if (BossQuestionValid(Question())) Change(boss.partIds[Question()], 4, 0, LOOPED);
}

void BossTargetTimer(OrbRecord* target, int32_t dt) {
  BossBattleState& boss = Boss();
  // Time counts only while the question runs, so answers shown during the approach cannot expire
  // and cost health.
  if (!target || !boss.running || target->state != ORB_ACTIVE) return;
  target->vanishTimer -= dt;
  if (target->vanishTimer > 0) return;
  const int32_t q = Question();
  // A target alternates between blank and answer: a blank one whose time is up draws a right or
  // wrong answer for 5000 ms, and an answer whose time is up goes blank for 1000 ms.
  if (target->answer == ORB_NO_ANSWER) {
    if (!BossQuestionValid(q)) return;
    const bool right = RandomInt(100) < 50;
    const uint32_t count = right ? g_QuestionSet.CorrectCount[q] : g_QuestionSet.DistracterCount[q];
    uint32_t& next = right ? boss.nextRight : boss.nextWrong;
    const uint32_t limit = right ? QUESTION_MAX_CORRECT : QUESTION_MAX_DISTRACTERS;
    // Wraps before the read. With three right answers the index goes 1, 2, 0, 1, since the
    // increment below may leave it equal to the count.
    if (next >= count || next >= limit) next = 0;
    target->answer = right ? ORB_CORRECT : ORB_WRONG;
    OrbLabelSet(target, right ? RightAnswer(q, next) : WrongAnswer(q, next), false);
    ++next;
    target->vanishTimer = SHOW_TIME;
    // BossTargetHit switched collision off, so a target can be hit again only once it has a new
    // answer.
    Collide(target->objectId, true);
    return;
  }
  target->vanishTimer = EMPTY_TIME;
  OrbLabelSet(target, Blank(), false);
  // Only a right answer left unshot costs health; a wrong one vanishes for free. The answer is
  // cleared after this test because the test still needs it.
  if (target->answer == ORB_CORRECT) {
    Hurt(MISSED_COST);
    boss.cannonHurt = false;
    Change(target->objectId, 10, 100);
    PlayAt(SND_MISSED[boss.soundCycle], target->objectId);
    boss.soundCycle = (boss.soundCycle + 1) % 3;
  }
  target->answer = ORB_NO_ANSWER;
}

void BossTargetHit(OrbRecord* target) {
  // Blank targets are ignored. As the answer is cleared at the end, a second hit on the same
  // target in the same frame counts for nothing.
  if (!target || (target->answer != ORB_CORRECT && target->answer != ORB_WRONG)) return;
  BossBattleState& boss = Boss();
  target->vanishTimer = EMPTY_TIME;
  OrbLabelSet(target, Blank(), false);
  if (target->answer == ORB_WRONG) {
    Hurt(WRONG_COST);
    SnSoundManager::PlaySoundDefault(SND_HIT_WRONG, nullptr);
    PlayAt(SND_WRONG_AT, target->objectId);
    boss.cannonHurt = false;
    Change(target->objectId, 8, 200);
  } else {
    ++g_QuestionSet.CorrectPicks;
    // The index decides how much of the bar is blanked: question 3 covers materials 2 to 5, and
    // question 23 reaches the last one, 25. The further hits on one part repeat the same range.
    const int32_t q = Question();
    // The bar empties from its start as the parts fall.
    if (ObDraw* bar = boss.barId ? GetDrawObject(boss.barId) : nullptr)
      for (int32_t m = 2; m <= q + 2 && m <= 25; ++m)
        if (R0MaterialHandle* material = bar->GetOwnMaterialAt(m))
          R0MaterialHandleSetTexture(material, boss.alphaTexture);
    // Counted before the animation call, because the count itself is the part's animation id, 1 to
    // 4.
    ++boss.rightHits;
    if (BossQuestionValid(q)) Change(boss.partIds[q], boss.rightHits, 0, LOOPED);
    SnSoundManager::PlaySoundDefault(SND_HIT_RIGHT, nullptr);
    PlayAt(SND_RIGHT_AT, target->objectId);
    Change(target->objectId, 13, 200);
  }
  Collide(target->objectId, false);
  target->answer = ORB_NO_ANSWER;
}

void BossAdvance(int32_t dt) {
  BossBattleState& boss = Boss();
  // Zero means no advance is pending. With frames of 16 ms the cooldown of 100 runs out on the
  // seventh call.
  if (!boss.advanceCooldown) return;
  boss.advanceCooldown -= dt;
  if (boss.advanceCooldown > 0) return;
  boss.questionDone = false;
  // Signed: a restart leaves the index at -1, and its advance opens question 0.
  int32_t& q = Question();
  // The index stops at BOSS_QUESTIONS, one past the last question; BossSetUpTargets then leaves
  // all targets hidden.
  if (q < int32_t(BOSS_QUESTIONS)) {
    ++q;
    BossSetUpTargets();
    if (BossQuestionValid(q)) {
      BossPlaceCarrier();
      for (uint32_t j = 0; j < BOSS_TARGETS_PER_CARRIER; ++j)
        Change(boss.targetIds[CarrierOf(q) * BOSS_TARGETS_PER_CARRIER + j], 15, 200, LOOPED);
    }
  }
  boss.targetsShown = false;
  Change(boss.cannonId, 16, 100, LOOPED);
  SnSoundManager::PlaySoundDefault(SND_NEXT, nullptr);
  // The subtraction can overshoot, say from 4 to -12, and a negative value would count as pending
  // and advance again on the next frame.
  boss.advanceCooldown = 0;
  boss.running = false;
}

void BossSkipQuestion() {
  BossBattleState& boss = Boss();
  // Two and a half times the start rate, to reach the next part sooner. The choice is made at the
  // skip, so from a progress of 0.85 a skip brings the normal rate back.
  s_rate = boss.progress >= 0.85f ? START_RATE : 0.00002f;
  int32_t& q = Question();
  if (q < int32_t(BOSS_QUESTIONS)) ++q;
  BossSetUpTargets();
  if (BossQuestionValid(q)) BossPlaceCarrier();
  boss.targetsShown = false;
  boss.running = false;
  Change(boss.cannonId, 16, 100, LOOPED);
}

void BossDrawCamPos() {
  UtString line("campos:   ", R0_STRING_ANSI);
  line.AppendFloat(Boss().progress);
  line.AppendText("     answers correct: ");
  line.AppendLong(long(Question()));
  R0GrDrawText(line.GetRecord(), 10, 20);
}

// Stands in until the battle's set-up is built.
void BossInitLevel() {}

void BossResetBattle() {
  BossBattleState& boss = Boss();
  boss.progress = 0;
  boss.endSequence = false;
  // Must precede BossSetUpTargets, which fills the targets for whatever question the index names.
  Question() = 0;
  g_QuestionSet.CorrectPicks = 0;
  boss.running = false;
  boss.restartCountdown = 0;
  g_QuestionSet.OrbsReady = false;
  BossSetUpTargets();
  Change(boss.cannonId, 16, 100, LOOPED);
  if (ObDraw* cannon = boss.cannonId ? GetDrawObject(boss.cannonId) : nullptr) cannon->SetScaleUniform(1.0f);
  // Positive health also takes BossFlight out of its defeat branch on the next frame.
  g_HeroState.health = 100;
}

void BossPlaceCarrier() {
  const int32_t q = Question();
  if (!BossQuestionValid(q)) return;
  // Carriers are shared in turn among the questions, so the one needed is moved to the question's
  // own marker, whose place it takes.
  const uint32_t carrierId = Boss().carrierIds[CarrierOf(q)];
  const uint32_t markerId = g_BossLevel.carrierMarkerIds[q];
  Show(carrierId, true);
  ObPosition* carrier = carrierId ? ObGetPositionObject(carrierId) : nullptr;
  ObPosition* marker = markerId ? ObGetPositionObject(markerId) : nullptr;
  if (!carrier || !marker) return;
  MpVector3D at = {}, forward = {}, up = {};
  marker->GetPosition(&at, OB_SPACE_WORLD);
  marker->GetOrientationAt(&forward);
  marker->GetOrientationUp(&up);
  carrier->SetPosition(&at, OB_SPACE_WORLD);
  carrier->SetOrientation(&forward, &up);
  Show(markerId, false);
}

// Stands in until the targets' animations are built.
void BossTargetAnimStep() {}

int BossDeveloperKeys(ObBase* object, uint32_t) {
  // Keys are read only when the step runs for the main camera, so other objects with the same step
  // cannot trigger one press twice.
  if (!DeveloperMode || R0KeyboardGetState() != 2 || !object || object != g_GameGlobals.MainCamera)
    return OB_STEP_NEXT_NOW;
  if (R0KeyboardKeyPressed('N')) BossSkipQuestion();
  if (R0KeyboardKeyPressed('C')) DeveloperPause = !DeveloperPause;
  return OB_STEP_NEXT_NOW;
}

namespace {

constexpr float END_SEQUENCE = 0.96f, MISSION_END = 0.98f, LAST_PLACED = 0.99f;
// Both are leads in spline time. For a part at 0.5 the targets appear past 0.47 and the question
// starts past 0.494, which is 3000 ms later at the start rate. The start lead equals the cannon's
// lead in Place.
constexpr float SHOW_AHEAD = 0.03f, START_AHEAD = 0.006f;
constexpr uint32_t UP_TOWARDS = 0x1300000;
constexpr uint32_t SND_END_A = 0x1A00000, SND_END_B = 0x1A00001, SND_SHOWN = 0x1A00007, SND_FIRST = 0x21A00003;

bool CannonPlaying(int32_t anim, float* offset) {
  ObAnim* object = AnimOf(Boss().cannonId);
  int32_t current = -1;
  // GetAnimID returns 0 on success, so a failed read counts as not playing.
  if (!object || object->GetAnimID(&current) != 0 || current != anim) return false;
  return object->GetAnimOffset(offset) == 0;
}

MpVector3D SplineAt(uint32_t splineId, float t) {
  MpVector3D at = {0, 0, 0};
  if (ObSpline* spline = splineId ? GetSplineObject(splineId) : nullptr) spline->GetPositionAt(t, &at);
  return at;
}

// The cannon sinks while the countdown to the restart runs; at its end the
// battle starts again with a new round.
void Defeated(int32_t dt) {
  BossBattleState& boss = Boss();
  if (ObDraw* cannon = boss.cannonId ? GetDrawObject(boss.cannonId) : nullptr) {
    MpVector3D at = {};
    cannon->GetPosition(&at, OB_SPACE_WORLD);
    at.y -= 0.05f;
    cannon->SetPosition(&at, OB_SPACE_WORLD);
    // Shrinks from 1.1 at 1200 ms through 0.8 at 600 ms towards 0.5; BossResetBattle sets the
    // scale back to 1. The sinking above is per frame, not per millisecond.
    cannon->SetScaleUniform(float(boss.restartCountdown) / 2000.0f + 0.5f);
  }
  boss.restartCountdown = std::max(0, boss.restartCountdown - dt);
  if (boss.restartCountdown) return;
  Show(boss.defeatId, false);
  BossResetBattle();
  // Must follow BossResetBattle, which sets the index to 0. With the cooldown at 1, the next
  // BossAdvance steps to question 0 and also places its carrier and clears targetsShown.
  Question() = -1;
  boss.advanceCooldown = 1;
  RestartMissionRound();
}

void Progress(int32_t dt) {
  BossBattleState& boss = Boss();
  if (boss.progress >= MISSION_END) {
    // Not a question here: the flag keeps BossFlight from calling Progress again, so the round is
    // not completed a second time.
    boss.running = true;
    CompleteMissionRound();
    AdvanceToRow(false, 0);
    return;
  }
  boss.progress += float(dt) * s_rate;
  if (boss.progress <= END_SEQUENCE || boss.endSequence) return;
  // Marks the end sequence as begun, so its animations and sounds start once although progress
  // stays past 0.96. Animation 21 then holds the whole flight in BossFlight until it has played
  // through.
  boss.endSequence = true;
  Change(boss.cannonId, 21, 400);
  if (g_GameGlobals.TrackIndex == 3 || g_GameGlobals.TrackIndex == 7) {
    Change(boss.barId, 0, 100, LOOPED);
    SnSoundManager::PlaySoundDefault(SND_END_B, nullptr);
  } else {
    SnSoundManager::PlaySoundDefault(SND_END_A, nullptr);
    Change(boss.barId, 1, 100);
  }
}

void Face(uint32_t id, uint32_t splineId, float t, const MpVector3D& up) {
  ObPosition* object = id ? ObGetPositionObject(id) : nullptr;
  if (!object) return;
  // The direction of travel is taken from two points a tiny step apart on the spline.
  MpVector3D here = SplineAt(splineId, t), on = SplineAt(splineId, t + 0.00001f), forward = {};
  MpVector3DSubtract(&on, &here, &forward);
  object->SetOrientation(&forward, &up);
}

void Place() {
  BossBattleState& boss = Boss();
  const float p = boss.progress;
  const MpVector3D point = SplineAt(g_BossLevel.cameraSplineId, p);
  const MpVector3D cannonAt = SplineAt(g_BossLevel.cannonSplineId, p + 0.006f);
  const MpVector3D barAt = SplineAt(g_BossLevel.cannonSplineId, p + 0.03f);
  if (ObPosition* cannon = boss.cannonId ? ObGetPositionObject(boss.cannonId) : nullptr)
    cannon->SetPosition(&cannonAt, OB_SPACE_WORLD);
  if (ObPosition* bar = boss.barId ? ObGetPositionObject(boss.barId) : nullptr) bar->SetPosition(&barAt, OB_SPACE_WORLD);
  // The camera looks 0.01 ahead, so stopping at 0.99 keeps that point within the spline's end at
  // 1. Positions are still set beyond it, but no directions.
  if (p >= LAST_PLACED) return;
  MpVector3D towards = {0, 0, 0}, up = {0, 1, 0};
  if (ObPosition* object = ObGetPositionObject(UP_TOWARDS)) object->GetPosition(&towards, OB_SPACE_WORLD);
  // Up points from the camera's path point to the object, or to the world origin if it is not
  // found. This replaces the initial 0, 1, 0.
  MpVector3DSubtract(&towards, &point, &up);
  // A zero vector has no direction, and normalizing it would divide by zero.
  if (MpVector3DLengthSquared(&up) > 0) MpVector3DNormalize(&up, &up);
  Face(boss.cannonId, g_BossLevel.cannonSplineId, p + 0.006f, up);
  Face(boss.barId, g_BossLevel.cannonSplineId, p + 0.03f, up);
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) return;
  MpVector3D lifted = {}, ahead = SplineAt(g_BossLevel.cameraSplineId, p + 0.01f), forward = {};
  MpVector3DScale(&up, 8, &lifted);
  MpVector3DAdd(&point, &lifted, &lifted);
  camera->SetPosition(&lifted, OB_SPACE_WORLD);
  // Measured from the path point, not the lifted one, so raising the camera by 8 along up does not
  // tilt its view down.
  MpVector3DSubtract(&ahead, &point, &forward);
  camera->SetOrientation(&forward, &up);
}

void ShowAndStart() {
  BossBattleState& boss = Boss();
  const int32_t q = Question();
  if (!BossQuestionValid(q)) return;
  const uint32_t* carrier = &boss.targetIds[CarrierOf(q) * BOSS_TARGETS_PER_CARRIER];
  // targetsShown makes this a single event per question; BossAdvance and BossSkipQuestion clear it
  // for the next one.
  if (boss.path[q] < boss.progress + SHOW_AHEAD && !boss.targetsShown) {
    boss.targetsShown = true;
    for (uint32_t j = 0; j < BOSS_TARGETS_PER_CARRIER; ++j) Change(carrier[j], 9, 100);
    PlayAt(SND_SHOWN, carrier[0]);
  }
  if (boss.running || boss.path[q] >= boss.progress + START_AHEAD) return;
  if (q == 0) GamePlaySound(SND_FIRST, nullptr);
  boss.running = true;
  Change(boss.cannonId, 9, 400, LOOPED);
}

}  // namespace

int BossFlightStep(ObBase*, uint32_t) {
  BossFlight(FrameMilliseconds());
  return OB_STEP_NEXT_NOW;
}

void BossFlight(int32_t dt) {
  BossBattleState& boss = Boss();
  BossTargetAnimStep();
  float offset = 0;
  if (CannonPlaying(21, &offset)) {
    // Until the animation is through, nothing else in the flight runs, neither progress nor
    // placing.
    if (offset < 1.0f) return;
    Change(boss.cannonId, 16, 400, LOOPED);
  }
  // Tested ahead of the pause, so a defeat plays out and restarts even while the developer pause
  // is on.
  if (g_HeroState.health <= 0) {
    Defeated(dt);
    return;
  }
  if (DeveloperPause) return;
  BossQuestionCheck();
  BossAdvance(dt);
  // A running question halts the flight.
  if (!boss.running) Progress(dt);
  // Comes after Progress so that the objects stand at this frame's progress, which ShowAndStart
  // then compares with the path.
  Place();
  ShowAndStart();
}

int BossTargetStep(ObBase* object, uint32_t) {
  if (object) BossTargetTimer(OrbRecordOf(uint32_t(object->GetID())), FrameMilliseconds());
  return OB_STEP_NEXT_NOW;
}

// Stands in until the cannon's shot is built.
int BossShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the reticle is built.
int BossReticleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
