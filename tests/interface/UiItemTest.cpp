// Interface items: made from the records of an interface entry in either
// byte order, the text operations of text items and edit fields, the edit
// field's states and the events its box reports.
#include "UiItem.h"

#include "ArcForms.h"
#include "R0GrFont.h"
#include "R0String.h"
#include "RsEngineManager.h"
#include "RsInterfaceForms.h"
#include "RsResourceManager.h"
#include "SqTraceCapture.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UiTestForms.h"
#include "GrDeviceFixture.h"

#include <string>
#include <vector>

namespace {

std::string TextOf(UiText* text) {
  UtString out;
  text->GetText(&out);
  return out.GetCString();
}

// The event callback passed to the interface is a plain function without a fixture pointer, so the
// codes are gathered in a global. SetUp empties it, and the table loop empties it again before
// each event.
std::vector<uint16_t> g_codes;

// Stores the code alone and checks the rest on the spot: an edit field's event must name the edit
// source and carry no position or value.
int Record(UiEvent* event) {
  g_codes.push_back(event->code);
  EXPECT_EQ(event->source, UI_SOURCE_EDIT);
  EXPECT_EQ(event->x + event->y + event->value, 0);
  return 0;
}

class UiItemTest : public GrDeviceFixture {
protected:
  // The edit fields' windows go over a window of their own, not the device's.
  static void SetUpTestSuite() {
    GrDeviceFixture::SetUpTestSuite();
    s_parent = new SqTestWindow(320, 200, "items");
  }
  static void TearDownTestSuite() {
    delete s_parent;
    s_parent = nullptr;
  }
  void SetUp() override {
    GrDeviceFixture::SetUp();
    g_codes.clear();
    // R0GrSystemGetWindow hands out the place where the main window's handle is kept, so writing
    // through it swaps the window that edit fields are made over. The old handle is kept in m_main
    // for TearDown to put back.
    HWND* main = static_cast<HWND*>(R0GrSystemGetWindow(1));
    m_main = *main;
    *main = s_parent->handle();
  }
  void TearDown() override {
    // The interface goes first, while the test's own window is still installed as the main one.
    // The handle is restored after that, and the messages left by the closed windows are pumped
    // last.
    delete m_ui;
    m_ui = nullptr;
    *static_cast<HWND*>(R0GrSystemGetWindow(1)) = m_main;
    SqTestWindow::Pump();
  }
  static inline SqTestWindow* s_parent = nullptr;
  HWND m_main = nullptr;
  // The old interface must be deleted before the build, because UiBuildFromEntry overwrites
  // m_bytes and an interface may not outlive its bytes. The fixture keeps ownership of the
  // returned pointer.
  UiInterface* Build(const ArcUi& description, bool bigEndian, int* status) {
    delete m_ui;
    m_ui = UiBuildFromEntry(&m_bytes, description, bigEndian, status);
    return m_ui;
  }
  ArcBytes m_bytes;
  UiInterface* m_ui = nullptr;
};

TEST_F(UiItemTest, ItemsFromRecordsInBothByteOrders) {
  ArcUi description;
  description.type = 0x5100;
  // Position and priority are derived from the type, so the checks need no columns for them: type
  // 5 must come back at x 15, y -5 with priority 5.
  auto item = [](uint16_t kind, uint32_t flags, int32_t type) {
    ArcUiItem made;
    made.kind = kind, made.flags = flags, made.type = type, made.priority = type, made.x = 3 * type, made.y = -type;
    made.textColour = {1, 0.5f, 0, 0.25f}, made.backgroundColour = {0, 0, 1, 0};
    made.textFlags = 0x12;
    made.object.resourceId = 0x80000077;  // no such object: the item stays without one
    return made;
  };
  // Kind 0 becomes a plain item, 1 a text item and 2 an edit field. Flag 2 makes an item visible
  // and flag 1 lets the cursor interact: type 3 with flags 2 is only visible, type 4 with flags 1
  // only interactive.
  description.items = {item(0, 0, 1), item(0, 3, 2), item(1, 2, 3), item(1, 1, 4), item(2, 3, 5), item(2, 3, 6),
                       item(2, 3, 7)};
  description.items[2].text = "Score";
  description.items[3].text = "Wide";
  description.items[3].utf16 = true;
  description.items[4].state = 3;
  description.items[5].state = 2;
  description.items[6].text = "typed";
  // The state column is read for edit fields only, so -1 marks the rows where it has no meaning.
  // Type 4 expects 0x212 because UTF-16 text adds 0x200 to the stored 0x12, and type 6 expects 0
  // because its stored state 2 is not supported.
  const struct {
    int32_t type;
    bool visible, cursor;
    std::string text;
    uint32_t textFlags;
    int32_t state;
  } cases[] = {
      {1, false, false, "", 0, -1},  {2, true, true, "", 0, -1},       {3, true, false, "Score", 0x12, -1},
      {4, false, true, "Wide", 0x212, -1}, {5, true, true, "", 0x12, 3}, {6, true, true, "", 0x12, 0},
      {7, true, true, "typed", 0x12, 0},
  };
  for (bool bigEndian : {true, false}) {
    SCOPED_TRACE(bigEndian);
    // The capture lives for one byte order, so the warning count below is 1 in both passes.
    SqTraceCapture trace;
    int status = 0;
    UiInterface* ui = Build(description, bigEndian, &status);
    ASSERT_NE(ui, nullptr);
    EXPECT_GE(status, 0);
    EXPECT_EQ(ui->GetType(), 0x5100);
    EXPECT_EQ(ui->SizeOf(), 7);
    // Of the three edit fields only type 6 asks for state 2, hence a single warning. It does not
    // fail the build.
    EXPECT_EQ(SqTraceCapture::Count("State type 2 unsupported"), 1);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.type);
      UiItem* made = ui->GetItem(c.type);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetPriority(), c.type);
      int32_t x, y;
      made->GetPosition(&x, &y);
      EXPECT_EQ(x, 3 * c.type);
      EXPECT_EQ(y, -c.type);
      EXPECT_EQ(made->GetVisibility(), c.visible);
      EXPECT_EQ(made->GetCursorInteractive(), c.cursor);
      EXPECT_TRUE(made->GetPixelAlphaCheck());
      EXPECT_EQ(made->GetObject(), nullptr);
      float colour[4];
      if (UiText* text = dynamic_cast<UiText*>(made)) {
        EXPECT_EQ(TextOf(text), c.text);
        EXPECT_EQ(R0TextGetFlags(static_cast<R0Text*>(text->GetDrawData())) & 0xFFFF, c.textFlags);
        text->GetTextColor(colour);
        EXPECT_EQ(colour[1], 0.5f);
        EXPECT_EQ(colour[3], 1.0f);  // the stored alpha is not used
        text->GetBackgroundColor(colour);
        EXPECT_EQ(colour[3], 1.0f);
      } else if (UiEditControl* edit = dynamic_cast<UiEditControl*>(made)) {
        UtString typed;
        edit->GetText(&typed);
        EXPECT_EQ(std::string(typed.GetCString()), c.text);
        EXPECT_EQ(edit->GetState(), c.state);
        // The box has its own show state, which follows the control: 1 when the control is in
        // state 3, otherwise 3.
        EXPECT_EQ(R0EditGetShowState(edit->GetEditBox()), c.state == 3 ? 1 : 3);
        edit->GetTextColor(colour);
        EXPECT_EQ(colour[3], 1.0f);
      } else {
        EXPECT_EQ(made->GetDrawType(), UI_DRAW_NOTHING);
        EXPECT_FALSE(made->HitTest(0, 0, nullptr));
      }
    }
  }
  // Made visible and interactive, a plain item from a record checks pixel alpha.
  UiItem* first = m_ui->GetItem(1);
  // Type 1 was stored with flags 0, so both setters change something. The results are read from
  // the draw entry, to show that the item passes its settings on to it.
  first->SetVisibility(true);
  first->SetCursorInteractive(true);
  EXPECT_TRUE(UiDrawEntryGetPixelAlpha(first->GetEntry()));
  EXPECT_TRUE(UiDrawEntryIsVisible(first->GetEntry()));
}

