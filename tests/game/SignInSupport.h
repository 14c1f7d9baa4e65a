// The front end's sign-in and progress screens on the real engine and the
// real learning library: a global archive holding the front end's
// interfaces (sign-in, report, dialog, exit), its button and marker
// records, a font and the print texture; level 23 built in code with the
// mission map, three planets and a camera; the library's stores of the
// test's own; the screens' dialogs and the system beep recorded.
#pragma once
#include "ArcSceneLevel.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "BFUserDatabase.h"
#include "GameTallyFixture.h"
#include "GrDeviceFixture.h"
#include "ObCamera.h"
#include "ProgressReport.h"
#include "ProgressScreens.h"
#include "R0EngineFrame.h"
#include "PR_Input.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0Window.h"
#include "RsBlob.h"
#include "RsObjectData.h"
#include "ScreenClicks.h"
#include "SignInScreen.h"
#include "SqTestDevice.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"

#include "GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

struct SqScreen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
  using GrDeviceFixture::SaveFrame;
};

struct SqDialog {
  ScreenDialog kind;
  std::string text;
  bool operator==(const SqDialog& o) const { return kind == o.kind && text == o.text; }
};

class FrontEndScreenTest : public GameLevelTest {
protected:
  enum : uint32_t { FIRST_ROW = 0x82100008, NAME_BOX = 0x8220000F };
  // Button records by the world-object type their items show.
  enum : uint32_t {
    NO_BUTTON = 0x20C001C0, YES_BUTTON = 0x20C001C1, NEXT_PAGE = 0x20C001C2, PREVIOUS_PAGE = 0x20C001C3,
    DELETE_USER = 0x20C001C4, SIGN_IN = 0x20C001C5, REPORT = 0x20C001C6, BACK = 0x20C001C8,
    CONTINUE = 0x20C001C9, EXIT = 0x20C001CA, PRINT = 0x20C001BE,
  };

  void SetUp() override {
    GameLevelTest::SetUp();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&KeepPicture());
    // Frames run at once, as an active windowed program's do.
    g_R0SystemConfig.flags = 0;
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    PR_Input_SetApplicationActive(0);
    PR_Input_SetEnumerateOnRequest(0);
    R0SystemResetMinFrameTime();
    // Level 23 is built here: the front end's own set-up stays out of it.
    std::copy(LevelRegistry, LevelRegistry + LevelRegistryCount, s_registry);
    for (RsLevelRecord& record : s_registry)
      if (record.levelId == FRONT_END_LEVEL) record.procedure = [](RsLevelInitInfo*) {};
    ASSERT_GE(RsResourceManager::Init(s_registry, LevelRegistryCount, 0), 0);
    stores.Make();
    GameTallyReset();
    SignInScreenReset();
    ProgressScreensReset();
    Dialogs().clear();
    s_beeps = 0;
    ScreenSetDialogHook([](ScreenDialog kind, const char* text) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      Dialogs().push_back({kind, text});
      return 0;
    });
    R0SystemSetBeepHook([] { ++s_beeps; });
    s_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return s_now; });
    EvEventManager::UpdateClock(0);
  }
  void TearDown() override {
    ScreenSetDialogHook(nullptr);
    R0SystemSetBeepHook(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    SignInScreenReset();
    ProgressScreensReset();
    GameTallyReset();  // the link goes before its stores
    stores.Remove();
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    R0SystemConfigReset();
    g_R0SystemState = {};
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }

  // The archives, the global level (which starts the learning-library
  // link) and level 23 with its camera.
  void StartFrontEnd() {
    WriteFrontEnd();
    // Kept open for its on-demand tables.
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), RS_ARCHIVE_KEPT_OPEN);
    ASSERT_EQ(RsResourceManager::LoadLevel(FRONT_END_LEVEL, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(FRONT_END_LEVEL), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    EvEventManager::ClearReinitializeRequest();
    ASSERT_NE(GameTALLY(), nullptr);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    m_camera = dynamic_cast<ObCamera*>(RsResourceManager::CreateObject(0x40500002));
    ASSERT_NE(m_camera, nullptr);
    EvEventManager::ActivateObject(m_camera);
    const float background[4] = {0.25f, 0.3f, 0.2f, 1.0f};  // the front end's
    GrGraphicsManagerSetBackgroundColor(background);
  }

  // Users made in the store in this order, with their records, or only
  // their rows of the user table (quicker, for long lists).
  static void MakeUsers(const std::vector<std::string>& names, bool rowsOnly = false) {
    TALLY* tally = GameTALLY();
    for (const std::string& name : names) {
      if (rowsOnly) ASSERT_GE(tally->GetUserDatabase()->AddUser(GameStr(name)), 0) << name;
      else ASSERT_TRUE(tally->SetCurrentUser(GameStr(name), 1, false, 0)) << name;
    }
    ASSERT_TRUE(tally->SetCurrentUser(GameStr("TALLYDEFAULT"), 1, false, 0));
  }

  template <class Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }
  static void ShowSignIn() { InLevel([] { ShowSignInScreen(); }); }

  static UiInterface* Screen() { return SignInInterface(); }
  static UiEditControl* NameBoxItem() {
    return Screen() ? dynamic_cast<UiEditControl*>(Screen()->GetItem(int32_t(NAME_BOX))) : nullptr;
  }
  static std::string TextOf(UiText* text) {
    if (!text) return "(none)";
    UtString value;
    text->GetText(&value);
    return SqTextOf(value);
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < SIGN_IN_ROWS; ++i) rows.push_back(TextOf(ScreenText(Screen(), FIRST_ROW + i)));
    return rows;
  }
  static std::string NameBoxText() {
    UtString text;
    if (!NameBoxItem() || NameBoxItem()->GetText(&text) != 0) return "(none)";
    return SqTextOf(text);
  }
  // Keys typed into the name box's own window, delivered as the system would.
  static void Type(const std::string& keys) {
    HWND window = NameBoxItem() && NameBoxItem()->GetEditBox() ? NameBoxItem()->GetEditBox()->window : nullptr;
    ASSERT_NE(window, nullptr);
    for (char key : keys) {
      PostMessageA(window, WM_CHAR, WPARAM(uint8_t(key)), 1);
      Pump();
    }
  }
  static void ClearNameBox() {
    HWND window = NameBoxItem()->GetEditBox()->window;
    SetWindowTextA(window, "");
    Pump();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  // A press and a release over the item, as the interface reports them to
  // the callback.
  static void Click(UiEventCallback callback, UiItem* item) {
    ASSERT_NE(item, nullptr);
    for (int32_t value : {1, 2}) {
      UiEvent event = {UI_SOURCE_CURSOR, UI_EVENT_CURSOR, item->GetInterface(), item, 0, 0, value};
      InLevel([&] { return callback(&event); });
    }
  }
  // The item of the interface whose world object is of that type.
  static UiItem* Button(UiInterface* ui, uint32_t type) {
    for (int i = 0; ui && i < ui->SizeOf(); ++i) {
      UiItem* item = ui->GetItemAt(i);
      if (item && item->GetObject() && item->GetObject()->GetType() == type) return item;
    }
    return nullptr;
  }
  static void ClickButton(uint32_t type) { Click(SignInCallBack, Button(Screen(), type)); }
  static void ClickRow(uint32_t row) { Click(SignInCallBack, ScreenText(Screen(), FIRST_ROW + row)); }

  // A few engine frames drawn on the device, the clock 40 ms a frame.
  static void Frames(int count) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    for (int i = 0; i < count; ++i) {
      s_now += 40;
      R0EngineFrame(0);
    }
  }

  static std::vector<SqDialog>& Dialogs() {
    static std::vector<SqDialog> dialogs;
    return dialogs;
  }
  static inline int s_beeps = 0;
  static inline uint32_t s_now = 0;

  GameTallyStores stores;
  ObCamera* m_camera = nullptr;
  std::unique_ptr<SqTestDevice> m_device;

