// The front end on the real engine: level 23 built in test code with the
// global interfaces of the track choice, the dialog, the movie overlay and
// the exit button, whose buttons are animated objects given four looks (three for
// the page buttons), the tracks' description tables and sequence tables;
// frames through the engine's frame loop on a scripted clock and keys, and
// clicks sent to the interfaces as the cursor pass sends them.
#pragma once
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameStart.h"
#include "GrGraphicsManager.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "RsObjectData.h"
#include "ObSpline.h"
#include "MpSpline.h"
#include "PR_Input.h"
#include "R0Anim.h"
#include "R0AnimRecord.h"
#include "R0EngineFrame.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0InputDevice.h"
#include "R0Memory.h"
#include "R0MovieSlot.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0Window.h"
#include "RsEngineManager.h"
#include "SqHeapCheck.h"
#include "TrackChoice.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"

#include "GameTestSupport.h"
#include "../interface/SqFakeHost.h"

#include <set>
#include <string>
#include <vector>

namespace frontend {

constexpr uint32_t PANEL_TYPE = 0x20C001FF;  // a picture, no button
constexpr int32_t EXIT_ITEM = int32_t(0x82000010), BACK_ITEM = int32_t(0x8200000C);

inline std::set<int> s_down;
inline SHORT WINAPI KeysDown(int key) { return s_down.count(key) ? SHORT(0x8001) : 0; }
inline uint32_t s_clock = 1000;
inline uint32_t Clock() { return s_clock; }

// Buttons of the front end get draw objects with their looks' animations;
// made in the heap the object is made in, so they go with its level.
inline void GiveLooks(ObBase* object) {
  const uint32_t type = object->GetType();
  if ((type & 0xFFFFFF00u) != 0x20C00100u || type == PANEL_TYPE) return;
  ObAnim* anim = static_cast<ObAnim*>(object);
  auto* drawObject = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
  if (!drawObject) return;
  drawObject->currentAnimation = drawObject->secondAnimation = -1;
  const int looks = type == BUTTON_NEXT_PAGE || type == BUTTON_PREVIOUS_PAGE ? 3 : 4;
  for (int i = 0; i < looks; ++i) {
    R0Anim* look = R0AnimCreate(R0ANIM_PLAIN);
    R0AnimSetName(look, ("look" + std::to_string(i)).c_str());
    look->length = 100;
    R0GrObjectAddAnimation(drawObject, look);
  }
  anim->drawObject = drawObject;
}

inline ArcData AnimFields() {
  ArcData fields;
  fields.U32(0).U32(1).U32(1);  // the materials' blend, channel 0
  for (int channel = 0; channel < 2; ++channel) fields.U32(0xFFFFFFFF).F32(0).U16(0).U16(0).F32(1);  // idle
  return fields;
}

// An item showing an animated object of that type (the id of its object
// record).
inline ArcUiItem ButtonAt(int32_t id, uint32_t type, int32_t x, int32_t y) {
  ArcUiItem item;
  item.kind = 0, item.type = id, item.x = x, item.y = y;
  item.object = {type, 0, RS_INSTANCE_HAS_DATA, 0, 0, OB_ANIM};
  item.object.flagWord = 0x1;
  item.object.classFields = AnimFields();
  return item;
}

inline ArcUiItem TextItem(int32_t id, int32_t x, int32_t y, const char* text, int32_t width = 400,
                          std::array<float, 4> background = {1, 1, 1, 1}) {
  ArcUiItem item;
  item.kind = 1, item.type = id, item.x = x, item.y = y, item.text = text;
  item.flags = 2;  // shown, not picked
  item.textColour = {0, 0, 0.4f, 1}, item.backgroundColour = background;
  item.textFlags = 0x20;  // drawn on its background
  item.rect = {0, 19, 0, width - 1};
  return item;
}

class FrontEndTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    FrontEndReset();
    TrackChoiceReset();
    R0EngineFrameReset();
    g_R0SystemConfig.flags = 0;
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    PR_Input_SetApplicationActive(0);
    R0SystemResetMinFrameTime();
    s_clock = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource(Clock);
    R0KeyboardSetKeySource(KeysDown);
    R0KeyboardInit(0);
    s_down.clear();
    ObAnim::SetCreateHook(GiveLooks);
    for (R0MovieSlot& slot : g_R0MovieSlots) R0MovieClose(&slot);
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    for (R0MovieSlot& slot : g_R0MovieSlots) R0MovieClose(&slot);
    m_host.reset();  // after the players it made are gone
    ObAnim::SetCreateHook(nullptr);
    R0KeyboardShutDown();
    R0KeyboardSetKeySource(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    R0EngineFrameReset();
    g_R0SystemState = {};
    FrontEndReset();
    TrackChoiceReset();
    GameLevelTest::TearDown();
  }

