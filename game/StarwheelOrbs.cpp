// The Starwheel course's answer orbs and laser.
#include "StarwheelOrbs.h"

#include "AnswerOrbs.h"
#include "ClCollisionManager.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "LevelObjects.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"
#include "Starwheel.h"
#include "StarwheelScenery.h"

#include <cmath>
#include <cstdio>
#include <new>

// Deals a question's answers onto orbs, flies them along the track in lanes fixed to the camera,
// and settles what the laser and the cycle do to them. DealQuestion shuffles lanes and orbs,
// letters them and passes them to PlaceOrb; OrbStep then runs an orb's frame. FireLaser leads to
// OrbHit, or to the scenery's targets when no orb is struck. OrbHit and PassCycle only start a
// beam timer or the pop animation, and OrbStep ends both. StarwheelOrbInit must have given an
// object its record before OrbStep can act on it.
StarwheelOrbTables g_StarwheelOrbs;

namespace {

constexpr uint32_t LABEL_FONT_ENTRY = 1;
// Rates are per millisecond: an orb grows from 0 to 1.5 in 500 ms and shrinks from 1.5 to 0.01 in
// about 124 ms.
constexpr float MAX_SCALE = 1.5f, GROW_RATE = 0.003f, SHRINK_RATE = 0.012f, HIDE_SCALE = 0.01f;
// Fractions of the track at speed factor 1. Distances are divided by the factor and the approach
// rate is multiplied by it: at factor 2 the arrival window is 0.001 and the approach 0.001 per ms.
constexpr float APPROACH = 0.0005f, AT_CYCLE = 0.0005f, NEAR_RIDE = 0.002f;
constexpr int32_t LET_THROUGH_BEAM = 4500, DISTRACTER_BEAM = 1500, ORB_DAMAGE = 10;
// Squared distances, compared without taking a root: about 316 units for orbs and 1000 for
// targets.
constexpr float ORB_REACH = 100000, TARGET_REACH = 1000000;
constexpr int32_t RAY_HIT = 6002;
constexpr SnSoundID SND_LASER = 0x01A00000, SND_CORRECT = 0x01A00006, SND_BEAM = 0x01A00007;
constexpr SnSoundID SND_DISTRACTER = 0x81A00015, SND_PASS_FIRST = 0x01A00008;
constexpr uint32_t CARRIER_BONES[4] = {11, 4, 25, 18};
constexpr uint32_t CARRIER_ORBS = 4;
constexpr int32_t CARRIER_HIT_ANIM = 4;
const MpVector3D LANES[STARWHEEL_ORBS] = {{-12, 5, 0}, {0, 8, 0}, {12, 5, 0}};

OrbRecord* RecordOf(ObBase* object) {
  // The user data holds the record's address, put there by StarwheelOrbInit; 0 gives null.
  return object ? reinterpret_cast<OrbRecord*>(uintptr_t(object->GetUserData())) : nullptr;
}

ObAnim* AnimOf(uint32_t id) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }

// The table slot of the orb, or STARWHEEL_ORBS.
uint32_t SlotOf(uint32_t orbId) {
  // Empty slots hold 0 after a reset, so an id of 0 must not count as a match.
  for (uint32_t k = 0; k < STARWHEEL_ORBS; ++k)
    if (g_StarwheelOrbs.orbIds[k] == orbId && orbId) return k;
  return STARWHEEL_ORBS;
}

// Takes SlotOf's not-found value too and answers null, so callers need to test only the beam.
ObAnim* BeamOf(uint32_t slot) { return slot < STARWHEEL_ORBS ? AnimOf(g_StarwheelOrbs.beamIds[slot]) : nullptr; }

void Letter(OrbRecord* orb) {
  if (orb->labelTexture)
    DrawObjectText(orb->label.GetRecord(), orb->labelTexture, orb->labelSize, LabelFont(LABEL_FONT_ENTRY));
}

void Label(OrbRecord* orb, const UtString& text) {
  orb->label = text;
  Letter(orb);
}

ObEmitter* HitEmitter() { return dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(g_Starwheel.hitEmitterId)); }

