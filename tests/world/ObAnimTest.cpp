// Animated objects over draw objects made in memory: the channel's steps,
// wraps and ends for a frame's milliseconds, the keys fired in order and
// the scripts that reset the channel or delete the object, the operations
// on idle and ended channels, sync over animated children, and the
// texture-UV channel's track positions.
#include "ObAnim.h"
#include "ObSplinePosition.h"
#include "ObTestSupport.h"
#include "R0Anim.h"
#include "R0AnimTrack.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0Memory.h"

#include <functional>
#include <vector>

namespace {

std::vector<uint32_t> g_fired;
std::function<void(ObBase*, uint32_t)> g_onKey;

int Record(ObBase* object, const R0AnimKey* key) {
  g_fired.push_back(key->selector);
  if (g_onKey) g_onKey(object, key->selector);
  return 0;
}

struct AnimSpec {
  const char* name;
  int32_t length;
  std::vector<uint32_t> keys = {};  // times; each key's selector is its time
  uint32_t defaultKey = 0;          // its selector; 0 none
  R0AnimTrackSet* tracks = nullptr;
};

class ObAnimTest : public ObTest {
protected:
  void SetUp() override {
    ObTest::SetUp();
    EvEventManager::UpdateClock(0);  // frames from here on last what Advance says
    g_fired.clear();
    g_onKey = nullptr;
    ObSplineSetKeyRunner(Record);
  }
  void TearDown() override {
    ObSplineSetKeyRunner(nullptr);
    g_onKey = nullptr;
    ObTest::TearDown();
    for (R0Anim* anim : sources) R0AnimFree(anim);  // after their copies
    for (R0AnimTrackSet* set : sets) R0AnimTrackSetFree(set);
  }

  // An animated object, both channels idle, over a draw object that has
  // only these animations.
  ObAnim* Animated(std::initializer_list<AnimSpec> anims) {
    ObAnim* object = Make<ObAnim>(ObCreation().U32(84, 0xFFFFFFFF).U32(100, 0xFFFFFFFF));
    auto* drawObject = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
    drawObject->currentAnimation = drawObject->secondAnimation = -1;
    for (const AnimSpec& spec : anims) {
      R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
      R0AnimSetName(anim, spec.name);
      anim->length = spec.length;
      R0AnimSetKeyCount(anim, int32_t(spec.keys.size()));
      for (size_t i = 0; i < spec.keys.size(); ++i) R0AnimSetKey(anim, int32_t(i), spec.keys[i], spec.keys[i], nullptr, 0);
      if (spec.defaultKey) R0AnimSetDefaultKey(anim, spec.defaultKey, nullptr, 0);
      if (spec.tracks) R0AnimSetTrackSet(anim, spec.tracks);
      sources.push_back(anim);
      R0GrObjectAddAnimation(drawObject, anim);
    }
    object->drawObject = drawObject;
    return object;
  }

  // One frame of `ms` milliseconds for the object's channels.
  static void Advance(ObAnim* object, uint32_t ms) {
    g_obNow += ms;
    EvEventManager::UpdateClock(0);
    EXPECT_EQ(object->AdvanceAnims(), 0);
  }

