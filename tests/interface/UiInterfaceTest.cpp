// Interfaces over a camera on the real device: scaling from the native
// resolution, adding and removing items, the cursor pass and its events,
// deletion and priority changes from inside a pass, the channels' lists,
// item objects placed in front of the camera and picked through their mesh
// or their collision shape, and an interface from a built archive drawn and
// read back.
#include "UiInterface.h"

#include "ArcForms.h"
#include "RsInterfaceForms.h"
#include "RsResourceManager.h"
#include "SqTraceCapture.h"
#include "UiEditControl.h"
#include "GrGraphicsManager.h"
#include "UiItem.h"
#include "UiText.h"
#include "R0GrCharacter.h"
#include "R0TextureEdit.h"
#include "R0String.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0TUVAnim.h"
#include "RsEngineManager.h"
#include "RsObjectData.h"
#include "RsChunk.h"
#include "RsBlob.h"
#include "ClCollisionShape.h"
#include "SqTestFiles.h"
#include "../world/ObSceneFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Seen {
  uint16_t code;
  int32_t type;
  UiInterface* ui;
};
std::vector<Seen> g_seen;

int Record(UiEvent* event) {
  g_seen.push_back({event->code, event->item ? event->item->GetType() : -2, event->ui});
  return 0;
}

std::string Codes() {
  std::string codes;
  for (const Seen& seen : g_seen) codes += std::to_string(seen.code) + ":" + std::to_string(seen.type) + " ";
  return codes;
}

// A text item of a type at (x, y) covering 40 x 20 native pixels.
UiText* Box(int32_t type, int32_t x, int32_t y, int32_t priority = 0) {
  const RsUiTextData data = {{0x3, uint32_t(type), uint32_t(priority), x, y}, -1, 0, 0, 0, {}, 0, {0, 19, 0, 39}};
  return UiText::UiTextFromRecord(&data, nullptr);
}

class UiInterfaceTest : public ObSceneTest {
protected:
  void SetUp() override {
    ObSceneTest::SetUp();
    g_seen.clear();
    ASSERT_EQ(GrGraphicsManagerActivateLevel(8, 0), 0);  // the channels' interface lists
    m_camera = Camera(MpVector3D{0, 0, 0});
  }
  void TearDown() override {
    for (UiInterface* ui : m_uis) delete ui;
    ObSceneTest::TearDown();
    // Unloading in the global heap stops the graphics services: start them
    // again for the next test.
    GrGraphicsManagerUnload();
    GrGraphicsManagerInit(nullptr);
  }
  UiInterface* Make(uint32_t width = 640, uint32_t height = 480, uint16_t capacity = 8) {
    const uint32_t record[6] = {3, 0x51, width, height, 0, 0};
    UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, capacity);
    ui->SetEventCallback(Record);
    m_uis.push_back(ui);
    return ui;
  }
  // Updated and drawn: the entries stand where the cursor pass looks for them.
  void Frame(UiInterface* ui) {
    ASSERT_EQ(ui->Update(m_camera), 0);
    ASSERT_EQ(ui->Draw(m_camera), 0);
  }
  ObCamera* m_camera = nullptr;
  std::vector<UiInterface*> m_uis;
};

TEST_F(UiInterfaceTest, RatiosAndScreenPositionsFollowTheViewport) {
  struct Case {
    uint32_t width, height;
    int x, y, w, h;
    float ratioX, ratioY;
    int32_t itemX, itemY, offsetX, offsetY, screenX, screenY;
  } cases[] = {
      {800, 600, 0, 0, 1024, 768, 1.28f, 1.28f, 100, 50, 0, 0, 127, 63},  // 1.28 is a hair less as a float
      {640, 480, 0, 0, 800, 600, 1.25f, 1.25f, 320, 240, 0, 0, 400, 300},
      {640, 480, 100, 40, 320, 240, 0.5f, 0.5f, 3, -3, 0, 0, 101, 39},  // cut toward zero
      {640, 480, 0, 0, 640, 480, 1.0f, 1.0f, 10, 10, 5, -20, 15, -10},
      {0, 0, 10, 20, 320, 240, 1.0f, 1.0f, 7, 8, 0, 0, 17, 28},  // never given its size: unscaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    UiInterface* ui = Make(c.width, c.height);
    ui->SetOffset(c.offsetX, c.offsetY);
    ASSERT_EQ(m_camera->SetViewport(c.x, c.y, c.w, c.h, 1, 1000), 0);
    UiText* item = Box(1, c.itemX, c.itemY);
    ASSERT_TRUE(ui->Add(item));
    ASSERT_EQ(ui->Update(m_camera), 0);
    float rx, ry;
    ui->GetRatios(&rx, &ry);
    EXPECT_FLOAT_EQ(rx, c.ratioX);
    EXPECT_FLOAT_EQ(ry, c.ratioY);
    int32_t x, y;
    ui->GetScreenPosition(item, &x, &y);
    EXPECT_EQ(x, c.screenX);
    EXPECT_EQ(y, c.screenY);
    MpVector3D scale;
    item->GetRenderScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, c.ratioX);
  }
}