float SquaredDistance(const MpVector3D& a, const MpVector3D& b) {
  MpVector3D apart;
  MpVector3DSubtract(&a, &b, &apart);
  return MpVector3DLengthSquared(&apart);
}

MpVector3D WorldPosition(ObPosition* object) {
  MpVector3D at = {0, 0, 0};
  object->GetPosition(&at, OB_SPACE_WORLD);
  return at;
}

// count x 25 exchanges of two entries drawn among the first n.
void Shuffle(uint32_t* entries, uint32_t count, uint32_t n) {
  // Both picks fall among the first n entries, so the array must hold at least n; count sets only
  // the number of swaps. Three orbs give 75.
  for (uint32_t i = 0; i < count * 25; ++i) {
    uint32_t a = uint32_t(RandomInt(int(n))), b = uint32_t(RandomInt(int(n)));
    uint32_t kept = entries[a];
    entries[a] = entries[b];
    entries[b] = kept;
  }
}

// Changes size by state. Hidden and active orbs keep their visibility here, which is why the
// hiding in OrbStep after a pop lasts once the orb is active.
void Grow(OrbRecord* orb, ObAnim* object, float dt) {
  if (orb->state == ORB_VANISHING) {
    orb->scale -= dt * SHRINK_RATE;
    object->SetVisibility(true);
    if (orb->scale <= HIDE_SCALE) {
      orb->state = ORB_HIDDEN;
      // A long frame can overshoot: 200 ms takes 1.5 down to -0.9. Pinning the scale keeps it from
      // going negative.
      orb->scale = HIDE_SCALE;
      object->SetObjectCollision(false);
      object->SetVisibility(false);
    }
  } else if (orb->state == ORB_GROWING) {
    orb->scale += dt * GROW_RATE;
    object->SetVisibility(true);
    if (orb->scale >= MAX_SCALE) {
      orb->scale = MAX_SCALE;
      orb->state = ORB_ACTIVE;
      object->SetObjectCollision(true);
    }
  }
  object->SetScaleXYZ(orb->scale, orb->scale, orb->scale);
}

// A correct orb that reaches the cycle unshot lashes it with its beam.
void PassCycle(OrbRecord* orb, ObAnim* object, uint32_t slot) {
  // The answer is cleared at the end, so a passing counts once although the orb may stay in the
  // window for several frames. OrbHit clears it too, so an orb already shot does nothing here.
  if (orb->answer == ORB_NO_ANSWER) return;
  GamePlaySound(SND_PASS_FIRST + g_StarwheelOrbs.passSound, object);
  g_StarwheelOrbs.passSound = (g_StarwheelOrbs.passSound + 1) % 3;
  if (orb->answer == ORB_CORRECT) {
    if (ObAnim* beam = BeamOf(slot)) {
      beam->StartTUVAnim(0, 0.0f, ANIM_LOOPED, 3.0f);
      beam->SetVisibility(true);
    }
    GamePlaySound(SND_BEAM, nullptr);
    // BeamStep counts this down and then makes the orb vanish. A wrong orb that passes gets a
    // sound but no beam and no damage.
    if (slot < STARWHEEL_ORBS) g_StarwheelOrbs.beamTimers[slot] = LET_THROUGH_BEAM;
    CycleDamage(ORB_DAMAGE);
  }
  orb->answer = ORB_NO_ANSWER;
}

// Runs the orb back down the track towards the ride until the two are within the arrival window.
// The arrived flag then holds until PlaceOrb clears it, and the orb drifts forward at a small part
// of the ride speed.
void Approach(OrbRecord* orb, float dt, float factor) {
  float ride = g_Starwheel.ridePos;
  if (!orb->arrived && std::fabs(orb->currentParam - ride) < NEAR_RIDE / factor) orb->arrived = true;
  if (!orb->arrived) orb->currentParam -= dt * APPROACH * factor;
  else orb->currentParam += (g_Starwheel.rideSpeed / 22.0f) * dt / factor;
}

