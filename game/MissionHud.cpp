// The mission HUD: the question line, the objective, the wrong-answer
// flash, the hero's face and the health meter.
#include "MissionHud.h"

#include "AnswerOrbs.h"
#include "ContentFetch.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "QuestionSet.h"
#include "R0GrObject.h"
#include "R0MaterialHandle.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"

#include <new>

// Keeps the HUD in step with the mission by polling: HudUpdate reads the question set, the level
// values and the hero's state, and passes the results to the interface items. g_Hud remembers what
// was last shown, so a text is written again only when it differs. HudReset stores values that
// make the next update write afresh. Items are looked up by id at each use, and one that is
// missing or of another type is skipped.
HudState g_Hud;

namespace {

const char NEW_TEXT[] = "new";

UiItem* Item(int32_t id) {
  UiInterface* hud = g_GameGlobals.HudInterface;
  return hud ? hud->GetItem(id) : nullptr;
}

ObAnim* ItemAnim(int32_t id) {
  UiItem* item = Item(id);
  return item ? dynamic_cast<ObAnim*>(item->GetObject()) : nullptr;
}

void SetBoth(const int32_t (&ids)[2], const UtString& text) {
  for (int32_t id : ids)
    if (UiText* line = dynamic_cast<UiText*>(Item(id))) line->SetText(text);
}

// An animation in state 0 reads as -1, like a missing one, so a caller comparing with the number
// it wants sees a mismatch and starts it.
int32_t AnimOf(ObAnim* anim) {
  int32_t id = -1;
  if (anim && anim->GetAnimState() != 0) anim->GetAnimID(&id);
  return id;
}

void QuestionLine() {
  const QuestionSet& set = g_QuestionSet;
  int32_t q = set.CurrentQuestion, kind = g_LevelValues.MissionKind;
  // A single space is the blank state. It stays when q is out of range and, for kind 0, while the
  // gate question is closed.
  UtStrFixed<512> text(" ", R0_STRING_ANSI);
  if (q >= 0 && q < int32_t(set.QuestionCount) && q < int32_t(QUESTION_SLOTS) && (kind != 0 || g_GateQuestionOpen))
    text = kind == 3 ? static_cast<const UtString&>(g_OrbGame.exitLabel) : set.QuestionTexts[q];
  if (R0StringCompare(text.GetRecord(), g_Hud.lastQuestion.GetRecord(), 0) == 0) return;
  g_Hud.lastQuestion = text;
  SetBoth(HUD_QUESTION_ITEMS, text);
}

void ObjectiveLine() {
  UtStrFixed<256> text;
  HudObjective(g_LevelValues.MissionKind, g_QuestionSet.CurrentQuestion, int32_t(g_QuestionSet.QuestionCount), &text);
  if (R0StringCompare(text.GetRecord(), g_Hud.lastObjective.GetRecord(), 0) == 0) return;
  SetBoth(HUD_OBJECTIVE_ITEMS, text);
  g_Hud.lastObjective = text;
}

void Flash() {
  ObAnim* first = ItemAnim(HUD_FLASH_ITEMS[0]);
  ObAnim* second = ItemAnim(HUD_FLASH_ITEMS[1]);
  int32_t& timer = g_OrbGame.wrongFeedbackTimer;
  if (timer > 0) {
    // The first item's animation decides for both, so a running flash is not restarted each frame.
    // Once the timer is 0, the next update starts animation 0.
    if (AnimOf(first) != 1) {
      if (first) first->StartAnim(1, 0, 0, 1.0f);
      if (second) second->StartAnim(1, 0, 0, 1.0f);
    }
    timer -= FrameMilliseconds();
    if (timer < 0) timer = 0;
  } else if (AnimOf(first) != 0) {
    if (first) first->StartAnim(0, 0, 0xFFFF, 1.0f);
    if (second) second->StartAnim(0, 0, 0xFFFF, 1.0f);
  }
}

int32_t FaceAnimOf(int32_t health) {
  // The lower bounds are inclusive: 60 gives 0, 59 gives 1, 39 gives 2, and 0 or less gives 3.
  if (health >= 60) return 0;
  if (health >= 40) return 1;
  if (health >= 1) return 2;
  return 3;
}

void Face() {
  ObAnim* face = ItemAnim(g_GameGlobals.CameraMode == 3 ? g_Hud.vehicleFaceItem : HUD_FACE_ITEM);
  int32_t wanted = FaceAnimOf(g_HeroState.health);
  if (face && AnimOf(face) != wanted) face->ChangeAnim(wanted, 0, 100, 0xFFFF, 1.0f);
}

void Meter() {
  int32_t health = g_HeroState.health;
  // Below 36 the meter is refreshed every frame even without a change, because HealthMeterUpdate
  // also runs the blink timer. Health 26 gives (100 - 26) / 5 = 14 lost segments, and 25 gives 15,
  // the first count that blinks.
  if (health == g_Hud.lastHealth && health >= 36) return;
  g_Hud.lastHealth = health;
  UiItem* item = Item(HUD_METER_ITEM);
  HealthMeterUpdate(item ? dynamic_cast<ObDraw*>(item->GetObject()) : nullptr, (100 - health) / 5);
}

}  // namespace

