// The graphics manager on the real device: channels handed to cameras of
// the level's camera list, drawn objects queued into their lists, and the
// render pass traced through cameras, drawn objects, a world, interfaces,
// a particle and a camera module that write down what is done to them.
#include "../world/ObSceneFixture.h"
#include "../world/ParticleTestSupport.h"
#include "GrGraphicsManager.h"
#include "GrGraphicsManagerState.h"
#include "R0ShadowMap.h"
#include "RsEngineManager.h"
#include "SqTraceCapture.h"
#include "UiInterface.h"
#include "UiItem.h"

#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

// Steps of the pass that call nothing of ours show on the device: lines
// queued (the grid) or drawn (the flush), a text's colours set. Each is
// written down before the next traced call that sees it.
struct DeviceWatch {
  int lines = 0;
  float text[4] = {};
  void Reset() {
    lines = PR_GetVertexListCount(R0GrGetLineList());
    R0GrGetTextColors(text, nullptr);
  }
  void Look() {
    const int now = PR_GetVertexListCount(R0GrGetLineList());
    if (now > lines) g_trace.push_back("grid");
    if (now == 0 && lines > 0) g_trace.push_back("flush lines");
    lines = now;
    float colour[4];
    R0GrGetTextColors(colour, nullptr);
    if (memcmp(colour, text, sizeof text) != 0) g_trace.push_back("text");
    memcpy(text, colour, sizeof text);
  }
} g_watch;

void Note(const std::string& line) {
  g_watch.Look();
  g_trace.push_back(line);
}
void ClearTrace() {
  g_trace.clear();
  g_watch.Reset();
}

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
    if (onDraw) onDraw();
    return result;
  }
  int RenderShadowMap(ObCamera*) override {
    Note("receive " + name);
    return shadowResult;
  }
  std::string name;
  int result = 0, shadowResult = 0;
  std::function<void()> onDraw;  // what a drawn (not traced) object would do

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

// The level's world: notes the cameras it lists sectors for, which must be
// placed by then.
class TraceWorld : public ObWorld {
public:
  TraceWorld()
      : ObWorld(0x40100006, TraceDraw::Record(nullptr), ObCreation().U16(0, 0x1).bytes, TraceDraw::Parts(nullptr),
                nullptr) {}
  int UpdateVisibleSectors(ObCamera* camera) override {
    Note("sectors " + static_cast<TraceCamera*>(camera)->name);
    EXPECT_EQ(R0GrGetViewport(), camera->viewport) << "the camera's viewport is active";
    UtVector3D reference = {};
    R0GrViewportGetReferencePoint(camera->viewport, &reference);
    const MpVector3D& focus = camera->focusPoint;
    EXPECT_TRUE(reference.x == focus.x && reference.y == focus.y && reference.z == focus.z)
        << "the viewport's reference point is the camera's focus";
    return 0;
  }
};

// An item that is under the cursor wherever it is.
class Pad : public UiItem {
public:
  Pad() : UiItem(0) { SetCursorInteractive(true); }
  bool HitTest(int, int, const MpSegment*) override { return true; }
};

// An interface of that type taking the cursor through a pad, noting the
// cursor events its pad gets.
UiInterface* CursorInterface(uint8_t type) {
  uint8_t record[24] = {0x3};
  record[4] = type;
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, 1);
  ui->Add(new Pad);
  ui->SetEventCallback([](UiEvent* event) {
    if (event->code == UI_EVENT_CURSOR)
      Note("cursor " + std::to_string(event->ui->GetType()) + " at " + std::to_string(event->x) + "," +
           std::to_string(event->y) + " button " + std::to_string(event->value));
    return 0;
  });
  return ui;
}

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
const R0GrPresentFunctions kTracePresent = {TracePresent, Ready, NoWait, nullptr};

