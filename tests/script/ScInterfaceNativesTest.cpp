// Interface natives through assembled programs: interfaces in a channel's
// list, before and behind a reference; their resolution, offset and items;
// the items' flags, objects, marks and states; the text natives on text
// items and edit fields; and the handles of deleted interfaces and items.
#include "ScNativeTable.h"
#include "GrGraphicsManager.h"
#include "ObPosition.h"
#include "R0GrFont.h"
#include "R0Memory.h"
#include "RsInterfaceForms.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"
#include <array>

namespace {

// Slots the fixture fills.
enum { A, B, C, TEXT, CONTROL, EDIT, PLAIN, OBJECT, DICT };

const char* kTexts = "hello: .string \"hello\"\nroom: .string \"........\"\nshort: .string \"..\"\n"
                     "colour: .zero 4\n";
enum : cell { kRoom = kFixedBytes + 24, kShort = kRoom + 36, kColour = kShort + 12 };

class InterfaceNatives : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
    ASSERT_EQ(GrGraphicsManagerActivateLevel(8, 0), 0);  // the channels' interface lists
    for (int i = 0; i < 3; i++) {
      const uint32_t record[6] = {3, 0x51u + i, 640, 480, 0, 0};
      uis[i] = UiInterface::UiInterfaceFromRecord(record, 8);
      t.Slot(A + i) = ScHandleIssue(uis[i], SC_HANDLE_INTERFACE);
    }
    const RsUiTextData data = {{0x3, 7, 2, 30, 40}, -1, 0, 0, 0, {}, 0, {0, 19, 0, 39}};
    text = UiText::UiTextFromRecord(&data, nullptr);
    control = new UiControl();
    edit = new UiEditControl(10, 20, 0, 15, 0, 99, 0);
    plain = new UiItem(5);
    UiItem* items[] = {text, control, edit, plain};
    for (int i = 0; i < 4; i++)
      t.Slot(TEXT + i) = ScHandleIssue(items[i], SC_HANDLE_ITEM);
    ASSERT_TRUE(uis[0]->Add(text));
    ASSERT_TRUE(uis[0]->Add(edit));
    object = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
    t.Slot(OBJECT) = ScHandleOf(object);
    t.Run({{"UtDictCreate -1 >8", kAny}});
  }
  void TearDown() override {
    for (UiItem* item : {(UiItem*)control, (UiItem*)plain})
      if (!item->GetInterface())
        delete item;
    for (UiInterface* ui : uis)
      delete ui;
    if (ScHandleObject(t.Slot(OBJECT)))
      object->Delete();
    GrGraphicsManagerUnload();  // no device here: nothing to start again
    ScScriptingManager::Init();
  }
  // The unpacked text at a data address.
  std::string TextAt(cell address) {
    std::string text;
    for (cell a = address; t.Cell(a); a += 4)
      text += (char)t.Cell(a);
    return text;
  }
  // The channel's interfaces front to back, by slot letter.
  std::string Order(uint32_t channel) {
    std::string order;
    for (UiInterface* ui = GrGraphicsManagerGetFrontInterface(channel); ui; ui = ui->Next())
      order += char('a' + (ui == uis[0] ? 0 : ui == uis[1] ? 1 : 2));
    return order;
  }

  UiInterface* uis[3];
  UiText* text;
  UiControl* control;
  UiEditControl* edit;
  UiItem* plain;
  ObPosition* object;
  NativeTable t{kTexts};
};

// Before puts the interface in front of the reference, behind after it;
// a missing interface or one that is really an item adds nothing.
TEST_F(InterfaceNatives, TheChannelListTakesInterfacesBeforeAndBehindAReference) {
  t.Run({
      {"GrGraphicsManagerAddIntr 3 @0", 0},
      {"GrGraphicsManagerAddIntrBefore 3 @0 @1", 0},
      {"GrGraphicsManagerAddIntrBehind 3 @0 @2", 0},
      {"GrGraphicsManagerAddIntr 3 0", -3},
      {"GrGraphicsManagerAddIntr 3 @3", -3},
      {"GrGraphicsManagerAddIntrBefore 3 @0 0", -3},
      {"GrGraphicsManagerAddIntrBehind 3 @8 @2", -3},
      {"UiInterfaceGetChannelID @2", 3},
      {"UiInterfaceNext @1", t.Slot(A)},
      {"UiInterfacePrevious @1", 0},
      {"UiInterfacePrevious @2", t.Slot(A)},
  });
  EXPECT_EQ(Order(3), "bac");
  t.Run({{"UiInterfaceSetFront @2", 0}});
  EXPECT_EQ(Order(3), "cba");
  t.Run({{"UiInterfaceBackward @2", 0}, {"UiInterfaceSetBack @1", 0}});
  EXPECT_EQ(Order(3), "cab");
  t.Run({
      {"GrGraphicsManagerRemoveIntr @1", 0},
      {"UiInterfaceGetChannelID @1", -1},
      {"GrGraphicsManagerRemoveIntr @3", -3},
      {"UiInterfaceForward @3", -3},
  });
  EXPECT_EQ(Order(3).find('b'), std::string::npos);
}