void HudReset() {
  g_Hud.lastQuestion.Assign(NEW_TEXT, R0_STRING_ANSI);
  g_Hud.lastObjective.Assign(NEW_TEXT, R0_STRING_ANSI);
  g_Hud.lastHealth = -1;
}

void HudObjective(int32_t kind, int32_t q, int32_t n, UtString* out) {
  bool done = q >= n;
  const char* text = "";
  switch (kind) {
  case 0: text = done ? "Find the exit door." : "Choose the correct answer."; break;
  case 3: text = done ? "Find the exit door." : "Build the answer."; break;
  case 5:
    if (done) text = " ";
    else {
      *out = ObjectiveText;
      return;
    }
    break;
  case 6:
    if (done) text = "Mission Complete!";
    else if (q == 0) text = "Find the equivalents.";
    else {
      out->Assign("Gates remaining: ", R0_STRING_ANSI);
      // The count starts from a fixed 25, not from n: q = 1 shows 24.
      out->AppendLong(25 - q);
      return;
    }
    break;
  case 7: text = done ? "Mission Complete!" : "Find the equivalents."; break;
  default: break;
  }
  out->Assign(text, R0_STRING_ANSI);
}

void HudUpdate() {
  if (!g_GameGlobals.HudInterface) return;
  QuestionLine();
  ObjectiveLine();
  Flash();
  Face();
  Meter();
}

void HealthSegmentColor(int32_t segment, int32_t lost, int32_t blinkTimer, float rgba[4]) {
  rgba[3] = 1;
  // Lost segments are black from index 0 up. With 15 or more lost, the remaining ones turn black
  // too while the timer is under 500, about half of each round.
  if (segment < lost || (lost > 14 && blinkTimer < 500)) {
    rgba[0] = rgba[1] = rgba[2] = 0;
    return;
  }
  rgba[2] = 0;
  // The colour goes from green over yellow to red: 4 lost gives red 0.4 with full green, 12 lost
  // gives full red with green 0.6.
  if (lost < 10) {
    rgba[0] = 0.1f * float(lost);
    rgba[1] = 1;
    return;
  }
  float green = 1.0f - 0.1f * float(lost - 8);
  rgba[0] = 1;
  rgba[1] = green < 0 ? 0 : green;
}

void HealthMeterUpdate(ObDraw* meter, int32_t lost) {
  // Counted before the null checks, so the blink keeps its pace when there is nothing to draw.
  g_Hud.blinkTimer -= FrameMilliseconds();
  if (g_Hud.blinkTimer < 0) g_Hud.blinkTimer = 1000;
  R0GrObject* drawn = meter ? meter->GetDrawObject() : nullptr;
  if (!drawn) return;
  uint32_t count = R0GrObjectGetMaterialCount(drawn);
  for (uint32_t i = 0; i < count; ++i) {
    R0MaterialHandle* material = R0GrObjectGetOwnMaterial(drawn, int(i));
    if (!material) continue;
    float rgba[4];
    HealthSegmentColor(int32_t(i), lost, g_Hud.blinkTimer, rgba);
    R0MaterialHandleSetColor(material, rgba);
    R0MaterialHandleSetTexture(material, 0);
  }
}

void HudFaceSwitch(int32_t item) {
  g_Hud.vehicleFaceItem = item;
  UiItem* face = Item(HUD_FACE_ITEM);
  UiItem* shown = Item(item);
  // Hiding comes before showing, so passing HUD_FACE_ITEM itself leaves that face visible.
  if (ObDraw* drawn = face ? dynamic_cast<ObDraw*>(face->GetObject()) : nullptr) drawn->SetVisibility(false);
  if (ObDraw* drawn = shown ? dynamic_cast<ObDraw*>(shown->GetObject()) : nullptr) drawn->SetVisibility(true);
}
