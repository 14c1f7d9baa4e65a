// A chase level for the robots and shots over real frames of the level's
// event queue and collision pass: the straight test spline as the hero's
// and every robot's, the hero queued with a ball shape, robots with
// records as the robot table's reader fills them, over draw objects that
// hold nothing but twelve animations of 1000 ms each.
#pragma once
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "Hero.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0Memory.h"
#include "Shots.h"
#include "StepLists.h"

#include "PatrolRobots.h"

#include "MissionObjectsSupport.h"

#include <cstring>

class RobotLevelTest : public MissionObjectsTest {
protected:
  void SetUp() override {
    MissionObjectsTest::SetUp();
    RobotRecordsClear();
    RobotListReset();
    g_ShotCooldowns = {};
    g_HeroShot = ShotRecord();
    MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID);
    g_HeroState.currentSplineId = g_HeroState.heroMainSplineId = SQ_SPLINE_ID;
    g_LevelValues.MissionKind = 0;
    g_LevelValues.WorldObjectId = 0;
  }
  void TearDown() override {
    RobotRecordsClear();
    RobotListReset();
    g_HeroShot = ShotRecord();
    SlowMachine = false;
    MissionObjectsTest::TearDown();
  }

  static constexpr uint32_t ANIM_LENGTH = 1000;
  static constexpr uint32_t ANIM_COUNT = 12;

  // A ball of that radius as the object's shape, the object queued and
  // taking part in object collision.
  static void Ball(ObPosition* object, float radius) {
    InLevel([=] {
      ClCollisionShape* shape = ClCollisionShapeCreate();
      const MpVector3D centre = {0, 0, 0};
      ClCollisionShapeSetSphere(shape, &centre, radius, -1);
      object->SetCollisionShape(shape);
      object->SetObjectCollision(true);
      return EvEventManager::ActivateObject(object);
    });
  }
  // An animated object over a draw object of twelve animations.
  static ObAnim* Animated(uint32_t type, uint32_t id, const MpVector3D& at = {0, 0, 0}) {
    ObAnim* object = Make<ObAnim>(type, id, at);
    InLevel([=] {
      auto* drawObject = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
      drawObject->currentAnimation = drawObject->secondAnimation = -1;
      for (uint32_t i = 0; i < ANIM_COUNT; ++i) {
        R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
        anim->length = int32_t(ANIM_LENGTH);
        R0GrObjectAddAnimation(drawObject, anim);
        R0AnimFree(anim);
      }
      object->drawObject = drawObject;
      return 0;
    });
    return object;
  }
  // A robot of the behaviour at pos on the test spline, its record filled
  // as the robot table's reader and the mission set-up fill it, its init
  // run and its step list installed; queued with a ball.
  static ChaseRobotRecord* Robot(uint32_t type, uint32_t id, const char* behaviour, float pos, float radius = 1) {
    ChaseRobotRecord& record = g_Robots.records[g_RobotList.count++];
    record.objectId = id;
    record.objectType = type;
    record.splineId = SQ_SPLINE_ID;
    record.pos = record.startPos = pos;
    record.minPos = 0.01f;
    record.maxPos = 0.98f;
    record.forward = record.startForward = 1;
    bool chase = std::strcmp(behaviour, "Chase") == 0;
    if (chase) {
      record.speed = record.maxSpeed = 6.97e-6f;
      record.accel = 8.5e-9f;
      record.wrongAdjust = -1.7e-6f;
      record.correctAdjust = 1.7e-7f;
      record.turnState = -1;
      g_Robots.chaseIds[g_Robots.chaseCount++] = id;
    } else {
      record.stunnable = 1;
      record.active = 1;
      record.guard = std::strcmp(behaviour, "Guard") == 0 || std::strcmp(behaviour, "Fly") == 0;
      record.homing = std::strcmp(behaviour, "PathHone") == 0 || std::strcmp(behaviour, "Fly") == 0;
      record.flying = std::strcmp(behaviour, "Fly") == 0;
      if (record.guard) record.active = 0;
    }
    ObAnim* robot = Animated(type, id, OnSpline(pos));
    robot->SetUserData(uint32_t(uintptr_t(&record)));
    InLevel([&] {
      robot->SetCallbackList(chase ? ChaseRobotStepList : PatrolRobotStepList);
      (chase ? ChaseRobotInit : PatrolRobotInit)(robot, 0);
      return 0;
    });
    Ball(robot, radius);
    return &record;
  }
  // The test spline's position nearest the world x on it, and the world
  // x at a position: its parameter does not run evenly along x.
  static float At(float x) {
    float t = 0;
    const MpVector3D point = {x, 0, 0};
    InLevel([&] { return GetSplineObject(SQ_SPLINE_ID)->FindNearest(&point, 0.00001f, &t); });
    return t;
  }
  static float X(float pos) { return OnSpline(pos).x; }
  // Every robot out of the queue, out of the way and off its record, the
  // records cleared: the next robots start afresh.
  static void Retire() {
    for (uint32_t i = 0; i < g_RobotList.count; ++i)
      if (ObPosition* robot = InLevel([=] { return ObGetPositionObject(g_Robots.records[i].objectId); })) {
        InLevel([=] {
          robot->SetObjectCollision(false);
          robot->SetPositionXYZ(0, -1000, 0, OB_SPACE_WORLD);
          return EvEventManager::DeactivateObject(robot);
        });
        robot->SetUserData(0);
      }
    RobotRecordsClear();
    g_RobotList.count = 0;
  }
  static ObAnim* RobotObject(const ChaseRobotRecord* record) {
    return dynamic_cast<ObAnim*>(Drawn(record->objectId));
  }
  // The shooter's shot object, as the mission set-up makes it (no trail).
  static void ShotObject(ShotRecord* record, uint32_t id, bool fromHero) {
    ObDraw* shot = Make<ObDraw>(SHOT_DEFAULT_TYPE, id);
    shot->SetUserData(uint32_t(uintptr_t(record)));
    InLevel([=] { return shot->SetCallbackList(ShotStepList); });
    record->shotId = id;
    record->fromHero = fromHero;
    record->flying = 0;
    Ball(shot, 1);
  }
  // The hero queued with a ball, at that spline position and height, its
  // at axis along +x (forward) or -x.
  static ObDraw* QueuedHero(float splinePos, float height = 0, float radius = 1) {
    ObDraw* hero = MakeHero(OnSpline(splinePos, height));
    PlaceHero(splinePos, height);
    Ball(hero, radius);
    return hero;
  }
  static void PlaceHero(float splinePos, float height = 0) {
    g_HeroState.splinePos = splinePos;
    g_HeroState.heightOnSpline = height;
    MpVector3D at = OnSpline(splinePos, height);
    InLevel([&] { return ObGetPositionObject(SQ_HERO_ID)->SetPosition(&at, OB_SPACE_WORLD); });
  }
  static void Face(ObPosition* object, float x) {
    const MpVector3D at = {x, 0, 0}, up = {0, 1, 0};
    InLevel([&] { return object->SetOrientation(&at, &up); });
  }
  // Frames of ms each as the engine runs them: the queue's updates, then
  // the collision pass.
  static void Run(uint32_t ms, uint32_t frames = 1) {
    for (uint32_t i = 0; i < frames; ++i) {
      Frame(ms);
      InLevel([] {
        EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
        return ClCollisionManager::Update(0);
      });
    }
  }
  static float AnimOffset(ObAnim* object) {
    float offset = -1;
    object->GetAnimOffset(&offset);
    return offset;
  }
  static int32_t AnimId(ObAnim* object) {
    int32_t id = -1;
    object->GetAnimID(&id);
    return id;
  }
  static MpVector3D Where(ObPosition* object) {
    MpVector3D at = {};
    object->GetPosition(&at, OB_SPACE_WORLD);
    return at;
  }
};