TEST_F(InterfaceNatives, InterfacesReportAndChangeTheirSettingsAndItems) {
  t.Run({
      {"UiInterfaceGetType @1", 0x52},
      {"UiInterfaceSetNativeResolution @0 800 600", 0},
      {"UiInterfaceGetNativeResolution @0 out out+4", 0},
      {"UiInterfaceSetOffset @0 -5 9", 0},
      {"UiInterfaceGetOffset @0 va va+4", 0},
      {"UiInterfaceGetOffset @0 vb 0x7FFFFFF0", -3},  // nothing written
      {"UiInterfaceSizeOf @0", 2},
      {"UiInterfaceGetItem @0 7", t.Slot(TEXT)},
      {"UiInterfaceGetItem @0 99", 0},
      {"UiInterfaceGetItemAt @0 2", 0},
      {"UiInterfaceAdd @0 @6", 1},
      {"UiInterfaceSizeOf @0", 3},
      {"UiItemGetInterface @6", t.Slot(A)},
      {"UiInterfaceRemove @0 @6", 0},
      {"UiItemGetInterface @6", 0},
      {"UiInterfaceAdd @0 0", -3},
      {"UiInterfaceAdd @0 @1", -3},  // an interface is no item
      {"UiInterfaceAdd @3 @6", -3},  // nor an item an interface
      {"UiInterfaceRemove 0 @6", -3},
      {"UiInterfaceSetVisibility @0 7", 0},
      {"UiInterfaceGetVisibility @0", 1},
      {"UiInterfaceSetVisibility @0 0", 0},
      {"UiInterfaceGetVisibility @0", 0},
      {"UiInterfaceSetCursorInteractive @0 0", 0},
      {"UiInterfaceGetCursorInteractive @0", 0},
      {"UiInterfaceSizeOf @8", -3},
      {"UiInterfaceGetType 12345", -3},
  });
  EXPECT_EQ(t.Cell(kOut), 800);
  EXPECT_EQ(t.Cell(kOut + 4), 600);
  EXPECT_EQ(t.Cell(kVa), -5);
  EXPECT_EQ(t.Cell(kVa + 4), 9);
  EXPECT_EQ(t.Cell(kVb), 0);
  UiItem* first = uis[0]->GetItemAt(0);
  t.Run({{"UiInterfaceGetItemAt @0 0", first == text ? t.Slot(TEXT) : t.Slot(EDIT)}});
}

// An item keeps the object a script gave it and hands back the same
// handle; the mark is a control's and the state tells an edit field
// (editing, 3) from a plain control (on, 1).
TEST_F(InterfaceNatives, ItemsKeepTheirObjectsMarksAndStates) {
  t.Run({
      {"UiItemGetType @3", 7},
      {"UiItemGetPriority @6", 5},
      {"UiItemSetPriority @6 9", 0},
      {"UiItemGetPriority @6", 9},
      {"UiItemSetPosition @6 12 -4", 0},
      {"UiItemGetPosition @6 out out+4", 0},
      {"UiItemSetVisibility @6 0", 0},
      {"UiItemGetVisibility @6", 0},
      {"UiItemSetCursorInteractive @6 5", 0},
      {"UiItemGetCursorInteractive @6", 1},
      {"UiItemSetPixelAlphaCheck @6 1", 0},
      {"UiItemGetPixelAlphaCheck @6", 1},
      {"UiItemGetObject @6", 0},
      {"UiItemSetObject @6 @7", 0},
      {"UiItemGetObject @6", t.Slot(OBJECT)},
      {"UiItemSetObject @6 0", -3},
      {"UiItemSetObject @6 @8", -3},  // a dictionary is no object
      {"UiItemGetObject @6", t.Slot(OBJECT)},
      {"ObObjectGetUiItem @7", 0},  // shown by no interface yet
      {"UiInterfaceAdd @1 @6", 1},
      {"ObObjectGetUiItem @7", t.Slot(PLAIN)},
      {"UiItemSetMark @4 1", 0},
      {"UiItemGetMark @4", 1},
      {"UiItemSetMark @6 1", -3},  // a plain item is no control
      {"UiItemGetMark @3", -3},
      {"UiItemSetState @4 3", 0},
      {"UiItemGetState @4", 1},
      {"UiItemSetState @5 1", 0},
      {"UiItemGetState @5", UI_EDIT_EDITING},
      {"UiItemSetState @5 0", 0},
      {"UiItemGetState @5", UI_EDIT_IDLE},
      {"UiItemGetState @3", -3},
      {"UiItemGetType @0", -3},  // an interface is no item
      {"UiItemGetType 0", -3},
      {"UiItemGetObject 0", -3},
  });
  EXPECT_EQ(t.Cell(kOut), 12);
  EXPECT_EQ(t.Cell(kOut + 4), -4);
  EXPECT_EQ(plain->GetObject(), object);
  plain->SetObject(nullptr);
}