private:
  static const R0GrPresentFunctions& KeepPicture() {
    static const R0GrPresentFunctions keep = {[](IDirect3DDevice9*, const RECT*, const RECT*) { return HRESULT(D3D_OK); },
                                              [](IDirect3DDevice9*) { return HRESULT(D3D_OK); }, [](DWORD) {},
                                              nullptr};
    return keep;
  }

  static ArcUiItem TextItem(uint32_t type, int32_t x, int32_t y, const std::string& text, int32_t width = 200) {
    ArcUiItem item;
    item.kind = 1, item.type = int32_t(type), item.x = x, item.y = y, item.text = text;
    item.rect = {0, 23, 0, width - 1};
    item.fontId = 0x82300000, item.fontWidth = 9, item.fontHeight = 20;
    item.textColour = {0, 0, 0, 1}, item.backgroundColour = {0.85f, 0.85f, 0.6f, 1};
    item.textFlags = 0x20;  // drawn on its background
    return item;
  }
  // A button: a plain item showing a world object of the button's type,
  // with a caption drawn beside it.
  static ArcUiItem ButtonItem(uint32_t itemType, uint32_t objectType) {
    ArcUiItem item;
    item.kind = 0, item.type = int32_t(itemType);
    item.object = {objectType, 0x900 + (objectType & 0xFF), RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION};
    return item;
  }
  static ArcData Ui(std::vector<ArcUiItem> items, uint32_t width = 640, uint32_t height = 480) {
    ArcUi ui;
    ui.width = width, ui.height = height;
    ui.items = std::move(items);
    return ArcInterface(ui);
  }
  static ArcData SignInUi() {
    std::vector<ArcUiItem> items = {TextItem(0x82100001, 40, 40, "Type your name or pick it:", 300)};
    for (uint32_t i = 0; i < SIGN_IN_ROWS; ++i) items.push_back(TextItem(FIRST_ROW + i, 60, 140 + 30 * int32_t(i), " "));
    ArcUiItem box = TextItem(NAME_BOX, 60, 90, "");
    box.kind = 2, box.backgroundColour = {1, 1, 1, 1};
    items.push_back(box);
    const std::pair<uint32_t, uint32_t> buttons[] = {{0x82000000, NEXT_PAGE}, {0x82000001, PREVIOUS_PAGE},
                                                     {0x82000002, SIGN_IN},   {0x82000003, DELETE_USER},
                                                     {0x82000004, REPORT}};
    for (const auto& [itemType, objectType] : buttons) items.push_back(ButtonItem(itemType, objectType));
    return Ui(items);
  }
  static ArcData ReportUi() {
    std::vector<ArcUiItem> items = {TextItem(0x8210000E, 400, 20, "")};
    for (uint32_t tab : {0x82000002u, 0x82000003u, 0x82000005u, 0x82000006u, 0x82000007u, 0x82000008u})
      items.push_back(ButtonItem(tab, 0x20C001B0 + (tab & 0xF)));
    items.push_back(ButtonItem(0x82000010, PRINT));
    items.push_back(ButtonItem(0x82000011, BACK));
    return Ui(items);
  }
  static ArcData DialogUi() {
    return Ui({TextItem(0x82100003, 100, 200, ""), TextItem(0x82100004, 100, 260, "No"),
               TextItem(0x82100005, 300, 260, "Yes"), ButtonItem(0x82000000, NO_BUTTON),
               ButtonItem(0x82000001, YES_BUTTON)});
  }
  static ArcData ExitUi() {
    return Ui({ButtonItem(0x82000002, EXIT), ButtonItem(0x82000000, NO_BUTTON), ButtonItem(0x82000001, YES_BUTTON)});
  }
  static ArcData MapUi() {
    std::vector<ArcUiItem> items;
    const std::pair<uint32_t, int32_t> texts[] = {{0x2100002, 10}, {0x2100004, 40}, {0x2100005, 70}, {0x2100006, 100},
                                                  {0x2100007, 130}, {0x2100008, 160}, {0x2100009, 190}, {0x210000A, 220},
                                                  {0x210000C, 250}, {0x210000D, 280}};
    for (const auto& [type, y] : texts) items.push_back(TextItem(type, 40, y + 60, "-", 300));
    items.push_back(ButtonItem(0x82000009, CONTINUE));
    return Ui(items);
  }

  // The print texture as the archive stores it: a 512 x 512 texture's record in a blob.
  static ArcData PrintTexture() {
    UtString name("SqReportPage", R0_STRING_ANSI);
    R0TextureHandle page = R0TextureCreate(name.GetRecord(), 512, 512, 8, 0);
    std::vector<uint8_t> bytes(sizeof(RsBlobHeader) + R0TextureGetRecordSize(page));
    const uint32_t size = R0TextureWriteRecord(page, bytes.data() + sizeof(RsBlobHeader), uint32_t(bytes.size()));
    R0TextureRelease(page);
    const RsBlobHeader header = {6, 0, 0, 0, size};
    memcpy(bytes.data(), &header, sizeof header);
    return ArcData().Raw(bytes);
  }

  void WriteFrontEnd() {
    std::vector<std::optional<ArcData>> levels(FRONT_END_LEVEL + 1);
    levels[0] = ArcLevelEntry(RS_LEVEL_GLOBAL);
    levels[FRONT_END_LEVEL] = ArcLevelEntry(0, {"FE.bfr"});
    std::vector<std::optional<ArcData>> interfaces(8);
    interfaces[2] = ReportUi(), interfaces[3] = Ui({}), interfaces[4] = DialogUi(), interfaces[6] = SignInUi(),
    interfaces[7] = ExitUi();
    ArcChunk uiTable = ArcMakeTable("IfFm", false, RS_POOL_GLOBAL, 0, interfaces);
    // Buttons and markers are made on demand from records named by their type.
    std::vector<std::optional<ArcData>> records(0x1CB);
    for (uint32_t type = 0x1B0; type <= 0x1CA; ++type) records[type] = ArcObjectRecord(OB_POSITION, 0x20C00000 | type);
    for (uint32_t type = 0x40; type <= 0x47; ++type) records[type] = ArcObjectRecord(OB_DRAW, 0x20300000 | type);
    ArcChunk objectTable = ArcMakeTable("ObFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, records);
    uiTable.version = objectTable.version = ArcVersion(2, 0);
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable(levels), uiTable, objectTable,
                            ArcMakeTable("FtFm", false, RS_POOL_GLOBAL, 0, {ArcFontEntry("Arial")}),
                            ArcMakeTable("TrFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {PrintTexture()})})));
    // Level 23: the planets where the map places its markers, and the map.
    ArcChunk scene = ArcSceneLevel({ArcBoxObject(0x5401, 1, 1, 1, {200, 120, 60, 255})},
                                   {ArcSceneDrawn(0, 0x01000004, {-3, 0, 8}), ArcSceneDrawn(0, 0x01000005, {0, 0, 8}),
                                    ArcSceneDrawn(0, 0x01000003, {3, 0, 8}), ArcSceneLight(30)});
    ArcChunk map = ArcMakeTable("IfFm", false, RS_POOL_LEVEL, 0, {MapUi()});
    map.version = ArcVersion(2, 0);
    Write("FE.bfr", Build(ArcMakeCat({scene, map})));
  }

  static inline RsLevelRecord s_registry[26];
};