TEST_F(UiInterfaceTest, AddingFillsTheListInPriorityOrderAndRemovingWarnsForCursorItems) {
  UiInterface* ui = Make(640, 480, 3);
  UiInterface* other = Make();
  UiText* low = Box(1, 0, 0, 1);
  UiText* high = Box(2, 0, 0, 9);
  UiText* shared = Box(2, 0, 0, 5);
  UiText* extra = Box(4, 0, 0, 0);
  EXPECT_TRUE(ui->Add(low));
  EXPECT_TRUE(ui->Add(high));
  EXPECT_TRUE(ui->Add(high));  // already in: still true, still one entry
  EXPECT_TRUE(ui->Add(shared));
  EXPECT_FALSE(ui->Add(extra));  // full
  EXPECT_EQ(extra->GetInterface(), nullptr);
  EXPECT_EQ(ui->SizeOf(), 3);
  EXPECT_EQ(ui->GetItemAt(0), high);
  EXPECT_EQ(ui->GetItemAt(2), low);
  EXPECT_EQ(ui->GetItemAt(3), nullptr);
  EXPECT_EQ(ui->GetItemAt(0x8000), nullptr);
  EXPECT_EQ(ui->GetItemAt(-1), nullptr);
  EXPECT_EQ(ui->GetItem(2), high);  // the earlier of two with that type
  EXPECT_EQ(ui->GetItem(99), nullptr);

  high->SetPriority(0);
  EXPECT_EQ(ui->GetItemAt(2), high);

  // Moving to another interface takes it out of this one first.
  EXPECT_TRUE(other->Add(low));
  EXPECT_EQ(ui->SizeOf(), 2);
  EXPECT_EQ(ui->Remove(low), 1);

  SqTraceCapture trace;
  Frame(ui);
  ui->ProcessCursorEvent(UI_CURSOR_FREE, 10, 10, 0);  // the top one, high, is under the cursor now
  EXPECT_EQ(ui->Remove(high), 0);
  EXPECT_EQ(SqTraceCapture::Count("Last cursor item reference being removed"), 1);
  EXPECT_EQ(high->GetInterface(), nullptr);
  EXPECT_EQ(high->GetEntry(), nullptr);
  delete high;
  delete extra;
}

