// The graphics manager on the real device: channels handed to cameras of
// the level's camera list, drawn objects queued into their lists, and the
// render pass traced through cameras, drawn objects and a camera module
// that write down what is done to them.
#include "../world/ObSceneFixture.h"
#include "GrGraphicsManager.h"
#include "GrGraphicsManagerState.h"
#include "R0ShadowMap.h"
#include "RsEngineManager.h"
#include "SqTraceCapture.h"
#include "UiInterface.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

void Note(const std::string& line) { g_trace.push_back(line); }

class TraceCamera : public ObCamera {
public:
  TraceCamera(const std::string& name, const ObCreation& creation)
      : ObCamera(0x40100004, nullptr, creation.bytes, nullptr, nullptr), name(name) {}
  int UpdateFrustum() override {
    Note("frustum " + name);
    return ObCamera::UpdateFrustum();
  }
  std::string name;
};

// Draws nothing: it notes whether it was drawn into the shadow map, the
// scene or as a receiver, and answers what the test sets.
class TraceDraw : public ObDraw {
public:
  TraceDraw(const std::string& name, void* blob, uint16_t flagWord, const MpVector3D& position = {0, 0, 0})
      : ObDraw(0x40100002, Record(blob),
               ObCreation().U16(0, flagWord).Vector(40, position).U32(76, 1).U32(80, 0xFFFFFFFF).bytes, Parts(blob),
               nullptr),
        name(name) {}
  int Render(ObCamera*) override {
    Note((R0ShadowMapGetPass() == R0_SHADOW_PASS_CASTERS ? "cast " : "draw ") + name);
    return result;
  }
  int RenderShadowMap(ObCamera*) override {
    Note("receive " + name);
    return shadowResult;
  }
  std::string name;
  int result = 0, shadowResult = 0;

private:
  static const RsObjectRecord* Record(void* blob) {
    static RsObjectRecord head = {};
    head.handleCount = blob ? 2 : 0;
    return &head;
  }
  static RsObjectHandle* Parts(void* blob) {
    static RsObjectHandle parts[2] = {};
    parts[1].data = blob;
    return parts;
  }
};

class TraceModule : public ObCameraModule {
public:
  void Begin(ObCamera*) override { Note("begin"); }
  void End(ObCamera*) override { Note("end"); }
  void PostScene(ObCamera*) override { Note("post scene"); }
  void PostInterfaces(ObCamera*) override { Note("post interfaces"); }
  void PreInterface(ObCamera*, UiInterface* ui) override {
    Note("pre interface " + std::to_string(ui->GetType()));
    if (ui == removeBefore && ui->Previous()) GrGraphicsManagerRemoveInterface(ui->Previous());
  }
  void PostInterface(ObCamera*, UiInterface* ui) override { Note("post interface " + std::to_string(ui->GetType())); }
  UiInterface* removeBefore = nullptr;  // when drawn, takes off the interface drawn after it
};

HRESULT TracePresent(IDirect3DDevice9*, const RECT*, const RECT*) {
  Note("present");
  return D3D_OK;
}
HRESULT Ready(IDirect3DDevice9*) { return D3D_OK; }
void NoWait(DWORD) {}
const R0GrPresentFunctions kTracePresent = {TracePresent, Ready, NoWait};

class GrGraphicsManagerTest : public ObSceneTest {
protected:
  void SetUp() override {
    ObSceneTest::SetUp();
    g_trace.clear();
    R0GrSetPresentFunctions(&kTracePresent);
    Activate(8);
  }
  void TearDown() override {
    ObSceneTest::TearDown();
    RsLevelGetCallerSlot()->cameras.Clear();
    // Unloading in the global heap stops the graphics services: start them
    // again for the next test.
    GrGraphicsManagerUnload();
    GrGraphicsManagerInit(nullptr);
    R0GrSetPresentFunctions(nullptr);
  }
  static void Activate(uint32_t capacity) {
    GrGraphicsManagerUnload();
    GrGraphicsManagerInit(nullptr);
    ASSERT_EQ(GrGraphicsManagerActivateLevel(capacity, 0), 0);
  }
  static GrGraphicsManagerState* State() { return GrGraphicsManagerGetCurrentState(); }
  static GrRenderChannel* Channel(uint32_t i) { return State()->channels.At(i); }