// The offset is added in camera space and the sum turned back to world space, so a lane keeps its
// place in the picture however the track bends or the camera rolls.
void PlaceInLane(OrbRecord* orb, ObPosition* object, ObCamera* camera) {
  MpVector3D point = {0, 0, 0};
  if (ObSpline* track = GetSplineObject(g_StarwheelCourse.trackSplineId)) track->GetPositionAt(orb->currentParam, &point);
  camera->WorldToObjectPoint(&point);
  point.x += orb->laneOffset[0];
  point.y += orb->laneOffset[1];
  point.z += orb->laneOffset[2];
  camera->ObjectToWorldPoint(&point);
  object->SetPosition(&point, OB_SPACE_WORLD);
}

// Runs while the slot's timer is not 0, re-aiming the beam each frame because both its ends move.
// At 16 ms a frame, a time of 1500 ends on the 94th step, and the orb starts to shrink.
void BeamStep(OrbRecord* orb, uint32_t slot, float dt, ObCamera* camera) {
  if (slot >= STARWHEEL_ORBS) return;
  int32_t& timer = g_StarwheelOrbs.beamTimers[slot];
  if (timer == 0) return;
  timer -= int32_t(dt);
  ObAnim* beam = BeamOf(slot);
  ObEmitter* emitter = HitEmitter();
  if (beam) {
    int32_t playing = -1;
    // Started again only if animation 0 is not already playing; a start on every frame would keep
    // throwing it back to its beginning.
    if (beam->GetTUVAnimID(&playing) != 0 || playing != 0) beam->StartTUVAnim(0, 0.0f, ANIM_LOOPED, 3.0f);
    StretchBeam(RsResourceManager::GetObject(orb->objectId), beam, RsResourceManager::GetObject(g_Starwheel.cycleId),
                camera);
    if (emitter) {
      // StretchBeam has just set the beam's origin on the orb, so the emitter follows the orb's
      // end of the beam.
      MpVector3D at = WorldPosition(beam);
      emitter->SetPosition(&at, OB_SPACE_WORLD);
    }
  }
  if (timer > 0) return;
  if (emitter) emitter->SetEmitterOnOff(false);
  timer = 0;
  if (beam) beam->SetVisibility(false);
  orb->state = ORB_VANISHING;
}

bool RayHits(const MpVector3D& start, const MpVector3D& end, ObPosition* object) {
  return ClCollisionManager::GetRayContactInfo(&start, &end, object, nullptr, 0) == RAY_HIT;
}

// The orbs first: a hit ends the laser.
bool LaserOnOrbs(const MpVector3D& start, const MpVector3D& end) {
  for (uint32_t i = 0; i < g_Orbs.count && i < ORB_CAPACITY; ++i) {
    OrbRecord* orb = &g_Orbs.records[i];
    ObDraw* object = GetDrawObject(orb->objectId);
    if (!object || !object->GetVisibility() || !(SquaredDistance(WorldPosition(object), start) < ORB_REACH)) continue;
    if (!RayHits(start, end, object)) continue;
    // The first orb struck in record order takes the laser, not the nearest. It ends the laser
    // even when OrbHit finds no answer left on it.
    OrbHit(orb);
    return true;
  }
  return false;
}

void LaserOnTargets(const MpVector3D& start, const MpVector3D& end) {
  const StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < s.targetCount; ++i) {
    ObAnim* target = AnimOf(s.targetIds[i]);
    int32_t anim = -1;
    // Animation 0 is the explosion, so a target already blowing up cannot be hit a second time.
    if (!target || target->GetAnimID(&anim) != 0 || anim == 0 || !target->GetVisibility()) continue;
    if (SquaredDistance(WorldPosition(target), start) < TARGET_REACH && RayHits(start, end, target))
      TargetExplode(target);
  }
}

}  // namespace

// Zeroed timers mean idle beams, and zeroed ids match nothing in SlotOf.
void StarwheelOrbsReset() { g_StarwheelOrbs = StarwheelOrbTables(); }