TEST_F(UiInterfaceTest, TheCursorPassSendsEnterCursorAndLeave) {
  UiInterface* front = Make();
  UiInterface* back = Make();
  UiText* a = Box(1, 0, 0);
  UiText* b = Box(2, 100, 0);
  UiText* under = Box(3, 0, 0);
  UiText* hidden = Box(4, 200, 0, 5);
  UiText* hiddenBelow = Box(5, 200, 0, 1);
  ASSERT_TRUE(front->Add(a) && front->Add(b) && front->Add(hidden) && front->Add(hiddenBelow));
  ASSERT_TRUE(back->Add(under));
  hidden->SetVisibility(false);
  for (UiInterface* ui : {front, back}) Frame(ui);
  auto pass = [&](int x, int y) {
    g_seen.clear();
    int id = UI_CURSOR_FREE;
    for (UiInterface* ui : {front, back}) id = ui->ProcessCursorEvent(id, x, y, 1);
    return id;
  };
  struct Step {
    int x, y;
    int result;
    const char* codes;
  } steps[] = {
      {10, 10, UI_CURSOR_TAKEN, "1:1 2:1 "},        // the front one takes it; nothing reaches the one behind
      {10, 10, UI_CURSOR_TAKEN, "2:1 "},            // still over A
      {110, 5, UI_CURSOR_TAKEN, "3:1 1:2 2:2 "},    // A to B in one pass
      {400, 400, UI_CURSOR_FREE, "3:2 "},           // off every item: one leave
      {400, 400, UI_CURSOR_FREE, ""},               // and then nothing
      {210, 5, UI_CURSOR_TAKEN, "1:5 2:5 "},        // a hidden item takes no cursor
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.x);
    EXPECT_EQ(pass(step.x, step.y), step.result);
    EXPECT_EQ(Codes(), step.codes);
  }
  // The one behind, uncovered, sees the cursor; covered again, it says leave once.
  front->SetCursorInteractive(false);
  EXPECT_EQ(pass(10, 10), UI_CURSOR_TAKEN);
  EXPECT_EQ(Codes(), "1:3 2:3 ");
  front->SetCursorInteractive(true);
  pass(10, 10);
  EXPECT_EQ(Codes(), "1:1 2:1 3:3 ");
  pass(10, 10);
  EXPECT_EQ(Codes(), "2:1 ");
  // Switched off over an item: no leave then, none later.
  front->SetCursorInteractive(false);
  pass(400, 400);
  front->SetCursorInteractive(true);
  pass(400, 400);
  EXPECT_EQ(Codes(), "");
}

TEST_F(UiInterfaceTest, DeletingFromInsideItsOwnCallbackWaitsForThePassToEnd) {
  static UiInterface* s_ui;
  static bool s_alive;
  UiInterface* ui = Make();
  s_ui = ui;
  s_alive = false;
  ui->Add(Box(1, 0, 0));
  ui->SetEventCallback([](UiEvent* event) {
    s_ui->RemoveAndDelete();
    s_alive = event->ui == s_ui && s_ui->IsDeletePending() && s_ui->SizeOf() == 1;
    return 0;
  });
  Frame(ui);
  EXPECT_EQ(ui->ProcessCursorEvent(UI_CURSOR_FREE, 5, 5, 0), UI_CURSOR_TAKEN);
  EXPECT_TRUE(s_alive);
  EXPECT_TRUE(ui->IsDeletePending());
  m_uis.clear();
  EXPECT_EQ(ui->RemoveAndDelete(), 0);  // outside a pass: at once
}

TEST_F(UiInterfaceTest, TheChannelListMovesAndDetachesOnDeletion) {
  UiInterface* a = Make();
  UiInterface* b = Make();
  UiInterface* c = Make();
  EXPECT_EQ(a->Forward(), 0);  // not attached: nothing
  for (UiInterface* ui : {a, b, c}) ASSERT_EQ(GrGraphicsManagerAddInterface(3, ui), 0);
  auto order = [&] {
    std::string text;
    for (UiInterface* ui = GrGraphicsManagerGetFrontInterface(3); ui; ui = ui->Next())
      text += ui == a ? 'a' : ui == b ? 'b' : 'c';
    return text;
  };
  EXPECT_EQ(order(), "cba");
  EXPECT_EQ(a->GetChannelID(), 3);
  a->SetFront();
  EXPECT_EQ(order(), "acb");
  a->Backward();
  EXPECT_EQ(order(), "cab");
  b->Forward();
  EXPECT_EQ(order(), "cba");
  c->SetBack();
  EXPECT_EQ(order(), "bac");
  EXPECT_EQ(a->Previous(), b);
  m_uis.erase(m_uis.begin());
  delete a;
  EXPECT_EQ(order(), "bc");
  for (UiInterface* ui : {b, c}) GrGraphicsManagerRemoveInterface(ui);
  EXPECT_EQ(b->GetChannelID(), -1);
}