  // A camera of the level's camera list, asking for a channel (-1 any).
  static TraceCamera* ListedCamera(const std::string& name, int32_t requested = -1) {
    auto* camera = new TraceCamera(name, ObCameraCreation({0, 0, 0}).U32(76, uint32_t(requested)));
    RsLevelGetCallerSlot()->cameras.Add(camera);
    return camera;
  }
  static TraceDraw* Object(const std::string& name, uint16_t flagWord = 0x1, void* blob = nullptr,
                           const MpVector3D& position = {0, 0, 0}) {
    return new TraceDraw(name, blob, flagWord, position);
  }
  // Translucent objects need a draw object to say so.
  TraceDraw* Translucent(const std::string& name, const MpVector3D& position = {0, 0, 0}) {
    TraceDraw* object = Object(name, 0x1, m_blob.data(), position);
    object->SetAllFlags(1);
    return object;
  }
  static std::vector<std::string> Names(GrDrawList& list) {
    std::vector<std::string> names;
    for (ObDraw* o = list.Next(nullptr, false); o; o = list.Next(o, false)) names.push_back(static_cast<TraceDraw*>(o)->name);
    return names;
  }
  static int Presents() {
    int n = 0;
    for (const std::string& line : g_trace) n += line == "present";
    return n;
  }

  ObBytes m_blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
};

using Lines = std::vector<std::string>;

// Channels ---------------------------------------------------------------------------

TEST_F(GrGraphicsManagerTest, ACameraAskingForATakenChannelSwitchesItsHolderOff) {
  TraceCamera* first = ListedCamera("first", 1);
  ASSERT_EQ(GrGraphicsManagerUpdateChannels(), 0);
  EXPECT_EQ(first->channelIndex, 1);
  EXPECT_EQ(first->channelMask, 2u);
  EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 2u) << "channel 0 made free on the way";
  EXPECT_EQ(GrGraphicsManagerGetFirstCamera(), first);

  TraceCamera* later = ListedCamera("later", 1);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(GrGraphicsManagerGetChannelCamera(1), later);
  EXPECT_FALSE(first->on);
  EXPECT_EQ(first->channelIndex, -1);
  EXPECT_EQ(first->channelMask, 0u);
}

// A camera given a taken channel directly leaves its holder without index
// and bit, so the holder switched off later frees nothing of the new one.
TEST_F(GrGraphicsManagerTest, AnEvictedCameraCannotFreeItsSuccessorsChannel) {
  TraceCamera* holder = ListedCamera("holder", 0);
  ASSERT_EQ(GrGraphicsManagerAssignCamera(holder), 0);
  TraceCamera* taker = new TraceCamera("taker", ObCameraCreation({0, 0, 0}).U32(76, 0));
  ASSERT_EQ(GrGraphicsManagerAssignCamera(taker), 0);
  EXPECT_EQ(holder->channelIndex, -1);
  EXPECT_EQ(holder->channelMask, 0u);
  holder->SetCameraOnOff(false);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(GrGraphicsManagerRemoveCamera(holder), 1) << "no channel holds it";
  EXPECT_EQ(GrGraphicsManagerGetChannelCamera(0), taker);
  EXPECT_EQ(taker->channelMask, 1u);
}

// Capacity 8: the camera met when every channel is taken waits, and gets
// the channel a camera later in the list gives up in the same frame.
TEST_F(GrGraphicsManagerTest, AWaitingCameraTakesAChannelFreedLaterInTheFrame) {
  std::vector<TraceCamera*> cameras;
  for (int i = 0; i < 8; ++i) cameras.push_back(ListedCamera("c" + std::to_string(i)));
  GrGraphicsManagerUpdateChannels();
  TraceCamera* ninth = ListedCamera("ninth");
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(ninth->channelMask, 0u) << "nothing free";
  EXPECT_EQ(ninth->channelIndex, -1);

  // The ninth comes before the one switched off in the list: it waits.
  RsCameraList& list = RsLevelGetCallerSlot()->cameras;
  list.Clear();
  for (TraceCamera* camera : {ninth, cameras[3], cameras[0]}) list.Add(camera);
  cameras[3]->SetCameraOnOff(false);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(ninth->channelIndex, 3);
  EXPECT_EQ(cameras[3]->channelIndex, -1);
}