void StarwheelOrbInit(ObBase* object, uint32_t) {
  ObDraw* drawn = dynamic_cast<ObDraw*>(object);
  if (!drawn || g_Orbs.count >= ORB_CAPACITY) return;
  uint32_t index = g_Orbs.count;
  OrbRecord* orb = &g_Orbs.records[index];
  // The record is rebuilt in place so that nothing from an earlier use of it stays behind. The
  // destructor call needs a constructed record in the array at this point.
  orb->~OrbRecord();
  new (orb) OrbRecord();
  orb->labelPos[0] = orb->labelPos[1] = 0;
  orb->label.Assign("88+111", R0_STRING_ANSI);
  orb->state = ORB_HIDDEN;
  orb->objectId = uint32_t(drawn->GetID());
  orb->answer = ORB_NO_ANSWER;
  char name[16];
  std::snprintf(name, sizeof name, "Orb%lu", (unsigned long)index);
  UtStrFixed<256> labelName(name, R0_STRING_ANSI);
  MakeObjectText(drawn, labelName.GetRecord(), uint16_t(g_StarwheelCourse.labelSlot), 0, &orb->labelSize,
                 &orb->labelTexture);
  Letter(orb);
  drawn->SetFaceCamera(true);
  drawn->SetUserData(uint32_t(uintptr_t(orb)));
  drawn->SetVisibility(false);
  drawn->SetObjectCollision(true);
  ++g_Orbs.count;
  if (!g_Starwheel.carrierMode || index >= CARRIER_ORBS) return;
  // Four orbs hang on the carrier but the tables have three slots: the orb with index 3 goes to
  // bone 18 and gets no slot.
  if (ObDraw* carrier = GetDrawObject(g_Starwheel.carrierId)) carrier->AttachChildToBone(drawn, CARRIER_BONES[index]);
  if (index < STARWHEEL_ORBS) g_StarwheelOrbs.orbIds[index] = orb->objectId;
}

int OrbStep(ObBase* object, uint32_t) {
  ObAnim* drawn = dynamic_cast<ObAnim*>(object);
  OrbRecord* orb = RecordOf(drawn);
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!drawn || !orb || !camera) return OB_STEP_NEXT_NOW;
  float dt = float(FrameMilliseconds()), factor = StarwheelSpeedFactor();
  bool carrier = g_Starwheel.carrierMode;
  if (!g_QuestionSet.OrbsReady && GrGraphicsManagerGetFrameCount() >= 1) {
    if (carrier) g_Orbs.count = CARRIER_ORBS;
    g_QuestionSet.OrbsReady = true;
  }
  int32_t anim = -1;
  float offset = 0;
  // Stands before the carrier return because orbs on the carrier pop as well. An offset of 1 is
  // the end of the animation.
  if (drawn->GetAnimID(&anim) == 0 && anim == int32_t(g_StarwheelCourse.popAnim) && drawn->GetAnimOffset(&offset) == 0 &&
      offset >= 1.0f)
    drawn->SetVisibility(false);
  // The carrier's bones move these orbs, so growth, track position, lanes and beams do not apply.
  if (carrier) return OB_STEP_NEXT_NOW;
  uint32_t slot = SlotOf(orb->objectId);
  Grow(orb, drawn, dt);
  if (std::fabs(g_Starwheel.ridePos - orb->currentParam) < AT_CYCLE / factor) PassCycle(orb, drawn, slot);
  Approach(orb, dt, factor);
  PlaceInLane(orb, drawn, camera);
  BeamStep(orb, slot, dt, camera);
  return OB_STEP_NEXT_NOW;
}