TEST_F(UiInterfaceTest, AModelItemStandsInFrontOfTheCameraAndFacesIt) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(0.5f, 0.5f, 0.5f));
  ObDraw* model = Drawn(blob, {0, 0, 20});
  model->SetFaceCamera(true);
  UiInterface* ui = Make();
  UiItem* item = new UiItem(0);
  item->SetPosition(320, 240);
  item->SetObject(model);
  EXPECT_EQ(item->GetDrawType(), UI_DRAW_OBJECT);
  ASSERT_TRUE(ui->Add(item));
  EXPECT_FLOAT_EQ(UiDrawEntryGetDepth(item->GetEntry()), 20.0f);
  EXPECT_EQ(model->GetUiInterface(), ui);
  ASSERT_EQ(ui->Update(m_camera), 0);
  // Added in the same millisecond: placed at once.
  UiItem* second = new UiItem(0);
  ObDraw* other = Drawn(blob, {0, 0, 10});
  second->SetObject(other);
  ASSERT_TRUE(ui->Add(second));
  MpMatrix43 placed;
  other->GetWorldMatrix(&placed);
  EXPECT_GT(placed.translation.z, 5.0f);
  // The model stands where the item is, at its depth, looking back along the view.
  ui->PlaceItemObject(model);
  model->GetWorldMatrix(&placed);
  EXPECT_NEAR(placed.translation.x, 0, 0.05f);
  EXPECT_NEAR(placed.translation.y, 0, 0.05f);
  EXPECT_NEAR(placed.translation.z, 20, 0.05f);
  EXPECT_NEAR(placed.at.z, -1, 0.01f);
  // Moved in the update's millisecond, it follows at once; a millisecond
  // later it waits for the next update.
  item->SetPosition(480, 240);
  model->GetWorldMatrix(&placed);
  EXPECT_GT(placed.translation.x, 1);
  NextFrame();
  item->SetPosition(160, 240);
  model->GetWorldMatrix(&placed);
  EXPECT_GT(placed.translation.x, 1);
  ASSERT_EQ(ui->Update(m_camera), 0);
  model->GetWorldMatrix(&placed);
  EXPECT_LT(placed.translation.x, -1);
  EXPECT_NEAR(placed.translation.z, 20, 0.05f);
  // Detached: it leaves the interface and the entry shows nothing.
  item->SetObject(nullptr);
  EXPECT_EQ(model->GetUiInterface(), nullptr);
  EXPECT_EQ(item->GetEntry()->kind, UI_DRAW_NOTHING);
  EXPECT_EQ(item->GetDrawType(), UI_DRAW_NOTHING);
}

// An item's world object draws its whole tree of children with it: a drawn
// child, and a drawn grandchild under a child that draws nothing itself.
TEST_F(UiInterfaceTest, AnItemsObjectDrawsItsTreeOfChildren) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(0.5f, 0.5f, 0.5f));
  ObDraw* model = Drawn(blob, {0, 0, 20});
  ObDraw* child = Drawn(blob, {0, 0, 0});
  ObDraw* grandchild = Drawn(blob, {0, 0, 0});
  ObPosition* holder = ObMake<ObPosition>();
  const MpVector3D right = {4, 0, 0}, left = {-4, 0, 0}, none = {0, 0, 0};
  ASSERT_EQ(model->AddChildAt(child, &right), 0);
  ASSERT_EQ(model->AddChildAt(holder, &left), 0);
  ASSERT_EQ(holder->AddChildAt(grandchild, &none), 0);
  UiInterface* ui = Make();
  UiItem* item = new UiItem(0);
  item->SetPosition(320, 240);
  item->SetObject(model);
  ASSERT_TRUE(ui->Add(item));

  DrawFrame(m_camera, [&] { Frame(ui); });
  MpMatrix43 at;
  for (ObPosition* drawn : {static_cast<ObPosition*>(model), static_cast<ObPosition*>(child),
                            static_cast<ObPosition*>(grandchild)}) {
    ASSERT_EQ(drawn->GetWorldMatrix(&at), 0);
    MpVector3D front = at.translation;
    front.z -= 0.5f;
    EXPECT_NE(ScreenPixel(m_camera, front), 0u) << "at x " << at.translation.x;
  }
  const MpVector3D between = {2, 0, 19.5f};
  EXPECT_EQ(ScreenPixel(m_camera, between), 0u) << "nothing between them";
  R0GrPresent();
}