TEST_F(GrGraphicsManagerTest, FreeingTheLastChannelTrimsTheCountAndTheIndexCounter) {
  TraceCamera* a = ListedCamera("a");
  TraceCamera* b = ListedCamera("b");
  TraceCamera* c = ListedCamera("c");
  GrGraphicsManagerUpdateChannels();
  ASSERT_EQ(GrGraphicsManagerGetChannelCount(), 3u);
  b->SetCameraOnOff(false);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 3u) << "a free channel in the middle stays";
  EXPECT_EQ(State()->channels.GetFirstFree(), 1u);
  c->SetCameraOnOff(false);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 1u);
  EXPECT_EQ(g_GrManager.channelIndexCounter, 1u);
  // A channel made again threads the objects' nodes of its own index.
  c->SetCameraOnOff(true);
  c->SetRequestedChannel(2);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(Channel(1)->opaque.buckets[0].channel, 1u);
  EXPECT_EQ(Channel(2)->casters.buckets[63].channel, 2u);
  EXPECT_EQ(a->channelIndex, 0);
}

// More channels than a channel mask has bits cannot be told apart.
TEST_F(GrGraphicsManagerTest, TheCapacityIsHeldToTheWidthOfAChannelMask) {
  SqTraceCapture trace;
  Activate(40);
  EXPECT_EQ(GrGraphicsManagerGetChannelCapacity(), 32u);
  EXPECT_EQ(trace.Count("40 render channels"), 1);
  TraceCamera* last = ListedCamera("last", 31);
  TraceCamera* beyond = ListedCamera("beyond", 32);
  GrGraphicsManagerUpdateChannels();
  EXPECT_EQ(last->channelMask, 0x80000000u);
  EXPECT_EQ(beyond->channelIndex, -1);
  // Channel settings past the capacity are refused, past the count kept.
  EXPECT_EQ(GrGraphicsManagerSetChannelParams(32, 1, 2, 1), GR_RESULT_CHANNEL_RANGE);
  EXPECT_EQ(GrGraphicsManagerSetChannelSplitPriority(40, 3), GR_RESULT_CHANNEL_RANGE);
  EXPECT_EQ(GrGraphicsManagerSetChannelParamsByMask(0x5, 7, 8, 2), 0);
  int32_t x = 0, y = 0;
  EXPECT_EQ(GrGraphicsManagerGetChannelCursor(2, &x, &y), 0);
  EXPECT_EQ(x * 10 + y, 78);
  EXPECT_EQ(GrGraphicsManagerGetChannelButtons(1), 0);
  EXPECT_EQ(GrGraphicsManagerGetChannelButtons(0), 2);
}

// Queueing -----------------------------------------------------------------------------

TEST_F(GrGraphicsManagerTest, ObjectsGoToTheListOfTheirKindAndShadowListsOnlyWithShadows) {
  ListedCamera("cam");
  GrGraphicsManagerUpdateChannels();
  TraceDraw* plain = Object("plain", 0x1 | 0x4 | 0x8);
  TraceDraw* glass = Translucent("glass");
  TraceDraw* top = Object("top");
  top->flags |= OB_FLAG_DRAW_ON_TOP;
  TraceDraw* other = Object("other");
  other->SetChannelMask(0x2);  // not in channel 0
  for (TraceDraw* o : {plain, glass, top, other}) GrGraphicsManagerAddDrawObject(o);
  EXPECT_EQ(Names(Channel(0)->opaque), Lines{"plain"});
  EXPECT_EQ(Names(Channel(0)->sorted), Lines{"glass"});
  EXPECT_EQ(Names(Channel(0)->onTop), Lines{"top"});
  EXPECT_TRUE(Channel(0)->casters.IsEmpty()) << "shadows are off";

  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerRender();
  NextFrame();
  GrGraphicsManagerAddDrawObject(plain);
  EXPECT_EQ(Names(Channel(0)->casters), Lines{"plain"});
  EXPECT_EQ(Names(Channel(0)->receivers), Lines{"plain"});

  // Deleting a queued object takes it out of every list.
  plain->Delete();
  EXPECT_TRUE(Channel(0)->opaque.IsEmpty() && Channel(0)->casters.IsEmpty() && Channel(0)->receivers.IsEmpty());
}

