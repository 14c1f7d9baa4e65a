// Draw lists: the order of entries, what a new entry holds, refusals,
// removal that spares shared data, the flags that reach native windows,
// and picking over the whole list.
#include "UiDrawList.h"

#include "R0EditBox.h"
#include "R0Text.h"
#include "GrDeviceFixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the draw list functions on a list of eight entries made anew for each test, on top of the
// graphics device from the base fixture. Tests of order give each entry a short name in place of
// its owner and compare the names joined from first to last. Edit boxes get a parent window shared
// by the whole suite. A test that destroys m_list has to put another list there, because TearDown
// destroys whatever it points to.
class UiDrawListTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    R0EditReset();
    m_list = UiDrawListCreate(8);
    ASSERT_NE(m_list, nullptr);
  }
  // Passing false leaves the entries' data alone, so a test that adds boxes or texts has to
  // destroy them itself.
  void TearDown() override { UiDrawListDestroy(m_list, false); }

  // The entries' owners are their names, for reading the order.
  UiItemDrawEntry* Add(const char* name, int priority, void* data = nullptr, uint32_t kind = UI_DRAW_TEXT) {
    // The name's pointer is stored as the owner and cast back in Order(), so such an entry must
    // not reach code that reads its owner as a real UiItem.
    return UiDrawListAdd(m_list, kind, 0, 0, priority, data, reinterpret_cast<UiItem*>(const_cast<char*>(name)));
  }
  std::string Order() const {
    std::string order;
    for (int i = 0; i < UiDrawListGetCount(m_list); ++i)
      order += reinterpret_cast<const char*>(UiDrawListGetEntry(m_list, i)->owner);
    return order;
  }
  // The boxes' parent: a window of their own, not the device's.
  static void SetUpTestSuite() {
    GrDeviceFixture::SetUpTestSuite();
    s_parent = new SqTestWindow(320, 200, "draw lists");
  }
  static void TearDownTestSuite() {
    delete s_parent;
    s_parent = nullptr;
  }
  static HWND Parent() { return s_parent->handle(); }
  static inline SqTestWindow* s_parent = nullptr;

  UiDrawList* m_list = nullptr;
};

TEST_F(UiDrawListTest, KeepsDecreasingPriorityWithNewEntriesInFrontOfEqualOnes) {
  struct Case {
    std::vector<std::pair<const char*, int>> added;
    const char* order;
  };
  // In the first case b goes behind a, then c ties with a and goes in front of it: a, ab, cab. In
  // the last, b at 0 goes before a at -1, and c lands between them, which also shows that
  // priorities are signed.
  const Case cases[] = {
      {{{"a", 5}, {"b", 3}, {"c", 5}}, "cab"},
      {{{"a", 1}, {"b", 2}, {"c", 3}}, "cba"},
      {{{"a", 3}, {"b", 2}, {"c", 1}}, "abc"},
      {{{"a", -1}, {"b", 0}, {"c", -1}}, "bca"},
  };
  for (const Case& c : cases) {
    UiDrawListDestroy(m_list, false);
    m_list = UiDrawListCreate(8);
    for (const auto& [name, priority] : c.added) ASSERT_NE(Add(name, priority), nullptr);
    EXPECT_EQ(Order(), c.order);
  }
}

TEST_F(UiDrawListTest, ResortingKeepsEqualPrioritiesInTheirOrder) {
  UiItemDrawEntry* c = Add("c", 3);
  Add("a", 5);
  Add("b", 5);  // b a c
  // A sort that swapped equal entries would give "abc" after the first round; repeating it shows
  // that the order also stays put.
  for (int round = 0; round < 3; ++round) {
    UiDrawListSort(m_list);
    EXPECT_EQ(Order(), "bac");
  }
  // Raised to 5, c ties with the others but stays behind them, since sorting keeps the present
  // order of equals. An entry newly added at 5 would have gone to the front. Only 9, above both,
  // moves c there.
  UiDrawEntrySetPriority(c, 5);
  UiDrawListSort(m_list);
  EXPECT_EQ(Order(), "bac");
  UiDrawEntrySetPriority(c, 9);
  UiDrawListSort(m_list);
  EXPECT_EQ(Order(), "cba");
}