TEST_F(UiItemTest, AnItemOfAnotherKindFailsTheList) {
  ArcUi description;
  ArcUiItem text;
  text.type = 1;
  ArcUiItem media = text;
  media.kind = 3;
  description.items = {text, media};
  // Rendered little-endian and used without a converter, since that is already the native order on
  // Windows.
  ArcBytes bytes = ArcInterface(description).Render(false);
  RsIfFmEntry* entry = reinterpret_cast<RsIfFmEntry*>(bytes.data());
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(&entry->flags, 2);
  uint8_t* cursor = reinterpret_cast<uint8_t*>(entry + 1);
  // The text item is added before the media item stops the walk with an error, which is why the
  // interface holds one item and not none.
  EXPECT_EQ(RsResourceManager::ProcessUiItemList(&cursor, 2, ui), -3005);
  EXPECT_EQ(ui->SizeOf(), 1);  // the half-built interface goes with the item it holds
  delete ui;
}

// The same text operations on a text item and an edit field.
template <typename T> void CheckTextOperations(T* item) {
  SqTraceCapture trace;
  const struct {
    int set;
    int read;
  } transparency[] = {{2, 2}, {1, 0}, {0, 0}, {2, 2}, {7, 0}};
  for (const auto& c : transparency) {
    item->SetTransparency(c.set);
    EXPECT_EQ(item->GetTransparency(), c.read) << c.set;
  }
  item->SetTransparency(2);
  item->SetAlignmentFlags(0x10);  // the clip bit is not an alignment bit
  EXPECT_EQ(item->GetAlignmentFlags(), 0u);
  item->SetAlignmentFlags(0x3);
  // The new bits replace the old ones: merging 0x3 with 0x1A would leave 0xB. The clip bit 0x10 is
  // dropped from 0x1A, which gives 0xA.
  item->SetAlignmentFlags(0x1A);
  EXPECT_EQ(item->GetAlignmentFlags(), 0xAu);
  EXPECT_EQ(item->GetTransparency(), 2);  // other text flags untouched
  item->SetTextColor(0.25f, 0.5f, 0.75f);
  item->SetBackgroundColor(1, 0, 0);
  float text[4], background[4];
  item->GetTextColor(text);
  item->GetBackgroundColor(background);
  EXPECT_EQ(text[0], 0.25f);
  EXPECT_EQ(text[3], 1.0f);
  EXPECT_EQ(background[0], 1.0f);
  EXPECT_EQ(background[3], 1.0f);
  UtString hello("Hello", R0_STRING_ANSI);
  item->SetText(hello);
  item->SetRect(2, 30, 4, 90);
  int32_t top, bottom, left, right;
  item->GetRect(&top, &bottom, &left, &right);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(left, 4);
  UtString read;
  item->GetText(&read);
  EXPECT_EQ(std::string(read.GetCString()), "Hello");
  R0GrFont* font = R0GrCreateFontPlain(0, 30, 1);
  item->SetFont(font);
  EXPECT_EQ(item->GetFontStyle(), font);
  // The message is matched in two pieces because the class name between them differs with T.
  EXPECT_EQ(SqTraceCapture::Count("WARNING: Obsolete API -- "), 1);
  EXPECT_EQ(SqTraceCapture::Count("::SetFont; use "), 1);
  // Fitted: the rectangle the text needs in that font, from the top left.
  item->FitRect();
  item->GetRect(&top, &bottom, &left, &right);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(left, 0);
  // Lower bounds only, so that the test does not hang on the exact glyph sizes of the font.
  EXPECT_GT(right, 40);
  EXPECT_GT(bottom, 15);
  // The item outlives this function, so it has to let go of the font before the font is destroyed.
  item->SetFontStyle(nullptr);
  R0GrDestroyFont(font);
}