// Clears the last question from orbs and beams, then deals the current one. An index outside the
// question set returns before anything is touched, leaving the earlier deal standing.
void DealQuestion() {
  StarwheelOrbTables& t = g_StarwheelOrbs;
  int32_t q = g_QuestionSet.CurrentQuestion;
  if (q < 0 || uint32_t(q) >= g_QuestionSet.QuestionCount || uint32_t(q) >= QUESTION_SLOTS) return;
  t.passSound = 0;
  t.laneCursor = 0;
  for (uint32_t k = 0; k < STARWHEEL_ORBS; ++k) {
    t.laneOrder[k] = k;
    t.beamTimers[k] = 0;
    if (ObDraw* beam = GetDrawObject(t.beamIds[k])) beam->SetVisibility(false);
  }
  uint32_t count = g_Orbs.count < ORB_CAPACITY ? g_Orbs.count : ORB_CAPACITY;
  Shuffle(t.laneOrder, count, STARWHEEL_ORBS);
  const UtStrFixed<256> blanks("  ", R0_STRING_ANSI);
  uint32_t ids[ORB_CAPACITY];
  for (uint32_t i = 0; i < count; ++i) {
    OrbRecord& orb = g_Orbs.records[i];
    orb.scale = 0;
    // Growing starts again from 0 whatever state the orb was left in, so a hidden orb comes back
    // too.
    orb.state = ORB_GROWING;
    bool held = orb.answer != ORB_NO_ANSWER;
    orb.label = blanks;
    if (held) Letter(&orb);
    orb.answer = ORB_NO_ANSWER;
    if (ObDraw* object = GetDrawObject(orb.objectId)) {
      object->SetVisibility(true);
      object->SetObjectCollision(true);
    }
    ids[i] = orb.objectId;
  }
  g_QuestionSet.CorrectPicks = 0;
  // Shuffling the ids decides which orb carries which answer; the lanes were shuffled separately
  // above.
  Shuffle(ids, count, count);
  uint32_t distracters = g_QuestionSet.DistracterCount[q], correct = g_QuestionSet.CorrectCount[q];
  // Each question owns a fixed run of entries in the answer arrays; the limits keep the index from
  // running into the next question's.
  if (distracters > QUESTION_MAX_DISTRACTERS) distracters = QUESTION_MAX_DISTRACTERS;
  if (correct > QUESTION_MAX_CORRECT) correct = QUESTION_MAX_CORRECT;
  for (uint32_t i = 0; i < distracters && i < count; ++i) {
    OrbRecord* orb = OrbRecordOf(ids[i]);
    if (!orb) continue;
    Label(orb, g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS * q + i]);
    orb->answer = ORB_WRONG;
    PlaceOrb(orb);
  }
  // Correct answers take the orbs after the distracters. With three orbs, two distracters use ids
  // 0 and 1 and the correct answer id 2; three distracters would leave it no orb.
  for (uint32_t i = 0; i < correct && distracters + i < count; ++i) {
    OrbRecord* orb = OrbRecordOf(ids[distracters + i]);
    if (!orb || orb->answer == ORB_WRONG) continue;
    Label(orb, g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + i]);
    orb->answer = ORB_CORRECT;
    PlaceOrb(orb);
  }
}

// Sends an orb on its way with the approach animation. On the carrier that is all; otherwise it
// also sets the track position and the lane, even when the object itself cannot be found.
void PlaceOrb(OrbRecord* orb) {
  ObAnim* object = AnimOf(orb->objectId);
  uint32_t approach = g_StarwheelCourse.approachAnim;
  if (g_Starwheel.carrierMode) {
    if (!object) return;
    object->SetVisibility(true);
    object->SetObjectCollision(true);
    object->ChangeAnim(int32_t(approach), 0.0f, 100, ANIM_ONCE, 1.0f);
    return;
  }
  int32_t q = g_QuestionSet.CurrentQuestion;
  float at = q >= 0 && uint32_t(q) < g_Starwheel.questionPosCount ? g_Starwheel.questionPos[q] : g_Starwheel.ridePos;
  orb->currentParam = at + NEAR_RIDE / StarwheelSpeedFactor();
  // Takes lanes in shuffled order: with laneOrder 2, 0, 1 the first orb gets x 12, the second -12,
  // the third 0. A fourth would share the first one's lane.
  const MpVector3D& lane = LANES[g_StarwheelOrbs.laneOrder[g_StarwheelOrbs.laneCursor++ % STARWHEEL_ORBS] % STARWHEEL_ORBS];
  orb->laneOffset[0] = lane.x;
  orb->laneOffset[1] = lane.y;
  orb->laneOffset[2] = lane.z;
  orb->arrived = false;
  if (!object) return;
  object->SetObjectCollision(true);
  object->ChangeAnim(int32_t(approach), 0.0f, 100, ANIM_ONCE, 1.0f);
}