  std::vector<R0Anim*> sources;
  std::vector<R0AnimTrackSet*> sets;
};

TEST_F(ObAnimTest, AFramesMillisecondsStepWrapAndEndTheChannel) {
  struct Case {
    uint32_t length, position;
    uint16_t loops;
    float scale;
    uint32_t ms;
    uint32_t endPosition;
    uint8_t state;
    uint16_t endLoops;
  } cases[] = {
      {30, 25, 0, 1, 10, 30, OB_ANIM_ENDED, 0},
      {30, 25, 2, 1, 10, 5, OB_ANIM_PLAYING, 1},  // wraps at 30 and goes on from 0
      {30, 25, 0xFFFF, 1, 10, 5, OB_ANIM_PLAYING, 0xFFFF},
      {30, 25, 0xFFFF, 1, 70, 5, OB_ANIM_PLAYING, 0xFFFF},  // round three times in one frame
      {30, 0, 0, -1, 10, 0, OB_ANIM_ENDED, 0},
      {30, 5, 1, -1, 10, 25, OB_ANIM_PLAYING, 0},  // backwards past 0 comes in from the end
      {30, 0, 0, 2, 10, 20, OB_ANIM_PLAYING, 0},
      {30, 0, 0, 0, 10, 0, OB_ANIM_ENDED, 0},  // standing still at 0 ends
      {30, 12, 0, 0, 10, 12, OB_ANIM_PLAYING, 0},
      {30, 0, 0, 0.05f, 10, 0, OB_ANIM_PLAYING, 0},  // half a frame: truncated to none
  };
  for (const Case& c : cases) {
    ObAnim* object = Animated({{"walk", int32_t(c.length)}});
    ASSERT_EQ(object->StartAnim(0, 0, c.loops, c.scale), 0);
    object->channels[OB_ANIM_CHANNEL].position = c.position;
    Advance(object, c.ms);
    const ObAnimChannel& channel = object->channels[OB_ANIM_CHANNEL];
    EXPECT_EQ(channel.position, c.endPosition) << c.position << " loops " << c.loops << " scale " << c.scale;
    EXPECT_EQ(object->GetAnimState(), c.state) << c.position << " loops " << c.loops << " scale " << c.scale;
    EXPECT_EQ(channel.loops, c.endLoops) << c.position << " loops " << c.loops << " scale " << c.scale;
    EXPECT_EQ(object->neverAdvanced, 0);
    object->Delete();
  }
}

TEST_F(ObAnimTest, KeysFireInOrderAtTheirBoundariesAfterTheDefaultKey) {
  ObAnim* object = Animated({{"walk", 30, {5, 12, 28}, 999}});
  ASSERT_EQ(object->StartAnim(0, 0, 1, 1), 0);
  Advance(object, 40);
  EXPECT_EQ(g_fired, (std::vector<uint32_t>{999, 5, 12, 28, 5}));
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].position, 10u);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_PLAYING);

  // Backwards the keys come last first.
  g_fired.clear();
  ASSERT_EQ(object->StartAnim(0, 1, 0, -1), 0);
  Advance(object, 30);
  EXPECT_EQ(g_fired, (std::vector<uint32_t>{999, 28, 12, 5}));
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_ENDED);
}

TEST_F(ObAnimTest, AKeysScriptThatResetsMovesOrDeletesEndsTheAdvance) {
  ObAnim* object = Animated({{"walk", 30, {5, 12, 28}}});
  ASSERT_EQ(object->StartAnim(0, 0, 0, 1), 0);
  g_onKey = [](ObBase* o, uint32_t) { static_cast<ObAnim*>(o)->ResetAnim(); };
  Advance(object, 30);
  EXPECT_EQ(g_fired, std::vector<uint32_t>{5});
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_IDLE);

  g_fired.clear();
  ASSERT_EQ(object->StartAnim(0, 0, 0, 1), 0);
  g_onKey = [](ObBase* o, uint32_t) { static_cast<ObAnim*>(o)->SetAnimOffset(0.5f); };
  Advance(object, 30);
  EXPECT_EQ(g_fired, std::vector<uint32_t>{5});
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].position, 15u);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_PLAYING);

  // Deleted outside any queue walk: destroyed at once, and nothing more runs.
  g_fired.clear();
  ASSERT_EQ(object->StartAnim(0, 0, 0, 1), 0);
  ASSERT_EQ(object->StartTUVAnim(0, 0, 0, 1), 0);
  g_onKey = [](ObBase* o, uint32_t) { o->Delete(); };
  g_obNow += 30;
  EvEventManager::UpdateClock(0);
  EXPECT_EQ(object->Update(0), 0);
  EXPECT_EQ(g_fired, std::vector<uint32_t>{5});
  EXPECT_EQ(g_obAlive.count(object), 0u);
}