TEST_F(UiItemTest, TextOperationsOfTextItemsAndEditFields) {
  UiText text(0, 0);
  CheckTextOperations(&text);
  text.SetClipping(true);
  EXPECT_TRUE(text.GetClipping());
  text.SetClipping(false);
  EXPECT_FALSE(text.GetClipping());
  text.SetText(UtString());
  text.FitRect();
  const R0Text* record = static_cast<R0Text*>(text.GetDrawData());
  EXPECT_EQ(record->setTop | record->setBottom | record->setLeft | record->setRight, 0);  // an empty text fits in 0, 0, 0, 0

  UiEditControl edit(10, 20, 0, 15, 0, 99, 0);
  float colour[4];
  edit.GetBackgroundColor(colour);
  // Four components adding up to 4 stand for opaque white, the default background. This has to be
  // read before CheckTextOperations sets other colours.
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
  edit.GetTextColor(colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0f);
  CheckTextOperations(&edit);
  SqTraceCapture trace;
  edit.SetClipping(false);
  EXPECT_TRUE(edit.GetClipping());
  // Setting and then reading the clipping give the message twice between them; the request to turn
  // it off has no effect.
  EXPECT_EQ(SqTraceCapture::Count("Unsupported... Always true!!"), 2);
}

TEST_F(UiItemTest, EditStatesAndTheBoxEventsTheyBecome) {
  UiInterface ui(4);
  ui.SetEventCallback(Record);
  // Made as the active level makes it, so that the level's unload knows it.
  const R0HeapID heap = R0MemoryGetHeapID();
  // The heap is switched for the one allocation only and put back at once.
  R0MemorySetHeapID(RsLevelGetActiveHeap());
  UiEditControl* edit = new UiEditControl(10, 20, 0, 15, 0, 99, 0);
  R0MemorySetHeapID(heap);
  EXPECT_EQ(UiEditControlCallBack(edit->GetEditBox(), R0_EDIT_ENTER, 0, edit), 0);
  EXPECT_TRUE(g_codes.empty());  // in no interface: nothing
  ASSERT_TRUE(ui.Add(edit));
  // The window's own focus reports stay out of the table: the box's events are the table's.
  R0EditSetCallback(edit->GetEditBox(), nullptr, nullptr);
  // The rows depend on their order, as one control runs through them all: focus sets state 3, Tab
  // reports nothing and leaves it at 3, and losing the focus brings it back to 0.
  const struct {
    int code;
    int event;  // 0: none
    int32_t state;
    const char* trace;
  } cases[] = {
      {R0_EDIT_ENTER, 4, 0, "Enter pressed"},       {R0_EDIT_ESCAPE, 5, 0, "Escape/Cancel pressed"},
      {R0_EDIT_CHANGED, 6, 0, "Text changed"},      {R0_EDIT_FOCUS, 8, 3, "Focus received"},
      {R0_EDIT_TAB, 0, 3, nullptr},                 {R0_EDIT_FOCUS_LOST, 7, 0, "Focus lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SqTraceCapture trace;
    g_codes.clear();
    UiEditControlCallBack(edit->GetEditBox(), c.code, 0, edit);
    EXPECT_EQ(g_codes, c.event ? std::vector<uint16_t>{uint16_t(c.event)} : std::vector<uint16_t>{});
    EXPECT_EQ(edit->GetState(), c.state);
    EXPECT_EQ(R0EditGetShowState(edit->GetEditBox()), c.state == 3 ? 1 : 3);
    if (c.trace) {
      EXPECT_EQ(SqTraceCapture::Count(std::string("UiEditControlCallBack -- ") + c.trace), 1);
    }
  }
  SqTraceCapture trace;
  edit->SetState(2);
  EXPECT_EQ(edit->GetState(), 0);
  EXPECT_EQ(SqTraceCapture::Count("WARNING: UiEditControl::SetState -- State type 2 unsupported!!"), 1);

  // The level's unload takes the box: its window goes, and the control
  // forgets it and draws nothing.
  const HWND window = edit->GetEditBox()->window;
  // The handle was copied beforehand because the control's box pointer is null after the unload,
  // and only the handle can still tell whether the window is gone.
  ASSERT_TRUE(IsWindow(window));
  RsResourceManager::UnloadActiveLevel();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(edit->GetEditBox(), nullptr);
  EXPECT_EQ(edit->GetDrawType(), UI_DRAW_NOTHING);
  EXPECT_EQ(edit->GetEntry()->kind, UI_DRAW_NOTHING);
  EXPECT_EQ(edit->Draw(), 0);
  EXPECT_FALSE(edit->HitTest(10, 20, nullptr));
  // Deleted with the interface, it does not destroy the box again.
}

}  // namespace