// A dictionary, an object and the cells next to live item handles, passed
// where an item belongs, are bad handles: each native gives -3 and the
// items, the dictionary and the object stay as they were.
TEST_F(InterfaceNatives, DictionariesObjectsAndCellsBesideItemsAreNoItems) {
  t.Run({{"UtDictSetS32 @8 4 44", 0}});
  // The items' handles follow each other sixteen apart: the cells sixteen
  // before the first and after the last name nothing.
  std::vector<std::string> cells = {"@8", "@7", std::to_string(t.Slot(TEXT) - 16), std::to_string(t.Slot(PLAIN) + 16)};
  for (int slot : {TEXT, CONTROL, EDIT, PLAIN})
    for (cell offset : {1, -1, 2})
      cells.push_back(std::to_string(t.Slot(slot) + offset));
  for (const std::string& c : cells)
    t.Run({
        {"UiItemGetType " + c, -3},
        {"UiItemGetPriority " + c, -3},
        {"UiItemSetPriority " + c + " 9", -3},
        {"UiItemSetVisibility " + c + " 0", -3},
        {"UiItemSetPosition " + c + " 3 4", -3},
        {"UiItemSetObject " + c + " @7", -3},
        {"UiItemGetObject " + c, -3},
        {"UiItemSetMark " + c + " 1", -3},
        {"UiItemSetState " + c + " 1", -3},
        {"UiItemSetText " + c + " hello", -3},
        {"UiItemSetTextColor " + c + " va", -3},
        {"UiItemSetRect " + c + " 1 2 3 4", -3},
        {"UiItemSetFontStyle " + c + " 0", -3},
        {"UiInterfaceAdd @1 " + c, -3},
        {"UiInterfaceRemove @0 " + c, -3},
    });
  t.Run({
      {"UtDictGetS32 @8 4", 44},
      {"ObObjectGetClass @7", OB_POSITION},
      {"UiInterfaceSizeOf @0", 2},
      {"UiInterfaceSizeOf @1", 0},
      {"UiItemGetPriority @6", 5},
      {"UiItemGetVisibility @6", 1},
      {"UiItemGetState @4", 0},
  });
  EXPECT_EQ(plain->GetObject(), nullptr);
  MpVector3D place = object->GetPositionVector(OB_SPACE_WORLD);
  EXPECT_EQ(place.x, 0);
  UtString shown;
  text->GetText(&shown);
  EXPECT_STRNE(shown.GetCString(), "hello");
}