void FireLaser(ShotRecord*, int32_t x, int32_t y) {
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) return;
  MpVector3D start = {}, end = {};
  // The two depths turn the screen point into a ray. Reach is measured from its near end.
  camera->ScreenToWorld(float(x), float(y), 1.0f, &start);
  camera->ScreenToWorld(float(x), float(y), 1000.0f, &end);
  GamePlaySound(SND_LASER, nullptr);
  if (!LaserOnOrbs(start, end)) LaserOnTargets(start, end);
}

// A wrong orb costs health and keeps its beam for a while; a correct one counts as a pick and
// pops. Clearing the answer first makes later hits on the same orb do nothing.
void OrbHit(OrbRecord* orb) {
  ObAnim* object = AnimOf(orb->objectId);
  if (orb->answer == ORB_WRONG) {
    CycleDamage(ORB_DAMAGE);
    GamePlaySound(SND_BEAM, nullptr);
    GamePlaySound(SND_DISTRACTER, nullptr);
    orb->answer = ORB_NO_ANSWER;
    if (g_Starwheel.carrierMode) {
      Label(orb, UtStrFixed<256>(" ", R0_STRING_ANSI));
      if (ObAnim* carrier = AnimOf(g_Starwheel.carrierId)) carrier->ChangeAnim(CARRIER_HIT_ANIM, 0.0f, 100, ANIM_ONCE, 1.0f);
      return;
    }
    if (object) object->SetObjectCollision(false);
    if (ObEmitter* emitter = HitEmitter(); emitter && !SlowMachine) emitter->SetEmitterOnOff(true);
    uint32_t slot = SlotOf(orb->objectId);
    if (ObAnim* beam = BeamOf(slot)) {
      StretchBeam(object, beam, RsResourceManager::GetObject(g_Starwheel.cycleId), g_GameGlobals.MainCamera);
      beam->SetVisibility(true);
      beam->ChangeAnim(0, 0.0f, 0, ANIM_LOOPED, 1.0f);
    }
    // The orb stays in sight until BeamStep has run this time down and sets it vanishing.
    if (slot < STARWHEEL_ORBS) g_StarwheelOrbs.beamTimers[slot] = DISTRACTER_BEAM;
  } else if (orb->answer == ORB_CORRECT) {
    orb->answer = ORB_NO_ANSWER;
    GamePlaySound(SND_CORRECT, nullptr);
    ++g_QuestionSet.CorrectPicks;
    if (!object) return;
    object->ChangeAnim(int32_t(g_StarwheelCourse.popAnim), 0.0f, 100, ANIM_ONCE, 1.0f);
    object->SetObjectCollision(false);
  }
}

// Puts the beam's origin at one object and points it at the other, with its up axis against the
// camera's view direction. If an object has no position or there is no camera, the beam stays as
// it was.
void StretchBeam(ObBase* from, ObBase* beam, ObBase* to, ObCamera* camera) {
  ObPosition* start = ObIsPositioned(from) ? static_cast<ObPosition*>(from) : nullptr;
  ObPosition* stretched = ObIsPositioned(beam) ? static_cast<ObPosition*>(beam) : nullptr;
  ObPosition* end = ObIsPositioned(to) ? static_cast<ObPosition*>(to) : nullptr;
  if (!start || !stretched || !end || !camera) return;
  MpVector3D a = WorldPosition(start), b = WorldPosition(end), at, back = {}, up;
  MpVector3DSubtract(&b, &a, &at);
  camera->GetOrientationAt(&back);
  MpVector3DNegate(&back, &up);
  stretched->SetPosition(&a, OB_SPACE_WORLD);
  stretched->SetOrientation(&at, &up);
  // Length is scaled for a beam 10 units long: objects 50 units apart give a scale of 5.
  stretched->SetScaleXYZ(1, 1, MpVector3DLength(&at) / 10.0f);
}