TEST_F(GrGraphicsManagerTest, AnObjectQueuedAfterItsChannelWasDrawnIsIgnored) {
  ListedCamera("cam");
  GrGraphicsManagerUpdateChannels();
  TraceDraw* late = Object("late");
  GrGraphicsManagerRender();
  EXPECT_EQ(GrGraphicsManagerQueueDrawObject(0, late), 0);
  EXPECT_TRUE(Channel(0)->opaque.IsEmpty());
  NextFrame();
  GrGraphicsManagerQueueDrawObject(0, late);
  EXPECT_EQ(Names(Channel(0)->opaque), Lines{"late"});
}

// Farthest first in buckets of the mask, on entry; equal distances and
// buckets outside the mask keep the queue's order.
TEST_F(GrGraphicsManagerTest, DepthSortOrdersMaskedBucketsFarthestFirst) {
  TraceCamera* camera = ListedCamera("cam");
  GrGraphicsManagerUpdateChannels();
  const std::pair<const char*, float> placed[] = {{"near", 5}, {"far", 30}, {"left", 10}, {"right", 10}, {"mid", 20}};
  for (uint32_t priority : {2u, 3u}) {
    for (auto [name, z] : placed) {
      const float x = name[0] == 'l' ? -3.0f : name[0] == 'r' ? 3.0f : 0.0f;
      TraceDraw* o = Translucent(name + std::to_string(priority), {x, 0, z});
      o->SetPriority(priority);
      GrGraphicsManagerAddDrawObject(o);
    }
  }
  GrGraphicsManagerSetDepthSortPriority(2, 1);
  R0GrSetViewport(camera->viewport);
  camera->UpdateFrustum();
  std::vector<std::string> order;
  GrDrawList& sorted = Channel(0)->sorted;
  for (ObDraw* o = sorted.Next(nullptr, true); o; o = sorted.Next(o, true)) order.push_back(static_cast<TraceDraw*>(o)->name);
  EXPECT_EQ(order, (Lines{"far2", "mid2", "left2", "right2", "near2", "near3", "far3", "left3", "right3", "mid3"}));
}

// Texts, settings, interfaces --------------------------------------------------------

TEST_F(GrGraphicsManagerTest, CameraTextsNeedAChannel) {
  TraceCamera* camera = ListedCamera("cam");
  EXPECT_EQ(camera->AddText("early", 1, 2), OB_RESULT_NO_RENDER_CAMERA);
  EXPECT_EQ(GrGraphicsManagerAddCameraText(camera, "early", camera->textAttributes, 1, 2), GR_RESULT_NO_CHANNEL);
  GrGraphicsManagerUpdateChannels();
  EXPECT_TRUE(Channel(0)->texts.begin() == Channel(0)->texts.end()) << "nothing queued";
  EXPECT_EQ(camera->AddText("hello", 4, 5), 0);
  GrTextRenderEntry& entry = *Channel(0)->texts.begin();
  EXPECT_STREQ(entry.text.GetCString(), "hello");
  EXPECT_EQ(entry.x * 10 + entry.y, 45);
  GrGraphicsManagerRender();
  EXPECT_TRUE(Channel(0)->texts.begin() == Channel(0)->texts.end()) << "emptied once drawn";
}

TEST_F(GrGraphicsManagerTest, ShadowSettingsGoToTheDefaultsWithoutALevelAndTheMapSizeIsFixedOnceMade) {
  GrGraphicsManagerUnload();
  EXPECT_EQ(GrGraphicsManagerSetShadowMapSize(256), 0);
  EXPECT_EQ(GrGraphicsManagerSetShadows(1), 0);
  GrGraphicsManagerInit(nullptr);
  ASSERT_EQ(GrGraphicsManagerActivateLevel(8, 0), 0);
  EXPECT_EQ(State()->shadow.mapSize, 256u) << "taken from the defaults";
  EXPECT_EQ(State()->shadow.on, 1);

  ListedCamera("cam");
  GrGraphicsManagerUpdateChannels();
  TraceDraw* both = Object("both", 0x1 | 0x4 | 0x8);
  GrGraphicsManagerAddDrawObject(both);
  GrGraphicsManagerRender();
  ASSERT_EQ(State()->shadowMapReady, 1) << "made by the first shadow pass";
  EXPECT_EQ(GrGraphicsManagerSetShadowMapSize(512), GR_RESULT_REFUSED);
  EXPECT_EQ(State()->shadow.mapSize, 256u);
  g_GrManager.defaults = GrShadowSettings();
}