class GrGraphicsManagerTest : public ObSceneTest {
protected:
  void SetUp() override {
    ObSceneTest::SetUp();
    ClearTrace();
    R0GrSetPresentFunctions(&kTracePresent);
    Activate(8);
  }
  void TearDown() override {
    const float green[4] = {0, 1, 0, 1};
    GrGraphicsManagerShowGrid(0);
    GrGraphicsManagerSetGridColor(green);
    GrGraphicsManagerSetGridSize(100, 0, 100);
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

  // The level's emitter with one live particle of 1000 ms, which notes
  // each update it gets; the emitter goes with the level.
  R0Particle* Spark() {
    m_spark.Life(1000);
    R0Emitter* emitter = R0EmitterCreate(m_spark.get());
    EXPECT_NE(emitter, nullptr);
    if (!emitter) return nullptr;
    EXPECT_EQ(GrGraphicsManagerAddEmitter(emitter), 0);
    const int slot = R0EmitterDefinitionGetSlot(m_spark.get());
    R0EmitterSlotSetSubmit(slot, nullptr);
    R0EmitterSlotSetHook(slot, [](R0Particle*) { Note("particles"); });
    const MpVector3D at = {0, 0, 10};
    MpMatrix43 place;
    MpMatrix43Identity(&place);
    EXPECT_EQ(R0EmitterEmit(emitter, &at, &place), 0);
    return R0ParticleGet(R0ParticleGetLiveHead());
  }
  // A frame of the given length on the scripted clock.
  static void FrameOf(uint32_t ms) {
    g_obNow += ms;
    EvEventManager::UpdateClock(0);
  }

  ObBytes m_blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  Definition m_spark;  // outlives the level's emitters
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

// Two channels, each with every list filled, a world, the grid and a
// particle: the steps in order, each channel presenting its own picture.
TEST_F(GrGraphicsManagerTest, ATwoChannelFrameFollowsTheStepsAndPresentsTwice) {
  TraceModule module;
  TraceCamera* left = ListedCamera("left");
  TraceCamera* right = ListedCamera("right");
  for (TraceCamera* camera : {left, right}) camera->SetCameraModule(&module);
  left->focusPoint = {1, 2, 3};
  right->focusPoint = {4, 5, 6};
  left->SetPostRenderCallback([](ObCamera*) { Note("callback"); });
  RsLevelGetCallerSlot()->world = new TraceWorld;
  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerShowGrid(1);
  GrGraphicsManagerUpdateChannels();
  GrGraphicsManagerSetChannelSplitPriority(0, 4);
  GrGraphicsManagerSetChannelParams(0, 12, 34, 1);

  // The front one takes the cursor, so the one behind is handed it taken.
  UiInterface* back = CursorInterface(8);
  UiInterface* front = CursorInterface(7);
  GrGraphicsManagerAddInterface(0, back);
  GrGraphicsManagerAddInterface(0, front);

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
  const float red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
  left->SetTextColors(red, black);
  left->AddText("score", 1, 1);
  R0Particle* spark = Spark();
  ASSERT_NE(spark, nullptr);
  NextFrame();
  FrameOf(25);  // a length no other frame of the test has
  ClearTrace();

  const uint32_t frames = GrGraphicsManagerGetFrameCount();
  EXPECT_EQ(GrGraphicsManagerRender(), 0);
  // Left: split priority 4, so smoke (5) comes after the receivers.
  const Lines expected = {
      "frustum left", "sectors left", "cast solid", "begin", "cursor 7 at 12,34 button 1", "grid", "draw solid",
      "draw floor", "draw glass", "receive floor", "particles", "draw smoke", "flush lines", "post scene",
      "pre interface 8", "post interface 8", "pre interface 7", "post interface 7", "post interfaces", "text",
      "draw top", "callback", "end", "present",
      "frustum right", "sectors right", "cast solid", "begin", "grid", "draw solid", "draw floor", "draw glass",
      "draw smoke", "receive floor", "particles", "flush lines", "post scene", "post interfaces", "draw top", "end",
      "present"};
  EXPECT_EQ(g_trace, expected);
  EXPECT_EQ(Presents(), 2);
  EXPECT_TRUE(front->UpdatedThisFrame() && back->UpdatedThisFrame());
  EXPECT_EQ(spark->life, 1000 - 2 * 25) << "each channel's particles step by the last frame's length";
  EXPECT_EQ(GrGraphicsManagerGetFrameCount(), frames + 1);
  EXPECT_TRUE(Channel(0)->texts.begin() == Channel(0)->texts.end());
  EXPECT_EQ(State()->currentChannel, nullptr);
  EXPECT_EQ(State()->currentInterfaceList, nullptr);
  EXPECT_EQ(State()->nextInterface, nullptr);
  EXPECT_EQ(R0ShadowMapGetPass(), R0_SHADOW_PASS_NONE);
  for (UiInterface* ui : {front, back}) ui->RemoveAndDelete();
}

// A box in front of a red triangle hides it, unless the triangle is drawn
// on top: that list comes last on a cleared depth buffer.
TEST_F(GrGraphicsManagerTest, TheOnTopListIsDrawnOnAClearedDepthBuffer) {
  TraceCamera* camera = ListedCamera("cam");
  ObDraw* box = Drawn(m_blob, {0, 0, 5});
  TraceDraw* behind = Object("behind");
  behind->onDraw = [] {
    const float red[4] = {1, 0, 0, 0.99f};  // drawn as it is, without light
    const UtVector3D a = {-8, -8, 20}, b = {8, -8, 20}, c = {0, 8, 20};
    R0GrSetDrawColor(red);
    R0GrDrawTriangle(&a, &b, &c, 2);
    R0GrDrawTriangle(&a, &c, &b, 2);  // whichever way round is kept
  };
  auto centre = [&](bool onTop) {
    behind->flags = onTop ? behind->flags | OB_FLAG_DRAW_ON_TOP : behind->flags & ~uint32_t(OB_FLAG_DRAW_ON_TOP);
    NextFrame();
    GrGraphicsManagerUpdateChannels();
    GrGraphicsManagerAddDrawObject(box);
    GrGraphicsManagerAddDrawObject(behind);
    EXPECT_EQ(GrGraphicsManagerRender(), 0);
    return ScreenPixel(camera, {0, 0, 20});
  };
  auto isRed = [](uint32_t p) { return (p >> 16) > 0xF0 && (p & 0xFFFF) < 0x1010; };
  const uint32_t hidden = centre(false), shown = centre(true);
  EXPECT_FALSE(isRed(hidden)) << std::hex << hidden << ": opaque, behind the box";
  EXPECT_TRUE(isRed(shown)) << std::hex << shown;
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
    UiInterface* ui = CursorInterface(7);
    GrGraphicsManagerAddInterface(0, ui);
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
    EXPECT_EQ(State()->nextInterface, nullptr);
    EXPECT_EQ(GrGraphicsManagerGetFrameCount(), frames);

    ClearTrace();
    NextFrame();
    EXPECT_EQ(GrGraphicsManagerRender(), 0);
    EXPECT_EQ(Presents(), 2) << "the next frame starts afresh";
    ui->RemoveAndDelete();

    ObTestEnd();
    RsLevelGetCallerSlot()->cameras.Clear();
    ObTestBegin();
    Activate(8);
    ClearTrace();
  }
}

// Single-channel mode draws opaque objects and texts as they come, between
// the channel's begin in the assignment and the pass, which draws the
// rest of channel 0 and presents once.
TEST_F(GrGraphicsManagerTest, SingleChannelModeDrawsAsObjectsComeAndEndsInItsOwnPass) {
  struct Mode {
    Mode() {
      const int single = 1;
      GrGraphicsManagerUnload();
      GrGraphicsManagerInit(&single);
      GrGraphicsManagerActivateLevel(8, 0);
    }
    ~Mode() {
      const int normal = 0;
      GrGraphicsManagerInit(&normal);
    }
  } mode;
  ASSERT_TRUE(GrGraphicsManagerIsSingleChannel());
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(GrGraphicsManagerSetShadows(1), GR_RESULT_REFUSED);
  EXPECT_EQ(GrGraphicsManagerSetShadowColor(grey), GR_RESULT_REFUSED);
  EXPECT_EQ(GrGraphicsManagerSetShadowMapSize(256), GR_RESULT_REFUSED);

  TraceCamera* camera = ListedCamera("cam");
  camera->SetPostRenderCallback([](ObCamera*) { Note("callback"); });
  RsLevelGetCallerSlot()->world = new TraceWorld;
  GrGraphicsManagerShowGrid(1);
  GrGraphicsManagerUpdateChannels();
  GrGraphicsManagerSetChannelSplitPriority(0, 4);
  GrGraphicsManagerSetDepthSortPriority(2, 1);
  GrGraphicsManagerSetDepthSortPriority(6, 1);

  TraceDraw* solid = Object("solid");
  solid->result = 3;
  TraceDraw* top = Object("top");
  top->flags |= OB_FLAG_DRAW_ON_TOP;
  std::vector<TraceDraw*> objects = {top};
  const std::tuple<const char*, uint32_t, float> sorted[] = {
      {"near2", 2, 5}, {"far2", 2, 30}, {"smoke5", 5, 10}, {"near6", 6, 5}, {"far6", 6, 30}};
  for (auto [name, priority, z] : sorted) {
    objects.push_back(Translucent(name, {0, 0, z}));
    objects.back()->SetPriority(priority);
  }
  EXPECT_EQ(GrGraphicsManagerQueueDrawObject(0, solid), 3) << "drawn at once, its result answered";
  for (TraceDraw* o : objects) EXPECT_EQ(GrGraphicsManagerQueueDrawObject(0, o), 0);
  const float red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
  camera->SetTextColors(red, black);
  EXPECT_EQ(camera->AddText("now", 1, 1), 0);
  EXPECT_TRUE(Channel(0)->texts.begin() == Channel(0)->texts.end()) << "drawn, not queued";
  ASSERT_NE(Spark(), nullptr);

  const uint32_t frames = GrGraphicsManagerGetFrameCount();
  EXPECT_EQ(GrGraphicsManagerRender(), 0);
  // The sorted list's first part keeps the queue's order; after the split
  // the buckets are sorted farthest first.
  EXPECT_EQ(g_trace, (Lines{"frustum cam", "grid", "draw solid", "text", "sectors cam", "draw near2", "draw far2",
                            "particles", "draw smoke5", "draw far6", "draw near6", "flush lines", "draw top",
                            "callback", "present"}));
  EXPECT_TRUE(Channel(0)->sorted.IsEmpty() && Channel(0)->onTop.IsEmpty());
  EXPECT_EQ(Channel(0)->frameStamp, 0u) << "not stamped";
  EXPECT_EQ(GrGraphicsManagerGetFrameCount(), frames + 1);
}

// Shown with nothing set, the grid is green and reaches 100 each way.
TEST_F(GrGraphicsManagerTest, TheGridIsGreenAndAHundredEachWayUntilSet) {
  ListedCamera("cam");
  GrGraphicsManagerShowGrid(1);
  TraceDraw* probe = Object("probe");
  std::vector<PR_ColoredVertex> lines;
  probe->onDraw = [&] {
    PR_VertexList* list = R0GrGetLineList();
    const auto* v = reinterpret_cast<const PR_ColoredVertex*>(list->data);
    lines.assign(v, v + list->count);
  };
  struct Case {
    bool set;
    size_t vertices;
    uint32_t colour;
    float x, z;  // the half sizes
  } cases[] = {{false, 2 * (201 + 201), 0xFF00FF00, 100, 100}, {true, 2 * (7 + 5), 0xFFFF0000, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    if (c.set) {
      const float red[4] = {1, 0, 0, 1};
      GrGraphicsManagerSetGridColor(red);
      GrGraphicsManagerSetGridSize(3, 50, 2);  // the middle one is not used
    }
    NextFrame();
    GrGraphicsManagerUpdateChannels();
    GrGraphicsManagerAddDrawObject(probe);
    GrGraphicsManagerRender();
    ASSERT_EQ(lines.size(), c.vertices);
    EXPECT_EQ(lines.front().colour, c.colour);
    const PR_ColoredVertex &first = lines.front(), &last = lines.back();
    EXPECT_TRUE(first.x == -c.x && first.y == 0 && first.z == -c.z) << first.x << " " << first.z;
    EXPECT_TRUE(last.x == c.x && last.y == 0 && last.z == c.z) << last.x << " " << last.z;
  }
}

TEST_F(GrGraphicsManagerTest, ALevelHoldsAtMost256EmittersAndFindsThemByIndex) {
  std::vector<R0Emitter> emitters(257);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(GrGraphicsManagerAddEmitter(&emitters[i]), 0);
  EXPECT_EQ(GrGraphicsManagerAddEmitter(&emitters[256]), -6);
  EXPECT_EQ(GrGraphicsManagerFindEmitter(&emitters[255]), 255);
  EXPECT_EQ(GrGraphicsManagerFindEmitter(&emitters[256]), -1);
  EXPECT_EQ(GrGraphicsManagerRemoveEmitter(&emitters[256]), 0) << "absent: still 0";
  EXPECT_EQ(GrGraphicsManagerRemoveEmitter(&emitters[0]), 0);
  EXPECT_EQ(GrGraphicsManagerFindEmitter(&emitters[255]), 254);
  State()->emitters.Clear();  // none of them is a real one to delete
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

  // What the level made goes with it: its emitters and its shadow map.
  ASSERT_NE(Spark(), nullptr);
  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerAddDrawObject(Object("both", 0x1 | 0x4 | 0x8));
  GrGraphicsManagerRender();
  ASSERT_EQ(State()->shadowMapReady, 1);
  EXPECT_EQ(R0EmitterDefinitionGet<uint32_t>(m_spark.get(), R0_EMDEF_OWNER) >> 16, 1u);

  GrGraphicsManagerUnload();
  EXPECT_EQ(R0EmitterDefinitionGet<uint32_t>(m_spark.get(), R0_EMDEF_OWNER) >> 16, 0u) << "the emitter deleted";
  EXPECT_EQ(R0ShadowMapDestroy(), 1) << "nothing left to destroy";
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