TEST_F(UiDrawListTest, RefusesWhatDoesNotFitOrDoesNotExist) {
  UiDrawList* small = UiDrawListCreate(2);
  UiItemDrawEntry* first = UiDrawListAdd(small, UI_DRAW_TEXT, 0, 0, 1, nullptr, nullptr);
  ASSERT_NE(UiDrawListAdd(small, UI_DRAW_TEXT, 0, 0, 1, nullptr, nullptr), nullptr);
  // Priority 9 is higher than both entries held, yet a full list refuses it instead of pushing one
  // out.
  EXPECT_EQ(UiDrawListAdd(small, UI_DRAW_TEXT, 0, 0, 9, nullptr, nullptr), nullptr);
  EXPECT_EQ(UiDrawListGetCount(small), 2);
  EXPECT_EQ(UiDrawListGetEntry(small, -1), nullptr);
  EXPECT_EQ(UiDrawListGetEntry(small, 2), nullptr);
  EXPECT_EQ(UiDrawListGetEntry(small, 0x10001), UiDrawListGetEntry(small, 1));  // read as 16 bits
  // An entry of another list is not in this one.
  EXPECT_EQ(UiDrawListRemove(m_list, first, false), 1);
  // This succeeds only if the refused removal above left the entry in its own list.
  EXPECT_EQ(UiDrawListRemove(small, first, false), 0);
  EXPECT_EQ(UiDrawListGetCount(small), 1);
  UiDrawListDestroy(small, false);
}

TEST_F(UiDrawListTest, NewEntryDefaultsAndFieldRules) {
  UiItemDrawEntry* entry = UiDrawListAdd(m_list, UI_DRAW_TEXT, 12, 34, 1, nullptr, nullptr);
  EXPECT_EQ(entry->flags, 15u);
  EXPECT_EQ(entry->depth, 10.0f);
  EXPECT_EQ(entry->scale.x, 1.0f);
  EXPECT_EQ(entry->scale.z, 1.0f);
  EXPECT_EQ(entry->matrix.right.x, 1.0f);
  EXPECT_EQ(entry->matrix.translation.x, 0.0f);
  // Half a turn about Y by the float 3.14159, not by pi.
  const float angle = 3.14159f;
  EXPECT_FLOAT_EQ(entry->baseOrientation.right.x, std::cos(angle));
  EXPECT_FLOAT_EQ(entry->baseOrientation.at.z, std::cos(angle));
  // The sine of 3.14159 is about 0.0000027, so this term is tiny but not zero; a matrix written
  // with exact 0 and -1 would fail here.
  EXPECT_NE(std::fabs(entry->baseOrientation.right.z), 0.0f);
  EXPECT_EQ(entry->baseOrientation.up.y, 1.0f);

  struct DepthCase {
    float depth;
    int result;
    float kept;
  };
  // The rows run in order on one entry. 0.00001 is still accepted, 0.000009 is just below it and
  // refused, and a refusal keeps the depth from the row before, so moving a row changes what the
  // later ones expect.
  const DepthCase depths[] = {{0.5f, 0, 0.5f}, {0.00001f, 0, 0.00001f}, {0.000009f, -1, 0.00001f}, {-3.0f, -1, 0.00001f}};
  for (const DepthCase& c : depths) {
    EXPECT_EQ(UiDrawEntrySetDepth(entry, c.depth), c.result) << c.depth;
    EXPECT_EQ(UiDrawEntryGetDepth(entry), c.kept) << c.depth;
  }

  UiDrawEntrySetFaceCamera(entry, true);
  EXPECT_TRUE(UiDrawEntryGetFaceCamera(entry));
  EXPECT_FALSE(UiDrawEntryGetCameraAligned(entry));
  // The two modes exclude each other: turning on camera alignment also turns off facing the
  // camera.
  UiDrawEntrySetCameraAligned(entry, true);
  EXPECT_FALSE(UiDrawEntryGetFaceCamera(entry));
  EXPECT_TRUE(UiDrawEntryGetCameraAligned(entry));

  // Screen content is placed at its screen position and is no 3D placement.
  EXPECT_EQ(UiDrawEntryPlace(entry, nullptr), 1);
  EXPECT_EQ(entry->matrix.translation.x, 12.0f);
  EXPECT_EQ(entry->matrix.translation.y, 34.0f);
}