  // Levels 0 and 23: the front end's interfaces, object records and tables
  // are the global level's (their ids say so), with the description tables
  // of the tracks given and track 2's sequence; level 23's file holds what
  // a test adds.
  void WriteFrontEnd(const std::map<int, std::vector<std::string>>& descriptions = {},
                     std::vector<ArcChunk> extra = {}) {
    std::vector<std::optional<ArcData>> levels(24);
    levels[0] = ArcLevelEntry(RS_LEVEL_GLOBAL);
    levels[23] = ArcLevelEntry(0, {"FrontEnd.bfr"});
    std::vector<ArcColumn> sequence = {{200, ArcValue::STRING, {ArcValue::Text("Movie")}, {}},
                                       {201, ArcValue::STRING, {ArcValue::Text("")}, {}},
                                       {202, ArcValue::STRING, {ArcValue::Text("Intro.wmv")}, {}}};
    std::map<uint32_t, ArcData> tables = {{(LEVEL_SEQUENCE_FIRST_TABLE & 0xFFFF) + 2, ArcTableBlock(sequence, true)}};
    for (const auto& [track, lines] : descriptions) {
      ArcColumn column = {300, ArcValue::STRING, {}, {}};
      for (const std::string& line : lines) column.cells.push_back(ArcValue::Text(line));
      tables[(TRACK_DESCRIPTION_FIRST & 0xFFFF) + uint32_t(track)] = ArcTableBlock({column}, true);
    }
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable(levels), SqTables(RS_POOL_GLOBAL, tables), Interfaces(), Objects()})));
    std::vector<ArcChunk> own = {SqTables(RS_POOL_LEVEL, {{0, SqU32Table({{23}}, 1)}})};
    own.insert(own.end(), extra.begin(), extra.end());
    Write("FrontEnd.bfr", Build(ArcMakeCat(own)));
  }

  // The buttons' object records, each at the index of its type, read on demand.
  static ArcChunk Objects() {
    std::vector<std::optional<ArcData>> records;
    for (uint32_t type : std::initializer_list<uint32_t>{BUTTON_NO, BUTTON_YES, BUTTON_EXIT, BUTTON_TRACK, BUTTON_START, BUTTON_NEXT_PAGE,
                          BUTTON_PREVIOUS_PAGE, BUTTON_BACK, PANEL_TYPE}) {
      if (records.size() <= (type & 0xFFFF)) records.resize((type & 0xFFFF) + 1);
      records[type & 0xFFFF] = ArcObjectRecord(OB_ANIM, type);
    }
    ArcChunk objects = ArcMakeTable("ObFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, records);
    objects.version = ArcVersion(2, 0);
    return objects;
  }
  static ArcChunk Interfaces() {
    ArcUi tracks;
    tracks.type = int32_t(TRACK_CHOICE_INTERFACE);
    for (int32_t i = 0; i < 8; ++i)
      tracks.items.push_back(ButtonAt(TRACK_FIRST_BUTTON_ITEM + i, BUTTON_TRACK, 20, 40 + 40 * i));
    tracks.items.push_back(ButtonAt(TRACK_START_ITEM, BUTTON_START, 500, 420));
    tracks.items.push_back(ButtonAt(TRACK_PAGE_NEXT_ITEM, BUTTON_NEXT_PAGE, 560, 360));
    tracks.items.push_back(ButtonAt(TRACK_PAGE_PREVIOUS_ITEM, BUTTON_PREVIOUS_PAGE, 200, 360));
    tracks.items.push_back(ButtonAt(BACK_ITEM, BUTTON_BACK, 20, 420));
    tracks.items.push_back(ButtonAt(TRACK_PANEL_ITEM, PANEL_TYPE, 200, 100));
    for (int32_t id = TRACK_NOTE_ITEM; id <= TRACK_LAST_TEXT_ITEM; ++id)
      tracks.items.push_back(TextItem(id, 200, 60 + 30 * (id - TRACK_NOTE_ITEM), "-"));

    ArcUi dialog;
    dialog.type = int32_t(DIALOG_INTERFACE);
    dialog.items = {TextItem(DIALOG_TEXT_ITEM, 120, 380, "", 400, {1, 1, 0.6f, 1}),
                    ButtonAt(DIALOG_NO_ITEM, BUTTON_NO, 160, 410), ButtonAt(DIALOG_YES_ITEM, BUTTON_YES, 400, 410),
                    TextItem(DIALOG_FIRST_CAPTION, 160, 420, "No", 80), TextItem(DIALOG_SECOND_CAPTION, 400, 420, "Yes", 80)};

    ArcUi overlay;
    overlay.type = int32_t(MOVIE_OVERLAY_INTERFACE);
    overlay.items = {TextItem(int32_t(0x82100001), 0, 0, " ", 40)};

    ArcUi exit;
    exit.type = int32_t(EXIT_BUTTON_INTERFACE);
    exit.items = {ButtonAt(EXIT_ITEM, BUTTON_EXIT, 600, 10), ButtonAt(DIALOG_NO_ITEM, BUTTON_NO, 600, 50),
                  ButtonAt(DIALOG_YES_ITEM, BUTTON_YES, 600, 90)};

    std::vector<std::optional<ArcData>> entries(8);
    entries[TRACK_CHOICE_INTERFACE & 0xFFFF] = ArcInterface(tracks);
    entries[DIALOG_INTERFACE & 0xFFFF] = ArcInterface(dialog);
    entries[MOVIE_OVERLAY_INTERFACE & 0xFFFF] = ArcInterface(overlay);
    entries[EXIT_BUTTON_INTERFACE & 0xFFFF] = ArcInterface(exit);
    ArcChunk interfaces = ArcMakeTable("IfFm", false, RS_POOL_GLOBAL, 0, entries);
    interfaces.version = ArcVersion(2, 0);
    return interfaces;
  }

  // The front end entered on that screen with that movie name, as the
  // program starts, and no level change asked for.
  // The global archive is kept open for its on-demand records; a later
  // entry loads level 23 again.
  void Enter(int32_t screen, const char* movie = "Seen.wmv") {
    FrontEndScreen = screen;
    MovieName.Assign(movie, R0_STRING_ANSI);
    if (!m_globalLoaded) {
      ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), RS_ARCHIVE_KEPT_OPEN);
    }
    m_globalLoaded = true;
    ASSERT_EQ(RsResourceManager::LoadLevel(FRONT_END_LEVEL, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(FRONT_END_LEVEL), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    EvEventManager::ClearReinitializeRequest();
  }
  bool m_globalLoaded = false;
  // Media windows open through the fake host port, in a test window.
  // The product opens them in the level's heap: the fake's list of controls
  // is given its room in the global heap first, so that it outlives the level.
  void FakeHost() {
    SqScopedHeapId global(R0_HEAP_GLOBAL);
    SqFakeHost::Get().live.reserve(8);
    m_host.emplace();
  }
  std::optional<SqFakeHostScope> m_host;
  // A frame as the program runs it, in the active level's heap.
  static void Frame(uint32_t ms = 20) {
    s_clock += ms;
    R0MemorySetHeapID(RsLevelGetActiveHeap());
    const int result = R0EngineFrame(0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    ASSERT_EQ(result, 0);
  }
  static uint16_t ActiveLevel() {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return RsResourceManager::GetLevelID();
  }
  template <class Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }

  // The interface of that type among channel 0's, or null.
  static UiInterface* Shown(uint32_t type) {
    for (UiInterface* ui = GrGraphicsManagerGetFrontInterface(0); ui; ui = ui->Next())
      if (uint32_t(ui->GetType()) == type) return ui;
    return nullptr;
  }
  static std::string TextOf(UiInterface* ui, int32_t id) {
    UiText* text = ui ? dynamic_cast<UiText*>(ui->GetItem(id)) : nullptr;
    if (!text) return "(none)";
    UtString out;
    text->GetText(&out);
    std::string bytes;
    for (uint32_t i = 0; i < R0StringGetLength(out.GetRecord()); ++i) {
      uint32_t size = 0;
      void* at = R0StringGetCharPtr(out.GetRecord(), int32_t(i), &size, nullptr);
      const uint32_t c = size == 2 ? *static_cast<uint16_t*>(at) : *static_cast<uint8_t*>(at);
      bytes += char(c < 0x100 ? c : '?');
    }
    return bytes;
  }
  // The look a button shows: its animation, -1 for none.
  static int32_t Look(UiInterface* ui, int32_t id) {
    UiItem* item = ui ? ui->GetItem(id) : nullptr;
    ObAnim* anim = item ? dynamic_cast<ObAnim*>(item->GetObject()) : nullptr;
    int32_t look = -1;
    if (anim) anim->GetAnimID(&look);
    return look;
  }

  // Cursor events on an item as the interface sends them: the press on it
  // (value 1) and the release (value 2) in a later frame.
  static void Send(UiInterface* ui, int32_t id, uint16_t code, int32_t value) {
    UiItem* item = ui->GetItem(id);
    ASSERT_NE(item, nullptr) << std::hex << id;
    UiEvent event = {UI_SOURCE_CURSOR, code, ui, item, 0, 0, value};
    InLevel([&] { return ui->SendEvent(&event); });
  }
  static void Press(UiInterface* ui, int32_t id) { Send(ui, id, UI_EVENT_CURSOR, 1); }
  static void Release(UiInterface* ui, int32_t id) { Send(ui, id, UI_EVENT_CURSOR, 2); }
  static void Leave(UiInterface* ui, int32_t id) { Send(ui, id, UI_EVENT_LEAVE, 0); }
  static void Click(UiInterface* ui, int32_t id) {
    Press(ui, id);
    Release(ui, id);
    Leave(ui, id);
  }

  // A straight spline of the level along x, numbered id, length long.
  static ObSpline* MakeSpline(uint32_t id, float length) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ObSpline* spline = new ObSpline(0x00A00001, nullptr, nullptr, nullptr, nullptr);
    spline->objectId = int32_t(id);
    RsLevelGetActiveSlot()->objects.Put(id, spline);
    const MpVector3D line[2] = {{0, 0, 0}, {length, 0, 0}};
    spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, length);
    return spline;
  }
};

}  // namespace frontend
