// Shots on a chase level built in code, over real frames and collision
// passes: the hero's shot along +x from the origin past what it passes,
// into what stops it and what it breaks, opens or stuns; a robot's shot
// hurting the hero once.
#include "ObCreate.h"
#include "ObEmitter.h"

#include "RobotLevelSupport.h"

namespace {

constexpr uint32_t WORLD_ID = 0x700, SHOT_ID = 0x701;

class Shots : public RobotLevelTest {
protected:
  void SetUp() override {
    RobotLevelTest::SetUp();
    // The level's world object: a wall across x from 30 to 32.
    ObPosition* world = Make<ObPosition>(0x13000000, WORLD_ID);
    InLevel([=] {
      ClCollisionShape* wall = ClCollisionShapeCreate();
      const MpVector3D lo = {30, -10, -10}, hi = {32, 20, 10};
      ClCollisionShapeSetBox(wall, &lo, &hi, -1, false);
      return world->SetCollisionShape(wall);
    });
    g_LevelValues.WorldObjectId = WORLD_ID;
    ShotObject(&g_HeroShot, SHOT_ID, true);
    InLevel([] { return Drawn(SHOT_ID)->SetPositionXYZ(0, -100, 0, OB_SPACE_WORLD); });  // idle, out of the way
    g_HeroState.health = 50;
    g_HeroState.healthHit = -10;
  }
  // The hero at x, facing +x, fires; frames of 20 ms (0.8 units) until
  // the flight ends or at most n frames: the shot's x at each frame.
  static std::vector<float> HeroFires(float x, uint32_t frames = 60) {
    ObDraw* hero = Drawn(SQ_HERO_ID);
    if (!hero) hero = QueuedHero(At(x));
    PlaceHero(At(x));
    Face(hero, 1);
    InLevel([] { return ShotFire(SQ_HERO_ID, &g_HeroShot), 0; });
    return Fly(&g_HeroShot, frames);
  }
  static std::vector<float> Fly(const ShotRecord* record, uint32_t frames) {
    std::vector<float> path;
    for (uint32_t i = 0; i < frames && record->flying; ++i) {
      Run(20);
      path.push_back(Where(Drawn(record->shotId)).x);
    }
    return path;
  }
  // A queued drawn object of the type at (x, 3), a ball of radius 1.
  template <class T = ObDraw> static T* Target(uint32_t type, uint32_t id, float x) {
    T* object = Make<T>(type, id, {x, 3, 0});
    Ball(object, 1);
    return object;
  }
};

TEST_F(Shots, APointBlankShotAtAWallEndsInItsFirstFrame) {
  SqTraceCapture trace;
  std::vector<float> path = HeroFires(29.8f);
  EXPECT_EQ(path.size(), 1u);
  EXPECT_EQ(g_HeroShot.flying, 0);
  ObDraw* shot = Drawn(SHOT_ID);
  EXPECT_FALSE(shot->GetVisibility());
  EXPECT_EQ(shot->flags & (OB_FLAG_OBJECT_COLLISION | OB_FLAG_WORLD_SHAPE_COLLISION), 0u);
  EXPECT_EQ(Sounded(0x81A00008), 1);
  // Fired again within 200 ms: no second shoot sound.
  HeroFires(29.8f);
  EXPECT_EQ(Sounded(0x81A00008), 1);
}

// The trail starts at the launch point and follows the shot; a slow
// machine leaves it where it was at the firing.
TEST_F(Shots, TheTrailStartsAtTheLaunchExceptOnASlowMachine) {
  ObEmitter* trail = Make<ObEmitter>(0x80900006, 0x702, {0, -50, 0});
  g_HeroShot.trailId = 0x702;
  QueuedHero(At(5));
  Face(Drawn(SQ_HERO_ID), 1);
  for (bool slow : {false, true}) {
    SlowMachine = slow;
    InLevel([=] { return trail->SetPositionXYZ(0, -50, 0, OB_SPACE_WORLD); });
    g_HeroShot.flying = 0;
    InLevel([] { return ShotFire(SQ_HERO_ID, &g_HeroShot), 0; });
    EXPECT_NEAR(Where(trail).y, slow ? -50 : 3, 1e-4f) << slow;
    Run(20);
    EXPECT_NEAR(Where(trail).x, Where(Drawn(SHOT_ID)).x, 1e-4f) << slow;
  }
}

// From the hero (which it flies through) past an open door at 8 and a
// broken block at 14 into an intact block at 20, which breaks.
TEST_F(Shots, TheHerosShotPassesOpenDoorsAndBrokenBlocksAndBreaksAnIntactOne) {
  SqTraceCapture trace;
  QueuedHero(0, 0, 3);  // touching the shot as it leaves
  Target(0x204000C0, 0x710, 8);
  DoorRecord& door = g_LevelObjects.doors[g_LevelObjects.doorCount++];
  door = {0x710, 0, 1, 0, DOOR_NO_ANIM, DOOR_NO_ANIM, 1, 1, 1, 0};
  ObAnim* broken = Target<ObAnim>(0x204000AD, 0x711, 14);
  ObAnim* intact = Target<ObAnim>(0x204000AE, 0x712, 20);
  PlatformListAdd(0x711, PLATFORM_PLAIN);
  PlatformListAdd(0x712, PLATFORM_PLAIN);
  PlatformRecord* brokenRecord = InLevel([=] { return PlatformRecordNext(broken); });
  PlatformRecord* intactRecord = InLevel([=] { return PlatformRecordNext(intact); });
  brokenRecord->breakable = brokenRecord->broken = 1;
  intactRecord->breakable = 1;

  std::vector<float> path = HeroFires(0);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(g_HeroShot.flying, 0);
  EXPECT_GT(path.back(), 16.0f);  // stopped at the intact block
  EXPECT_LT(path.back(), 20.0f);
  EXPECT_EQ(intactRecord->broken, 1);
  EXPECT_EQ(Sounded(0x81A0000C), 1);
  EXPECT_EQ(Sounded(0x81A0000A), 0);
  EXPECT_EQ(door.open, 1);

  // The broken block lets the next shot through to the wall.
  path = HeroFires(0);
  EXPECT_GT(path.back(), 29.0f);
  EXPECT_EQ(Sounded(0x81A0000C), 1);
}

// A closed door opens to a shot of its direction, or to a shot at its
// switch; a forward shot leaves a door that opens only backward shut. The
// shot stops at the door either way.
TEST_F(Shots, DoorsOpenByTheShotsDirectionOrTheirSwitch) {
  SqTraceCapture trace;
  QueuedHero(0);
  Target(0x204000C0, 0x710, 8);
  Make<ObAnim>(0x204000C6, 0x711, {100, 0, 0});  // a switch door, its switch at 8
  struct Case {
    uint32_t door, switchId;
    uint8_t forward, backward, bySwitch;
    uint32_t facing;
    bool opens;
    int sounds;
  };
  const Case cases[] = {
      {0x710, 0, 0, 1, 0, 1, false, 0}, {0x710, 0, 1, 0, 0, 1, true, 1},
      {0x710, 0, 0, 1, 0, 0, true, 1},  {0x711, 0x710, 0, 0, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    g_LevelObjects.doorCount = 1;
    DoorRecord& door = g_LevelObjects.doors[0];
    door = {c.door, 0, 1, c.switchId, 0, 1, 0, c.backward, c.forward, c.bySwitch};
    g_HeroState.facing = c.facing;
    trace.Lines().clear();
    std::vector<float> path = HeroFires(0);
    EXPECT_EQ(door.open, c.opens ? 1 : 0) << c.door << " " << int(c.forward) << int(c.backward) << c.facing;
    EXPECT_EQ(g_HeroShot.flying, 0);
    EXPECT_LT(path.back(), 8.0f);
    EXPECT_EQ(Sounded(0x81A00029), c.sounds) << c.door << " " << int(c.forward) << int(c.backward) << c.facing;
  }
}

// A stunnable robot stops for 6000 ms; hit again while stunned, its stun
// runs on and the shot passes. The active chaser plays its hit.
TEST_F(Shots, TheHerosShotStunsARobotOnceAndHitsTheChaser) {
  SqTraceCapture trace;
  QueuedHero(0);
  ChaseRobotRecord* walker = Robot(0x2040018D, 0x720, "Path", At(10));
  walker->turnState = -1;
  walker->heightOffset = 3;
  walker->speed = walker->maxSpeed = 1e-6f;
  std::vector<float> path = HeroFires(0);
  EXPECT_LT(path.back(), 10.0f);
  EXPECT_GE(walker->stunTime, 6000 - 20);  // counted down in its own step
  EXPECT_GE(walker->attackCooldown, 6000 - 20);
  EXPECT_EQ(walker->speed, 0.0f);
  EXPECT_EQ(AnimId(RobotObject(walker)), 5);
  EXPECT_EQ(Sounded(0x81A0003F), 1);
  Run(20, 50);
  int32_t stun = walker->stunTime;
  path = HeroFires(0);
  EXPECT_GT(path.back(), 29.0f);  // through to the wall
  EXPECT_LT(walker->stunTime, stun);
  EXPECT_EQ(Sounded(0x81A0003F), 1);

  Retire();
  ChaseRobotRecord* chaser = Robot(0x2040018C, 0x721, "Chase", At(10), 2);
  path = HeroFires(0);
  EXPECT_LT(path.back(), 10.0f);
  EXPECT_EQ(g_HeroShot.flying, 0);
  EXPECT_EQ(AnimId(RobotObject(chaser)), 11);
  EXPECT_EQ(Sounded(0x81A0003B), 1);
}

// A robot's shot flies past what is not the hero and hurts the hero once.
TEST_F(Shots, ARobotsShotHurtsTheHeroOnce) {
  SqTraceCapture trace;
  QueuedHero(0, 0, 4);
  Target(0x203000A7, 0x730, 10);
  ObDraw* robot = Make<ObDraw>(0x2040018D, 0x731, {20, 0, 0});
  Face(robot, -1);
  ShotRecord shot;
  ShotObject(&shot, 0x732, false);
  InLevel([&] { return ShotFire(0x731, &shot), 0; });
  EXPECT_NEAR(shot.rangeOrigin.y, 5, 1e-5f);
  EXPECT_FLOAT_EQ(shot.speed, 0.027f);
  std::vector<float> path = Fly(&shot, 60);
  EXPECT_EQ(shot.flying, 0);
  EXPECT_LT(path.back(), 5.0f);
  EXPECT_EQ(g_HeroState.health, 40);
  Run(20, 20);
  EXPECT_EQ(g_HeroState.health, 40);
  EXPECT_EQ(Sounded(0x81A00003), 1);
  EXPECT_EQ(Sounded(0x81A00008), 0);  // only the hero's shot sounds
}

}  // namespace
