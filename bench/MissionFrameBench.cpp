// A chase mission's frame on a level made in code: the twenty answer orbs
// (growing, vanishing and gliding along the hero's spline), the chase and
// patrol robots, the thought orb's timers, a hundred platforms of the
// platform list and the HUD's refresh over an interface of its text items,
// run as their step lists and the camera's draw run them; against the
// engine's own frame work over the same queued objects with no steps (the
// queue's walk and each object's update), in the same run; then each part
// of the game's update alone over the same frame. Medians.
#include "AnswerOrbs.h"
#include "BenchMission.h"
#include "BenchTiming.h"
#include "ChaseRobot.h"
#include "GameGlobals.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionHud.h"
#include "MissionPlatforms.h"
#include "ObAnim.h"
#include "QuestionSet.h"
#include "RsInterfaceForms.h"
#include "StepLists.h"
#include "UiInterface.h"
#include "UiText.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t ROBOTS = 6, PLATFORMS = 100;

// The HUD's question and objective lines, twice each, as the interface
// resource holds them.
UiInterface* MakeHud() {
  const uint32_t record[6] = {3, 1, 640, 480, 0, 0};
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, 8);
  if (!ui) return nullptr;
  const int32_t ids[4] = {HUD_QUESTION_ITEMS[0], HUD_QUESTION_ITEMS[1], HUD_OBJECTIVE_ITEMS[0], HUD_OBJECTIVE_ITEMS[1]};
  for (uint32_t i = 0; i < 4; ++i) {
    const RsUiTextData data = {{0x2, uint32_t(ids[i]), 0, 20, int32_t(20 + 200 * (i / 2))}, -1, 0, 0, 0,
                               {{1, 1, 1, 1}, {0, 0, 0, 1}}, 0, {0, 23, 0, 599}};
    UtString empty("", R0_STRING_ANSI);
    UiText* text = UiText::UiTextFromRecord(&data, empty.GetRecord());
    if (!text || !ui->Add(text)) return nullptr;
  }
  return ui;
}

}  // namespace