// Model items are picked by the graphics test of their mesh, or, when the
// draw object has a collision shape, by that shape between the pick ray's
// ends (depth 0 to 1000): a shape larger than the box is hit beside it, one
// beyond the ray's end is not hit at all.
TEST_F(UiInterfaceTest, ModelItemsArePickedByTheirMeshOrByTheirShapeAlongThePickRay) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(0.5f, 0.5f, 0.5f));
  auto sphere = [](float radius) {
    ClCollisionShape* made = ClCollisionShapeCreate();
    const MpVector3D centre = {0, 0, 0};
    ClCollisionShapeSetSphere(made, &centre, radius, -1);
    ObBytes bytes(ClCollisionShapeGetFlatSize(made));
    ClCollisionShapeWrite(made, bytes.data(), uint32_t(bytes.size()));
    ClCollisionShapeFree(made);
    EXPECT_EQ(RsResourcePrepare(bytes.data(), uint32_t(bytes.size())), 0);
    return bytes;
  };
  ObBytes small = sphere(2), large = sphere(50);
  UiInterface* ui = Make();
  m_uis.clear();  // deleted here, before the shapes go
  ASSERT_EQ(ui->Update(m_camera), 0);  // each item added in this millisecond is placed at once
  const struct {
    int32_t type, x;
    float depth;
    ObBytes* shape;
  } items[] = {{1, 80, 20, nullptr}, {2, 230, 20, &small}, {3, 420, 700, &large}, {4, 560, 1150, &large}};
  for (const auto& made : items) {
    ObRecord record(blob.data());
    if (made.shape) record.parts[0].data = made.shape->data();
    ObCreation creation = ObCreation().U16(0, 0x1).Vector(40, {0, 0, made.depth}).U32(76, 1).U32(80, 1);
    ObDraw* object = new ObDraw(0x40100002, &record.head, creation.bytes, record.parts, nullptr);
    ASSERT_NE(object->GetDrawObject(), nullptr);
    EXPECT_EQ(R0GrObjectGetOwner(object->GetDrawObject()) != nullptr, made.shape != nullptr);
    const RsUiItemData data = {0x3, uint32_t(made.type), 0, made.x, 240};
    UiItem* item = UiItem::UiItemFromRecord(&data);
    item->SetObject(object);
    ASSERT_TRUE(ui->Add(item));
    MpMatrix43 placed;
    object->GetWorldMatrix(&placed);
    EXPECT_NEAR(placed.translation.z, made.depth, made.depth / 1000);
  }
  const struct {
    int x;
    int32_t hit;  // the type under the cursor, 0 none
  } cases[] = {
      {80, 1},  {105, 0},  // the bare box, and beside it
      {255, 2}, {300, 0},  // beside the box, inside its shape; outside
      {420, 3},            // a shape within the ray
      {560, 0},            // its middle on the ray, but beyond the ray's end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    g_seen.clear();
    const int result = ui->ProcessCursorEvent(UI_CURSOR_FREE, c.x, 240, 0);
    EXPECT_EQ(result, c.hit ? UI_CURSOR_TAKEN : UI_CURSOR_FREE);
    int32_t hit = 0;
    for (const Seen& seen : g_seen)
      if (seen.code == UI_EVENT_CURSOR) hit = seen.type;
    EXPECT_EQ(hit, c.hit);
  }
  delete ui;
}

// The entry's priority changes and the list is sorted again whenever it is
// set; from inside a pass (an event callback) it also warns.
TEST_F(UiInterfaceTest, APriorityChangedDuringAPassWarnsAndStillSorts) {
  static UiText* s_low;
  UiInterface* ui = Make();
  UiText* low = Box(1, 0, 0, 1);
  UiText* high = Box(2, 100, 0, 9);
  s_low = low;
  ASSERT_TRUE(ui->Add(low) && ui->Add(high));
  const char* warning = "WARNING: UiItem::SetPriority called while it's owning interface is being processed!!\n";
  SqTraceCapture trace;
  low->SetPriority(3);
  EXPECT_EQ(SqTraceCapture::Count(warning), 0);
  EXPECT_EQ(ui->GetItemAt(0), high);
  ui->SetEventCallback([](UiEvent* event) {
    if (event->code == UI_EVENT_ENTER) s_low->SetPriority(20);
    return 0;
  });
  Frame(ui);
  EXPECT_EQ(ui->ProcessCursorEvent(UI_CURSOR_FREE, 5, 5, 0), UI_CURSOR_TAKEN);
  EXPECT_EQ(SqTraceCapture::Count(warning), 1);
  EXPECT_EQ(low->GetPriority(), 20);
  EXPECT_EQ(ui->GetItemAt(0), low);
  EXPECT_EQ(UiDrawEntryGetPriority(low->GetEntry()), 20);
}