TEST_F(GrGraphicsManagerTest, InterfaceListsKeepTheirOrderAndChannel) {
  uint8_t record[24] = {0x3};
  UiInterface* ui[3];
  for (uint8_t i = 0; i < 3; ++i) {
    record[4] = uint8_t(i + 1);
    ui[i] = UiInterface::UiInterfaceFromRecord(record, 0);
  }
  GrGraphicsManagerAddInterface(1, ui[0]);
  EXPECT_EQ(GrGraphicsManagerSetInterfaceFront(ui[0]), 0);
  EXPECT_EQ(GrGraphicsManagerSetInterfaceBack(ui[0]), 0);
  EXPECT_EQ(GrGraphicsManagerMoveInterfaceForward(ui[0]), 0);
  EXPECT_TRUE(GrGraphicsManagerGetFrontInterface(1) == ui[0] && GrGraphicsManagerGetBackInterface(1) == ui[0]);
  EXPECT_TRUE(!ui[0]->Next() && !ui[0]->Previous()) << "a list of one";
  EXPECT_EQ(ui[0]->GetChannelID(), 1);

  GrGraphicsManagerAddInterface(1, ui[1]);                    // 2 1
  GrGraphicsManagerInsertInterfaceBehind(1, ui[0], ui[2]);    // 2 1 3
  GrGraphicsManagerMoveInterfaceBackward(ui[1]);              // 1 2 3
  GrGraphicsManagerMoveInterfaceForward(ui[2]);               // 1 3 2
  std::string order;
  for (UiInterface* at = GrGraphicsManagerGetFrontInterface(1); at; at = at->Next()) order += char('0' + at->GetType());
  EXPECT_EQ(order, "132");
  EXPECT_EQ(State()->interfaceLists.At(1)->count, 3u);
  for (UiInterface* at : ui) at->RemoveAndDelete();
  EXPECT_EQ(GrGraphicsManagerGetFrontInterface(1), nullptr);
}

// The render pass ----------------------------------------------------------------------

// Two channels, each with every list filled: the steps in order, each
// channel presenting its own picture.
TEST_F(GrGraphicsManagerTest, ATwoChannelFrameFollowsTheStepsAndPresentsTwice) {
  TraceModule module;
  TraceCamera* left = ListedCamera("left");
  TraceCamera* right = ListedCamera("right");
  for (TraceCamera* camera : {left, right}) camera->SetCameraModule(&module);
  left->SetPostRenderCallback([](ObCamera*) { Note("callback"); });
  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerUpdateChannels();
  GrGraphicsManagerSetChannelSplitPriority(0, 4);

  uint8_t record[24] = {0x3};
  record[4] = 7;
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, 0);
  GrGraphicsManagerAddInterface(0, ui);

  TraceDraw* solid = Object("solid", 0x1 | 0x4);  // caster
  TraceDraw* floor = Object("floor", 0x1 | 0x8);  // receiver
  TraceDraw* glass = Translucent("glass");
  TraceDraw* smoke = Translucent("smoke");
  smoke->SetPriority(5);  // above the split
  TraceDraw* top = Object("top");
  top->flags |= OB_FLAG_DRAW_ON_TOP;
  TraceDraw* lamp = Object("lamp");
  lamp->flags |= OB_FLAG_CAST_SHADOW;  // a shadow-casting light
  ASSERT_EQ(GrGraphicsManagerAddLight(lamp), 0);
  for (TraceDraw* o : {solid, floor, glass, smoke, top}) GrGraphicsManagerAddDrawObject(o);
  left->AddText("score", 1, 1);

  const uint32_t frames = GrGraphicsManagerGetFrameCount();
  EXPECT_EQ(GrGraphicsManagerRender(), 0);
  // Left: split priority 4, so smoke (5) comes after the receivers.
  const Lines expected = {
      "frustum left", "cast solid", "begin", "draw solid", "draw floor", "draw glass", "receive floor",
      "draw smoke", "post scene", "pre interface 7", "post interface 7", "post interfaces", "draw top",
      "callback", "end", "present",
      "frustum right", "cast solid", "begin", "draw solid", "draw floor", "draw glass", "draw smoke",
      "receive floor", "post scene", "post interfaces", "draw top", "end", "present"};
  EXPECT_EQ(g_trace, expected);
  EXPECT_EQ(Presents(), 2);
  EXPECT_EQ(GrGraphicsManagerGetFrameCount(), frames + 1);
  EXPECT_TRUE(Channel(0)->texts.begin() == Channel(0)->texts.end());
  EXPECT_EQ(State()->currentChannel, nullptr);
  EXPECT_EQ(R0ShadowMapGetPass(), R0_SHADOW_PASS_NONE);
}