// The text natives take a text item or an edit field alike; fetching a text
// leaves the script's arrays as they were (no size bounds a write there).
TEST_F(InterfaceNatives, TextsAndEditFieldsShareTheTextNatives) {
  for (int slot : {TEXT, EDIT}) {
    std::string s = "@" + std::to_string(slot);
    for (int i = 0; i < 8; i++)
      t.Cell(kRoom + 4 * i) = '.';
    t.Cell(kShort) = t.Cell(kShort + 4) = '.';
    memcpy(&t.Cell(kVa), std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.0f}.data(), 16);
    t.Run({
        {"UiItemSetText " + s + " hello", 0},
        {"UiItemGetText " + s + " room", 0},
        {"UiItemGetText " + s + " short", 0},
        {"UiItemSetTextColor " + s + " va", 0},
        {"UiItemGetTextColor " + s + " vb", 0},
        {"UiItemSetBackgroundColor " + s + " va", 0},
        {"UiItemGetBackgroundColor " + s + " colour", 0},
        {"UiItemSetTransparency " + s + " 2", 0},
        {"UiItemGetTransparency " + s, 2},
        {"UiItemSetTransparency " + s + " 0", 0},
        {"UiItemGetTransparency " + s, 0},
        {"UiItemSetAlignmentFlags " + s + " 0x15", 0},
        {"UiItemGetAlignmentFlags " + s, 5},
        {"UiItemSetClipping " + s + " 3", 0},
        {"UiItemGetClipping " + s, 1},
        {"UiItemSetRect " + s + " 1 20 2 50", 0},
        {"UiItemGetRect " + s + " out out+4 out+8 buf", 0},
        {"UiItemGetRect " + s + " out out+4 out+8 0x7FFFFFF0", -3},
        {"UiItemSetTextColor " + s + " 0x7FFFFFF0", -3},
    });
    // The cells in the order top, bottom, left, right (the layout may move
    // the right edge of an edit field's text).
    int32_t rect[4];
    if (slot == TEXT)
      text->GetRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    else
      edit->GetRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    EXPECT_EQ(t.Cell(kOut), 1) << s;
    EXPECT_EQ(t.Cell(kOut + 4), 20) << s;
    EXPECT_EQ(t.Cell(kOut + 8), 2) << s;
    EXPECT_EQ(t.Cell(kBuf), rect[3]) << s;
    EXPECT_EQ(t.Cell(kVb), FloatBits(0.25f)) << s;
    EXPECT_EQ(t.Cell(kVb + 8), FloatBits(0.75f)) << s;
    EXPECT_EQ(t.Cell(kColour + 4), FloatBits(0.5f)) << s;
    EXPECT_EQ(TextAt(kRoom), "........") << s;
    EXPECT_EQ(TextAt(kShort), "..") << s;
    t.Run({{"UiItemFitRect " + s, 0}});
  }
  t.Run({
      {"UiItemGetRenderRect @3 out out+4 out+8 buf", 0},
      {"UiItemGetRenderRect @5 out out+4 out+8 buf", -3},
      {"UiItemSetText @4 hello", -3},  // a control shows no text
      {"UiItemGetText @6 room", -3},
      {"UiItemSetRect @0 1 2 3 4", -3},
      {"UiItemGetText @3 0x7FFFFFF0", -3},
  });
  UtString shown;
  edit->GetText(&shown);
  EXPECT_STREQ(shown.GetCString(), "hello");
}

// A font comes from an item and goes to another; 0 is the plain font, and
// any other handle changes nothing.
TEST_F(InterfaceNatives, FontStylesTakeOnlyFontsOrNone) {
  R0GrFont* font = R0GrCreateFontPlain(8, 12, 0);
  ASSERT_NE(font, nullptr);
  text->SetFontStyle(font);
  t.Run({
      {"UiItemGetFontStyle @3 >9", kAny},
      {"UiItemGetFontStyle @5", 0},
      {"UiItemSetFontStyle @5 @9", 0},
      {"UiItemSetFontStyle @3 @7", -3},
      {"UiItemSetFontStyle @3 @6", -3},
      {"UiItemSetFontStyle @3 12345", -3},
  });
  EXPECT_NE(t.Slot(9), 0);
  t.Run({{"UiItemGetFontStyle @3", t.Slot(9)}, {"UiItemGetFontStyle @5", t.Slot(9)}});
  EXPECT_EQ(edit->GetFontStyle(), font);
  EXPECT_EQ(text->GetFontStyle(), font);
  t.Run({{"UiItemSetFontStyle @3 0", 0}});
  EXPECT_EQ(text->GetFontStyle(), nullptr);
  edit->SetFontStyle(nullptr);
  R0GrDestroyFont(font);
}

// Deleting an interface takes its items with it, and their handles.
TEST_F(InterfaceNatives, DeletedInterfacesAndItemsLeaveNoHandles) {
  t.Run({
      {"GrGraphicsManagerAddIntr 2 @0", 0},
      {"UiInterfaceRemoveAndDelete @0", 0},
      {"UiInterfaceGetType @0", -3},
      {"UiItemGetType @3", -3},
      {"UiItemSetText @5 hello", -3},
      {"UiInterfaceRemoveAndDelete @0", -3},
      {"UiInterfaceGetType @1", 0x52},
  });
  uis[0] = nullptr;
  EXPECT_EQ(GrGraphicsManagerGetFrontInterface(2), nullptr);
  delete control;
  t.Run({{"UiItemGetState @4", -3}});
  control = new UiControl();
}

}  // namespace