// An archive built with the project's builder, in a folder of the test's
// own and loaded into the engine manager as a global archive is: an
// interface, a font, the object record of a drawn object and its
// draw-object resource. Ids are those of the manager's resident tables
// (pool 1) and on-demand tables (pool 2).
constexpr uint32_t kResident = 0x80000000, kOnDemand = 0x20000000, kPrepared = 0x00010000;

class BuiltArchive {
public:
  explicit BuiltArchive(const ArcChunk& top) : m_root(SqTestFolder("sqinterface")) {
    SqRemoveTree(m_root);
    EXPECT_TRUE(CreateDirectoryA(m_root.c_str(), nullptr));
    ArcBytes bytes;
    std::string error;
    EXPECT_TRUE(ArcBuild(top, &bytes, nullptr, &error)) << error;
    SqWriteFile(m_root + "\\ui.bfr", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(R0InitMultiByte());
    EXPECT_TRUE(R0LocationsStaticInit());
    EXPECT_EQ(RsResourceManager::Init(nullptr, 0, 0), 0);
    SqText path(m_root + "\\ui.bfr");
    m_loaded = RsGetEngineManager()->LoadFile(R0_LOC_NATIVEPATH_ID, path.get());
  }
  ~BuiltArchive() {
    RsResourceManager::Init(nullptr, 0, 0);  // the archive is closed
    SqRemoveTree(m_root);
  }
  int Loaded() const { return m_loaded; }
  // The references an entry of the on-demand tables holds, not counting this look.
  static int32_t Holders(const char (&type)[5], uint32_t id) {
    RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
    RsTableEntry* entry = nullptr;
    if (RsResourceManager::FindResource(&handle, &entry) < 0 || !entry) return -1;
    const int32_t count = int32_t(entry->refCount) - 1;
    RsResourceManager::UnlockResource(&handle);
    return count;
  }

private:
  std::string m_root;
  int m_loaded = -1;
};

// A 320 x 240 screen from the archive drawn into the whole 640 x 480 view:
// a text in the archive's font, a text whose font cannot be made, an edit
// field drawn by the engine and a sprite item whose drawn object the
// archive holds, each twice as large and at twice its position.
TEST_F(UiInterfaceTest, AnInterfaceFromABuiltArchiveIsDrawnScaledIntoTheCamerasView) {
  SqTestWindow parent(320, 200, "edit parent");
  HWND* main = static_cast<HWND*>(R0GrSystemGetWindow(1));
  const HWND device = *main;
  *main = parent.handle();
  // The sprite's frame: red, its bottom quarter transparent. The draw object
  // finds it by its key when its resource is prepared.
  R0String name;
  const R0TextureHandle red = R0TextureCreate(R0StringViewCString(&name, "ui red"), 32, 32, 8, 0);
  const float redColour[4] = {1, 0, 0, 1}, clear[4] = {0, 0, 0, 0};
  ASSERT_EQ(R0TextureFillRect(red, 0, 31, 0, 31, redColour), 0);
  ASSERT_EQ(R0TextureFillRect(red, 0, 31, 24, 31, clear), 0);
  R0TUVAnim* frames = R0TUVAnimCreate(1);
  frames->entries[0].key = R0TextureGetKey(red);
  DwFlipBook book;
  book.frames.resize(R0TUVAnimSerialize(frames, nullptr, 0));
  R0TUVAnimSerialize(frames, book.frames.data(), uint32_t(book.frames.size()));
  R0TUVAnimFree(frames);

  ArcUi description;
  description.width = 320, description.height = 240;
  ArcUiItem title;
  title.type = 1, title.x = 10, title.y = 10, title.text = "SUMQUEST";
  title.textColour = {1, 1, 1, 1}, title.backgroundColour = {0, 0, 1, 1};
  title.textFlags = 0x20, title.rect = {0, 19, 0, 99};
  title.fontId = int32_t(kOnDemand), title.fontWidth = 8, title.fontHeight = 16;
  ArcUiItem plain = title;  // no width: no font is made, the resource goes back
  plain.type = 4, plain.y = 200, plain.fontWidth = 0, plain.text = "plain";
  ArcUiItem field = title;
  field.kind = 2, field.type = 2, field.y = 60, field.text = "edit me";
  field.textColour = {0, 0, 0, 1}, field.backgroundColour = {1, 1, 0, 1};
  ArcUiItem picture;
  picture.kind = 0, picture.type = 3, picture.x = 200, picture.y = 100;
  picture.object = {kResident, 0x300, RS_INSTANCE_HAS_DATA, 0, 0, OB_DRAW};
  picture.object.flagWord = 0x1;                          // visible
  picture.object.classFields.U32(0).U32(1).U32(0x1);     // the materials' own blend, channel 0
  description.items = {title, plain, field, picture};
  ArcChunk interfaces = ArcMakeTable("IfFm", false, RS_POOL_GLOBAL, 0, {ArcInterface(description)});
  ArcChunk objects = ArcMakeTable("ObFm", false, RS_POOL_GLOBAL, 0,
                                  {ArcObjectRecord(OB_DRAW, 0x77, {{"TrFm", kResident | kPrepared}, {"TrFm", kResident | kPrepared}})});
  interfaces.version = objects.version = ArcVersion(2, 0);
  BuiltArchive archive(ArcMakeCat({interfaces, objects,
                                   ArcMakeTable("TrFm", false, RS_POOL_GLOBAL, 0, {ArcData().Raw(DwWriteFlipBook(book))}),
                                   ArcMakeTable("FtFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {ArcFontEntry("Arial")})}));
  ASSERT_EQ(archive.Loaded(), RS_ARCHIVE_KEPT_OPEN);  // for the font's on-demand table

  UiInterface* ui = RsResourceManager::CreateInterface(kResident, 0);
  ASSERT_NE(ui, nullptr);
  ui->SetEventCallback(Record);
  ASSERT_EQ(ui->SizeOf(), 4);
  // Fonts from the font resource: the text's is the level's, the field's its
  // box's own; the text without one keeps the default and let the resource go.
  UiText* text = dynamic_cast<UiText*>(ui->GetItem(1));
  UiText* plainText = dynamic_cast<UiText*>(ui->GetItem(4));
  UiEditControl* edit = dynamic_cast<UiEditControl*>(ui->GetItem(2));
  ASSERT_TRUE(text && plainText && edit);
  ASSERT_NE(text->GetFontStyle(), nullptr);
  EXPECT_EQ(RsLevelGetCallerSlot()->fonts.count(text->GetFontStyle()), 1u);
  EXPECT_EQ(RsLevelGetCallerSlot()->fonts.size(), 1u);
  EXPECT_NE(edit->GetFontStyle(), nullptr);
  EXPECT_EQ(plainText->GetFontStyle(), nullptr);
  EXPECT_EQ(BuiltArchive::Holders("FtFm", kOnDemand), 2);
  // The picture's object came from its record, attached before the item was added.
  UiItem* sprite = ui->GetItem(3);
  ASSERT_NE(sprite, nullptr);
  ObDraw* object = dynamic_cast<ObDraw*>(sprite->GetObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetUiInterface(), ui);
  EXPECT_EQ(object->GetUiItem(), sprite);
  EXPECT_EQ(RsResourceManager::GetObject(uint32_t(object->objectId)), object);
  EXPECT_EQ(sprite->GetDrawType(), UI_DRAW_OBJECT);
  EXPECT_TRUE(sprite->IsResolutionScaled());

  const float black[4] = {0, 0, 0, 1};
  m_camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
  ASSERT_EQ(R0GrSetViewport(m_camera->viewport), 0);
  // The emulated machine's software renderer crashes or stalls now and then
  // when it filters a fresh texture linearly, and the sprite is stretched:
  // sampled by points (the texts are anyway), the picture is the same.
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // Two frames: the first uploads the new textures, and reading right after an upload is not safe.
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(ui->Update(m_camera), 0);
    R0GrBeginRender();
    R0GrClear(3, black);
    ASSERT_EQ(ui->Draw(m_camera), 0);
    R0GrEndScene();
  }
  const GrSnapshot frameRead = ReadBackBuffer();
  EXPECT_TRUE(SaveFrame("interface-scaled.png"));
  EXPECT_EQ(frameRead(22, 22), 0x0000FFu);   // the title's blue behind (20, 20)
  EXPECT_EQ(frameRead(22, 122), 0xFFFF00u);  // the field's yellow behind (20, 120)
  EXPECT_EQ(frameRead(22, 402), 0x0000FFu);  // the plain text's behind (20, 400)
  // The sprite from (400, 200), 64 pixels wide: red, with room for a dithered shade.
  auto isRed = [](uint32_t pixel) { return (pixel >> 16) > 0x80 && (pixel & 0xFFFF) < 0x2020; };
  EXPECT_TRUE(isRed(frameRead(430, 230))) << std::hex << frameRead(430, 230);
  EXPECT_TRUE(isRed(frameRead(460, 230))) << std::hex << frameRead(460, 230);
  EXPECT_FALSE(isRed(frameRead(430, 255))) << std::hex << frameRead(430, 255);  // its transparent quarter
  EXPECT_EQ(frameRead(470, 230), 0x000000u);
  EXPECT_EQ(frameRead(300, 300), 0x000000u);
  // The cursor finds them where they were drawn; a transparent sprite pixel
  // misses while the item checks pixel alpha, as items from records do.
  const struct {
    int x, y;
    bool pixelAlpha;
    int result;
    const char* codes;
  } steps[] = {
      {430, 230, true, UI_CURSOR_TAKEN, "1:3 2:3 "},
      {430, 255, true, UI_CURSOR_FREE, "3:3 "},
      {430, 255, false, UI_CURSOR_TAKEN, "1:3 2:3 "},
      {30, 130, true, UI_CURSOR_TAKEN, "3:3 1:2 2:2 "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.y);
    g_seen.clear();
    sprite->SetPixelAlphaCheck(step.pixelAlpha);
    EXPECT_EQ(ui->ProcessCursorEvent(UI_CURSOR_FREE, step.x, step.y, 0), step.result);
    EXPECT_EQ(Codes(), step.codes);
  }

  // Deleted, the interface takes its items' fonts, their font resources
  // and the picture's object with it.
  const uint32_t objectId = uint32_t(object->objectId);
  delete ui;
  EXPECT_EQ(RsLevelGetCallerSlot()->fonts.size(), 0u);
  EXPECT_EQ(BuiltArchive::Holders("FtFm", kOnDemand), 0);
  EXPECT_EQ(RsResourceManager::GetObject(objectId), nullptr);
  *main = device;
  R0TextureRelease(red);
}

TEST_F(UiInterfaceTest, DrawingIntoATextureScalesByItsShareOfTheViewport) {
  struct Probe : UiItem {
    Probe() : UiItem(0) {}
    using UiItem::ScaleToTexture;
  };
  UiInterface* ui = Make(800, 600);
  Probe* probe = new Probe;
  ASSERT_TRUE(ui->Add(probe));
  ASSERT_EQ(m_camera->SetViewport(0, 0, 1024, 768, 1, 1000), 0);
  ASSERT_EQ(ui->Update(m_camera), 0);
  const R0TextureHandle texture = UiDrawGetTextureBuffer(512, 256, 8);
  ASSERT_NE(texture, 0u);
  MpVector3D scale = {1, 1, 1};
  probe->ScaleToTexture(&scale, texture);
  EXPECT_FLOAT_EQ(scale.x, 0.5f);
  EXPECT_FLOAT_EQ(scale.y, 1.0f / 3.0f);
  EXPECT_EQ(ui->DrawToTexture(texture), 0);  // outside a pass: nothing
}

}  // namespace