TEST_F(GrGraphicsManagerTest, NoShadowPassWithoutBothCastersAndReceivers) {
  ListedCamera("cam");
  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerUpdateChannels();
  TraceDraw* lamp = Object("lamp");
  lamp->flags |= OB_FLAG_CAST_SHADOW;
  GrGraphicsManagerAddLight(lamp);
  GrGraphicsManagerAddDrawObject(Object("solid", 0x1 | 0x4));
  GrGraphicsManagerRender();
  EXPECT_EQ(g_trace, (Lines{"frustum cam", "draw solid", "present"}));
  EXPECT_EQ(State()->shadowMapReady, 0) << "not made";
}

// A channel without a camera draws nothing but is stamped and emptied.
TEST_F(GrGraphicsManagerTest, AChannelWithoutACameraIsStampedAndEmptied) {
  ListedCamera("cam", 1);
  GrGraphicsManagerUpdateChannels();
  ASSERT_EQ(GrGraphicsManagerGetChannelCount(), 2u);
  TraceDraw* stray = Object("stray");
  GrGraphicsManagerQueueDrawObject(0, stray);
  GrGraphicsManagerRender();
  EXPECT_EQ(Channel(0)->frameStamp, EvEventManager::GetMilliseconds());
  EXPECT_TRUE(Channel(0)->opaque.IsEmpty());
  EXPECT_EQ(g_trace, (Lines{"frustum cam", "present"}));
}

// The interface the draw pass visits next is taken off by a hook: the pass
// goes on with its neighbour.
TEST_F(GrGraphicsManagerTest, RemovingTheNextInterfaceMovesThePassOn) {
  TraceModule module;
  TraceCamera* camera = ListedCamera("cam");
  camera->SetCameraModule(&module);
  GrGraphicsManagerUpdateChannels();
  uint8_t record[24] = {0x3};
  UiInterface* ui[3];
  for (uint8_t i = 0; i < 3; ++i) {
    record[4] = uint8_t(i + 1);
    ui[i] = UiInterface::UiInterfaceFromRecord(record, 0);
    GrGraphicsManagerAddInterface(0, ui[i]);  // 3 2 1: drawn 1, 2, 3
  }
  module.removeBefore = ui[0];
  GrGraphicsManagerRender();
  std::vector<std::string> drawn;
  for (const std::string& line : g_trace)
    if (line.rfind("post interface ", 0) == 0) drawn.push_back(line);
  EXPECT_EQ(drawn, (Lines{"post interface 1", "post interface 3"}));
  EXPECT_EQ(ui[1]->GetChannelID(), -1);
  EXPECT_EQ(State()->nextInterface, nullptr);
  for (UiInterface* at : ui) at->RemoveAndDelete();
}