TEST_F(ObAnimTest, ALoopedAnimationWithoutLengthOnAShownObjectHoldsItsFrameInsteadOfSpinning) {
  // Its controller cannot move, while the channel plays it as 100000 frames.
  for (const bool keyed : {false, true}) {
    ObAnim* object = keyed ? Animated({{"still", 0, {0}}}) : Animated({{"still", 0}});
    object->visibleChannels = 1;
    ASSERT_EQ(object->StartAnim(0, 0, OB_ANIM_LOOP_FOREVER, 1), 0);
    Advance(object, 20);
    Advance(object, 20);
    EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].position, 0u) << keyed;
    EXPECT_EQ(object->GetAnimState(), OB_ANIM_PLAYING) << keyed;
    object->Delete();
  }
}

TEST_F(ObAnimTest, IdleEndedAndBadArgumentsAnswerWithTheirCodes) {
  ObAnim* object = Animated({{"walk", 30}, {"run", 0}});
  int32_t id = 77;
  float value = 7;
  EXPECT_EQ(object->StopAnim(), 0);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_IDLE);
  EXPECT_EQ(object->ResumeAnim(), OB_RESULT_NO_ANIM);
  EXPECT_EQ(object->GetAnimID(&id), OB_RESULT_NO_ANIM);
  EXPECT_EQ(object->GetAnimOffset(&value), OB_RESULT_NO_ANIM);
  EXPECT_EQ(object->SetAnimTimeScale(2), OB_RESULT_NO_ANIM);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(value, 7);

  // A length of 0 plays as 100000 frames; an offset outside 0 to 1 starts at 0.
  ASSERT_EQ(object->StartAnim(1, 1.5f, 0, 1), 0);
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].length, 100000u);
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].position, 0u);
  EXPECT_EQ(object->SetAnimOffset(1.5f), -3);
  EXPECT_EQ(object->SetAnimOffset(0.25f), 0);
  EXPECT_EQ(object->GetAnimOffset(&value), 0);
  EXPECT_EQ(value, 0.25f);
  EXPECT_EQ(object->SetAnimTimeScale(0.000005f), 0);
  EXPECT_EQ(object->GetAnimTimeScale(&value), 0);
  EXPECT_EQ(value, 0.0f);

  // A bad index resets a playing channel.
  EXPECT_EQ(object->StartAnim(2, 0, 0, 1), -3);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_IDLE);
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].scale, 1.0f);

  // Ended at the end: re-armed by a loop count or by a way back, not by a forward scale.
  ASSERT_EQ(object->StartAnim(0, 0.9f, 0, 1), 0);
  Advance(object, 10);
  ASSERT_EQ(object->GetAnimState(), OB_ANIM_ENDED);
  EXPECT_EQ(object->SetAnimTimeScale(2), 0);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_ENDED);
  EXPECT_EQ(object->SetAnimTimeScale(-1), 0);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_STOPPED);
  EXPECT_EQ(object->ResumeAnim(), 0);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_STARTED);

  // A frame start waits, posed at its offset.
  EXPECT_EQ(object->StartFrameAnim(0, 0.5f, 0, 1), 0);
  Advance(object, 10);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_STOPPED);
  EXPECT_EQ(object->channels[OB_ANIM_CHANNEL].position, 15u);

  int32_t found = -1;
  EXPECT_EQ(object->FindAnimID("run", &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(object->FindAnimID("jump", &found), -5);
  bool tuv = true;
  EXPECT_EQ(object->IsTUVAnim(1, &tuv), 0);
  EXPECT_FALSE(tuv);
  EXPECT_EQ(object->IsTUVAnim(2, &tuv), -5);
  EXPECT_EQ(object->GetAnimCount(), 2);
}

TEST_F(ObAnimTest, ChangeBlendsOnlyOnceTheObjectHasAdvanced) {
  ObAnim* object = Animated({{"walk", 30}, {"run", 30}});
  ASSERT_EQ(object->ChangeAnim(1, 0, 5, 0, 1), 0);
  R0Anim* controller = object->channels[OB_ANIM_CHANNEL].controller;
  EXPECT_FALSE(R0AnimIsBlending(controller)) << "a new object starts plainly";
  Advance(object, 10);
  ASSERT_EQ(object->ChangeAnim(0, 0, 5, 0, 1), 0);
  controller = object->channels[OB_ANIM_CHANNEL].controller;
  EXPECT_TRUE(R0AnimIsBlending(controller));
  EXPECT_FLOAT_EQ(controller->blendDuration, controller->rate * 5);
  EXPECT_EQ(object->GetAnimState(), OB_ANIM_STARTED);
}

TEST_F(ObAnimTest, SyncRepeatsOperationsOnChildrenWithAnAnimationOfTheSameName) {
  ObAnim* rider = Animated({{"walk", 30}, {"gallop", 30}});
  ObAnim* horse = Animated({{"trot", 30}, {"eat", 30}, {"gallop", 60}});
  ObAnim* cart = Animated({{"roll", 30}});
  ObPosition* plain = Make();
  ASSERT_EQ(rider->AddChild(horse), 1000);
  ASSERT_EQ(rider->AddChild(cart), 1000);
  ASSERT_EQ(rider->AddChild(plain), 1000);
  ASSERT_EQ(cart->StartAnim(0, 0, 0, 1), 0);
  rider->SetAnimSync(1, false);

  ASSERT_EQ(rider->StartAnim(1, 0.5f, 3, 2), 0);
  int32_t id = -1;
  EXPECT_EQ(horse->GetAnimID(&id), 0);
  EXPECT_EQ(id, 2) << "the horse's own gallop";
  EXPECT_EQ(horse->channels[OB_ANIM_CHANNEL].position, 30u);
  EXPECT_EQ(horse->channels[OB_ANIM_CHANNEL].loops, 3);
  EXPECT_EQ(cart->GetAnimID(&id), 0);
  EXPECT_EQ(id, 0) << "no gallop: left alone";

  EXPECT_EQ(rider->StopAnim(), 0);
  EXPECT_EQ(horse->GetAnimState(), OB_ANIM_STOPPED);
  EXPECT_EQ(cart->GetAnimState(), OB_ANIM_STARTED);
  EXPECT_EQ(rider->SetAnimLoopCount(7), 0);
  EXPECT_EQ(horse->channels[OB_ANIM_CHANNEL].loops, 7);
  EXPECT_EQ(cart->channels[OB_ANIM_CHANNEL].loops, 0);

  // Without sync the children are left alone; a reset with it reaches every one.
  rider->SetAnimSync(0, false);
  EXPECT_EQ(rider->ResumeAnim(), 0);
  EXPECT_EQ(horse->GetAnimState(), OB_ANIM_STOPPED);
  rider->SetAnimSync(1, true);
  EXPECT_EQ(horse->GetAnimSync(), 1);
  EXPECT_EQ(rider->ResetAnim(), 0);
  EXPECT_EQ(horse->GetAnimState(), OB_ANIM_IDLE);
  EXPECT_EQ(cart->GetAnimState(), OB_ANIM_IDLE);
}

// The frame's walk of the rider's children reaches the harness first (linked
// last), whose key makes the rider start its gallop: the sync walks the same
// child queue, and the frame's walk then goes on to the horse and the cart,
// which take the gallop and are updated in that frame too.
TEST_F(ObAnimTest, SyncInsideTheFramesWalkOfTheChildrenLeavesThatWalkWhereItWas) {
  ObAnim* rider = Animated({{"walk", 30}, {"gallop", 30}});
  ObAnim* cart = Animated({{"gallop", 30}});
  ObAnim* horse = Animated({{"trot", 30}, {"gallop", 30}});
  ObAnim* harness = Animated({{"gallop", 30, {5}}});
  for (ObAnim* child : {cart, horse, harness}) {
    ASSERT_EQ(rider->AddChild(child), 1000);
    ASSERT_EQ(child->StartAnim(0, 0, 0, 1), 0);
  }
  ASSERT_EQ(rider->StartAnim(0, 0, 0, 1), 0);
  rider->SetAnimSync(1, false);
  g_onKey = [rider](ObBase*, uint32_t) { EXPECT_EQ(rider->StartAnim(1, 0.5f, 0, 1), 0); };

  g_obNow += 10;
  EvEventManager::UpdateClock(0);
  EXPECT_EQ(EvEventManager::UpdateQueue(rider->childQueue, 0), 0);
  EXPECT_EQ(g_fired, std::vector<uint32_t>{5});
  const uint32_t now = EvEventManager::GetMilliseconds();
  for (ObAnim* child : {horse, cart}) {
    EXPECT_EQ(child->updateStamp, now) << "walked after the sync";
    int32_t id = -1;
    EXPECT_EQ(child->GetAnimID(&id), 0);
    EXPECT_EQ(id, child == horse ? 1 : 0);
    EXPECT_EQ(child->GetAnimState(), OB_ANIM_PLAYING);
    EXPECT_EQ(child->channels[OB_ANIM_CHANNEL].position, 25u) << "started at 15, then its own 10";
  }
  EXPECT_EQ(harness->GetAnimState(), OB_ANIM_STARTED) << "restarted by the sync inside its own advance";
  EXPECT_EQ(harness->channels[OB_ANIM_CHANNEL].position, 15u);
}

// Two texture tracks on the texture-UV channel: one of 3 frames that loops,
// one of 10 that does not.
TEST_F(ObAnimTest, TrackPositionsStartFromTheChannelAndLoopingOnesWrapBothWays) {
  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  sets.push_back(set);
  ASSERT_EQ(R0AnimTrackSetSetCount(set, 2), 0);
  auto* loop = static_cast<R0AnimTextureTrack*>(R0AnimTrackCreate(R0TRACK_TEXTURE));
  auto* once = static_cast<R0AnimTextureTrack*>(R0AnimTrackCreate(R0TRACK_TEXTURE));
  R0AnimSetTextureLength(loop, 3);
  R0AnimSetTextureLoop(loop, true);
  R0AnimSetTextureLength(once, 10);
  ASSERT_EQ(R0AnimTrackSetSetTrack(set, 0, R0TRACK_TEXTURE, loop, "A"), 0);
  ASSERT_EQ(R0AnimTrackSetSetTrack(set, 1, R0TRACK_TEXTURE, once, "B"), 0);
  ObAnim* object = Animated({{"flicker", 0, {}, 0, set}});
  bool tuv = false;
  EXPECT_EQ(object->IsTUVAnim(0, &tuv), 0);
  EXPECT_TRUE(tuv);

  struct Case {
    float offset, scale;
    uint32_t ms;
    uint32_t start[2], end[2];
  } cases[] = {
      {0.5f, 1, 4, {2, 5}, {0, 9}},   // 5 mod 3; then 2 + 4 wraps to 0
      {0.5f, -1, 4, {1, 5}, {0, 1}},  // 3 - 5 mod 3; then 1 - 4 wraps to 0
      {0.5f, -1, 10, {1, 5}, {2, 0}}, // 1 - 5 (stopped at 0): -4 wraps to 2
      {0.2f, -1, 1, {1, 2}, {0, 1}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(object->StartTUVAnim(0, c.offset, 0, c.scale), 0);
    const ObAnimChannel& channel = object->channels[OB_TUV_CHANNEL];
    ASSERT_EQ(channel.length, 10u);
    EXPECT_EQ(channel.trackPositions[0], c.start[0]) << c.offset << " scale " << c.scale;
    EXPECT_EQ(channel.trackPositions[1], c.start[1]) << c.offset << " scale " << c.scale;
    Advance(object, c.ms);
    EXPECT_EQ(channel.trackPositions[0], c.end[0]) << c.offset << " scale " << c.scale << " " << c.ms;
    EXPECT_EQ(channel.trackPositions[1], c.end[1]) << c.offset << " scale " << c.scale << " " << c.ms;
  }
}

}  // namespace