TEST_F(UiDrawListTest, RemovingWithDestroySparesDataAnotherEntryShows) {
  R0EditBox* box = R0EditCreateEx(0, 0, 0, 0, 99, 19, 0, Parent());
  ASSERT_NE(box->window, nullptr);
  // The handle is copied because box must not be read once the second removal has destroyed it.
  const HWND window = box->window;
  UiItemDrawEntry* first = Add("a", 1, box, UI_DRAW_EDIT);
  UiItemDrawEntry* second = Add("b", 1, box, UI_DRAW_EDIT);
  EXPECT_EQ(UiDrawListRemove(m_list, first, true), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(UiDrawListRemove(m_list, second, true), 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(UiDrawListTest, VisibleAndCursorFlagsReachTheEditWindow) {
  R0EditBox* box = R0EditCreateEx(0, 0, 0, 0, 99, 19, 0, Parent());
  UiItemDrawEntry* entry = Add("a", 1, box, UI_DRAW_EDIT);
  R0EditSetShowState(box, 1);
  // IsWindowVisible is true only if the parent windows are visible too, so this also relies on the
  // suite's parent window being shown.
  EXPECT_TRUE(IsWindowVisible(box->window));
  UiDrawEntrySetVisible(entry, false);
  EXPECT_FALSE(IsWindowVisible(box->window));
  EXPECT_EQ(box->flags & R0_EDIT_VISIBLE, 0u);
  UiDrawEntrySetVisible(entry, true);
  EXPECT_TRUE(IsWindowVisible(box->window));

  // No longer cursor-interactive: the engine draws it again, window hidden.
  UiDrawEntrySetCursorInteractive(entry, false);
  EXPECT_EQ(R0EditGetShowState(box), 3);
  EXPECT_FALSE(IsWindowVisible(box->window));
  // Only a box being edited changes state.
  R0EditSetShowState(box, 2);
  // Switched on first, so that the call after it is a real change from on to off and not a repeat.
  UiDrawEntrySetCursorInteractive(entry, true);
  UiDrawEntrySetCursorInteractive(entry, false);
  EXPECT_EQ(R0EditGetShowState(box), 2);

  // Removing with true destroys the box, which TearDown would leave behind.
  UiDrawListRemove(m_list, entry, true);
}

TEST_F(UiDrawListTest, HitTestPicksTheLastInteractiveEntryUnderTheCursor) {
  R0Text* wide = R0TextCreate(R0_TEXT_CLIP);
  R0Text* narrow = R0TextCreate(R0_TEXT_CLIP);
  R0TextSetRect(wide, 0, 0, 99, 19);
  R0TextSetRect(narrow, 0, 0, 9, 9);
  // The rectangles include their last pixel: wide at 10,10 covers x 10 to 109 and y 10 to 29,
  // narrow at 20,10 covers x 20 to 29 and y 10 to 19. Where both lie under the cursor, narrow wins
  // because its lower priority puts it later in the list.
  UiItemDrawEntry* back = UiDrawListAdd(m_list, UI_DRAW_TEXT, 10, 10, 5, wide, nullptr);
  UiItemDrawEntry* front = UiDrawListAdd(m_list, UI_DRAW_TEXT, 20, 10, 1, narrow, nullptr);
  UiDrawListPlace(m_list, nullptr);
  struct Case {
    int x, y;
    UiItemDrawEntry* hit;
  };
  const Case cases[] = {{25, 15, front}, {29, 19, front}, {30, 19, back}, {10, 10, back},
                        {109, 29, back}, {110, 29, nullptr}, {9, 10, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(UiDrawListHitTest(m_list, nullptr, c.x, c.y, nullptr), c.hit) << c.x << "," << c.y;
  UiDrawEntrySetCursorInteractive(front, false);
  EXPECT_EQ(UiDrawListHitTest(m_list, nullptr, 25, 15, nullptr), back);
  // Hidden but interactive still takes the cursor; content destroyed does not.
  UiDrawEntrySetVisible(back, false);
  EXPECT_EQ(UiDrawListHitTest(m_list, nullptr, 25, 15, nullptr), back);
  UiDrawEntryDestroyData(back);
  EXPECT_EQ(back->kind, 0u);
  EXPECT_EQ(UiDrawListHitTest(m_list, nullptr, 25, 15, nullptr), nullptr);
  // The front entry still holds its text, so the list is destroyed with its data, and a new one
  // takes its place for TearDown.
  UiDrawListDestroy(m_list, true);
  m_list = UiDrawListCreate(1);
}

TEST_F(UiDrawListTest, SceneObjectsArePlacedAtTheirDepthFacingOrAlignedWithTheCamera) {
  R0GrViewport* viewport = DefaultViewport();
  // Copied by value, since setting the camera below may change the matrix behind the pointer; the
  // copy is put back at the end.
  const R0GrMatrix43 original = *R0GrViewportGetCameraMatrix(viewport);
  MpMatrix43 camera;
  MpMatrix43Identity(&camera);
  MpMatrix43RotateY(&camera, 0.5f);
  camera.translation = {1, 2, -30};
  R0GrViewportSetCameraMatrix(viewport, reinterpret_cast<const R0GrMatrix43*>(&camera));
  // Read back so that the expected values use the matrix the viewport holds, even if it differs
  // from the one passed in.
  memcpy(&camera, R0GrViewportGetCameraMatrix(viewport), sizeof camera);
  // Draw objects with nothing to show are empties, which stand in the scene.
  UiItemDrawEntry* entry = UiDrawListAdd(m_list, UI_DRAW_OBJECT, 200, 150, 1, nullptr, nullptr);
  ASSERT_EQ(UiDrawEntrySetDepth(entry, 25.0f), 0);
  MpVector3D point;
  R0GrViewportScreenToWorld(viewport, 200, 150, 25.0f, &point);

  // Scene content returns 0, where screen content returned 1. The null viewport has to give the
  // point computed above from the default one.
  EXPECT_EQ(UiDrawEntryPlace(entry, nullptr), 0);
  MpMatrix43 aligned;
  // The order of the factors matters: the entry's base orientation is applied first, then the
  // camera's.
  MpMatrix43Multiply(&entry->baseOrientation, &camera, &aligned);
  EXPECT_FLOAT_EQ(entry->matrix.right.x, aligned.right.x);
  EXPECT_FLOAT_EQ(entry->matrix.at.z, aligned.at.z);
  EXPECT_FLOAT_EQ(entry->matrix.translation.x, point.x);
  EXPECT_FLOAT_EQ(entry->matrix.translation.z, point.z);

  UiDrawEntrySetFaceCamera(entry, true);
  UiDrawEntrySetScreenPos(entry, 400, 100);
  EXPECT_EQ(UiDrawEntryPlace(entry, viewport), 0);
  R0GrViewportScreenToWorld(viewport, 400, 100, 25.0f, &point);
  MpVector3D toward = camera.translation - point;
  MpVector3DNormalize(&toward, &toward);
  // The vector runs from the object to the camera, so a dot product of 1 with the at axis means
  // that the object looks straight at the camera.
  EXPECT_NEAR(MpVector3DDot(&entry->matrix.at, &toward), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(entry->matrix.translation.y, point.y);
  R0GrViewportSetCameraMatrix(viewport, &original);
}

}  // namespace