// A negative draw result ends the pass with no scene or shadow pass left
// open and nothing queued; the next frame draws again.
TEST_F(GrGraphicsManagerTest, ANegativeDrawResultEndsThePassCleanly) {
  struct Case {
    const char* failing;
    bool shadow;       // its shadow draw fails, else its draw
    const char* last;  // the failing step
  } cases[] = {{"solid", false, "draw solid"}, {"glass", false, "draw glass"}, {"top", false, "draw top"},
               {"caster", false, "cast caster"}, {"floor", true, "receive floor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    TraceCamera* first = ListedCamera("first");
    ListedCamera("second");
    GrGraphicsManagerSetShadows(1);
    GrGraphicsManagerUpdateChannels();
    TraceDraw* lamp = Object("lamp");
    lamp->flags |= OB_FLAG_CAST_SHADOW;
    GrGraphicsManagerAddLight(lamp);
    TraceDraw* top = Object("top");
    top->flags |= OB_FLAG_DRAW_ON_TOP;
    std::vector<TraceDraw*> objects = {Object("solid"), Translucent("glass"), top, Object("caster", 0x1 | 0x4),
                                       Object("floor", 0x1 | 0x8)};
    for (TraceDraw* o : objects) {
      if (o->name == c.failing) (c.shadow ? o->shadowResult : o->result) = -5;
      GrGraphicsManagerAddDrawObject(o);
    }
    first->AddText("lost", 0, 0);
    const uint32_t frames = GrGraphicsManagerGetFrameCount();
    EXPECT_EQ(GrGraphicsManagerRender(), -5);
    EXPECT_EQ(g_trace.back(), c.last);
    EXPECT_EQ(Presents(), 0);
    EXPECT_EQ(R0ShadowMapGetPass(), R0_SHADOW_PASS_NONE);
    for (uint32_t i = 0; i < 2; ++i) {
      GrRenderChannel* channel = Channel(i);
      for (GrDrawList* list : {&channel->sorted, &channel->opaque, &channel->casters, &channel->receivers, &channel->onTop})
        EXPECT_TRUE(list->IsEmpty()) << i;
      EXPECT_TRUE(channel->texts.begin() == channel->texts.end());
    }
    EXPECT_EQ(State()->currentChannel, nullptr);
    EXPECT_EQ(State()->currentInterfaceList, nullptr);
    EXPECT_EQ(GrGraphicsManagerGetFrameCount(), frames);

    g_trace.clear();
    NextFrame();
    EXPECT_EQ(GrGraphicsManagerRender(), 0);
    EXPECT_EQ(Presents(), 2) << "the next frame starts afresh";

    ObTestEnd();
    RsLevelGetCallerSlot()->cameras.Clear();
    ObTestBegin();
    Activate(8);
    g_trace.clear();
  }
}

// Level changes --------------------------------------------------------------------------

TEST_F(GrGraphicsManagerTest, UnloadDropsTheLevelAndLeavesTheDefaultViewportActive) {
  TraceCamera* camera = ListedCamera("cam");
  GrGraphicsManagerUpdateChannels();
  ASSERT_NE(GrGraphicsManagerPrepareLevel(4), GR_RESULT_REFUSED);
  EXPECT_EQ(GrGraphicsManagerPrepareLevel(4), GR_RESULT_REFUSED) << "one next-level state at a time";
  EXPECT_EQ(GrGraphicsManagerGetChannelCapacity(), 4u) << "the caller's heap is the next level's";
  GrGraphicsManagerClearLoading();
  EXPECT_EQ(GrGraphicsManagerGetChannelCapacity(), 8u);

  GrGraphicsManagerUnload();
  EXPECT_EQ(camera->viewport, nullptr) << "destroyed with the level";
  EXPECT_EQ(camera->channelMask, 0u);
  EXPECT_EQ(R0GrGetViewport(), GrGraphicsManagerGetDefaultViewport());
  EXPECT_FALSE(GrGraphicsManagerIsActive());
  EXPECT_EQ(GrGraphicsManagerRender(), 0);
  EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 0u);
  GrGraphicsManagerInit(nullptr);
  ASSERT_EQ(GrGraphicsManagerActivateLevel(2, 0x4), 0);
  EXPECT_EQ(GrGraphicsManagerGetChannelCapacity(), 2u);
  EXPECT_EQ(GrGraphicsManagerGetDepthSortMask(), 0x4u);
  EXPECT_EQ(GrGraphicsManagerActivateLevel(6, 0), 0);
  EXPECT_EQ(GrGraphicsManagerGetChannelCapacity(), 2u) << "already active";
}

}  // namespace