int main() {
  if (!BenchMissionStart() || !BenchMissionSpline(1)) return 1;
  OrbPoolReset();
  OrbGameReset();
  RobotRecordsClear();
  g_LevelValues.MissionKind = 0;

  HeroState& hero = g_HeroState;
  hero.heroMainSplineId = 1;
  hero.heroId = 2;
  hero.runSpeed = 9.69e-6f;
  hero.health = 30;  // below 36: the meter is redrawn every frame
  BenchMake<ObAnim>(0x204000AA, 2, {500, 3, 0});

  // The orbs: a third growing, a third vanishing, a third gliding in.
  struct Part {
    const char* name;
    const ObStepFunction* list;
    std::vector<ObBase*> objects;
  };
  Part orbs{"the orbs' steps", ChaseOrbStepList, {}}, robots{"the robots' steps", nullptr, {}},
      timers{"the thought orb's timers", ThoughtOrbStepList, {}}, platforms{"the platforms' steps", PlatformStepList, {}};
  std::vector<ObBase*> objects;
  for (uint32_t place = 0; place < CHASE_ORB_PLACES; ++place) {
    const MpVector3D at = {160.0f * float(1 + place / 2), 3, 0};
    ObAnim* orb = BenchMake<ObAnim>(place % 2 ? ORB_TYPE_EVEN : ORB_TYPE_ODD, 100 + place, at);
    if (!orb) return 1;
    OrbRecord& record = g_Orbs.records[g_Orbs.count++];
    record.objectId = 100 + place;
    record.state = place % 3 == 0 ? ORB_GROWING : place % 3 == 1 ? ORB_VANISHING : ORB_ACTIVE;
    record.scale = 0.5f;
    record.height = 3;
    record.currentParam = 0.01f * float(place);
    record.targetParam = 0.99f;  // never reached in the runs
    orb->SetUserData(uint32_t(uintptr_t(&record)));
    orbs.objects.push_back(orb);
    GateEntry& gate = g_LevelObjects.gates[1 + place / 2];
    (place % 2 ? gate.secondOrbId : gate.firstOrbId) = record.objectId;
    objects.push_back(orb);
  }
  g_GateQuestionOpen = true;
  g_QuestionSet.OrbsReady = true;
  g_QuestionSet.QuestionCount = 10;
  g_QuestionSet.QuestionTexts[0] = UtString("7 + 5 = ?", R0_STRING_ANSI);

  for (uint32_t i = 0; i < ROBOTS; ++i) {
    ObAnim* robot = BenchMake<ObAnim>(i < 2 ? 0x2040018C : 0x2040018D, 200 + i, {100.0f * float(i), 3, 0});
    if (!robot) return 1;
    ChaseRobotRecord& record = g_Robots.records[i];
    record.objectId = 200 + i;
    record.splineId = 1;
    record.pos = 0.01f, record.maxPos = 0.98f, record.minPos = 0.01f;
    record.speed = record.maxSpeed = 6.97e-6f;
    record.stunnable = i >= 2;
    record.active = 1;
    if (i < 2) g_Robots.chaseIds[g_Robots.chaseCount++] = record.objectId;
    robot->SetUserData(uint32_t(uintptr_t(&record)));
    robots.objects.push_back(robot);
    objects.push_back(robot);
  }
  g_RobotList.count = ROBOTS;

  ObAnim* thought = BenchMake<ObAnim>(0x204001AA, 300, {0, 3, 0});
  if (!thought) return 1;
  timers.objects.push_back(thought);
  objects.push_back(thought);

  for (uint32_t i = 0; i < PLATFORMS; ++i) {
    ObAnim* platform = BenchMake<ObAnim>(0x2040015B, 400 + i, {float(i) * 17.5f, 3, 0});
    if (!platform) return 1;
    PlatformListAdd(400 + i, PLATFORM_PLAIN);
    PlatformRecord* record = PlatformRecordNext(platform);
    switch (i % 3) {
    case 0: record->hazard = 1, record->hazardPhase = int32_t(i * 7 % 2000); break;
    case 1:
      record->elevator = 1, record->elevatorMin = 0, record->elevatorMax = 20, record->elevatorSpeed = 0.008f;
      break;
    default: record->splineMover = 1, record->moverMin = 0.1f, record->moverMax = 0.9f, record->moverSpeed = 3.8e-5f; break;
    }
    platforms.objects.push_back(platform);
    objects.push_back(platform);
  }

  g_GameGlobals.HudInterface = MakeHud();
  if (!g_GameGlobals.HudInterface) return 1;
  HudReset();

  for (ObBase* object : objects) EvEventManager::ActivateObject(object);
  Part* parts[] = {&orbs, &robots, &timers, &platforms};
  // The step lists of the parts asked for, none for the others.
  auto steps = [&](const Part* only, bool all) {
    for (Part* part : parts)
      for (ObBase* object : part->objects) {
        const ObStepFunction* list = part->list;
        if (part == &robots) list = object->GetType() == 0x2040018C ? ChaseRobotStepList : PatrolRobotStepList;
        object->SetCallbackList(all || part == only ? list : nullptr);
      }
  };
  bool hud = true;
  auto frame = [&] {
    BenchMissionFrame(16);
    if (hud) HudUpdate();
  };

  const int rounds = 9, runs = 50;
  steps(nullptr, true);
  double withGame = BenchMedianMsPerRun(rounds, runs, frame);
  hud = false;
  steps(nullptr, false);
  double engineOnly = BenchMedianMsPerRun(rounds, runs, frame);

  printf("MissionFrameBench: %u orbs, %u robots, %u platforms, the HUD's four lines\n", CHASE_ORB_PLACES, ROBOTS,
         PLATFORMS);
  printf("  a frame with the game's update:      %8.4f ms\n", withGame);
  printf("  the engine's frame work, no steps:   %8.4f ms\n", engineOnly);
  printf("  the game's update alone: %.4f ms, ratio to the engine's work: %.2f\n", withGame - engineOnly,
         (withGame - engineOnly) / engineOnly);
  for (Part* part : parts) {
    steps(part, false);
    double alone = BenchMedianMsPerRun(rounds, runs, frame);
    printf("    %-26s %8.4f ms\n", part->name, alone - engineOnly);
  }
  steps(nullptr, false);
  hud = true;
  double hudAlone = BenchMedianMsPerRun(rounds, runs, frame);
  printf("    %-26s %8.4f ms\n", "the HUD's refresh", hudAlone - engineOnly);
  return 0;
}
