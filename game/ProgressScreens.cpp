// The mission map (planets, quadrant markers, the coming mission's texts
// and Continue) and the progress report (tabs by track family and level,
// the skill table, print and back).
#include "ProgressScreens.h"

#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "ObDraw.h"
#include "ProgressReport.h"
#include "RsResourceManager.h"
#include "SavedValues.h"
#include "ScreenClicks.h"
#include "SignInScreen.h"
#include "TallyFacade.h"
#include "UiInterface.h"
#include "UiText.h"
#include "ZorbitTALLY.h"

#include <new>

// Runs the mission map and the progress report. The map asks MissionMapFill for the coming planet
// and quadrant, aims the camera, places the markers and waits for Continue, which removes the map
// and hands over to AdvanceToRow. The report builds its interfaces and text items, then turns the
// selected tabs into a track number and has the table filled for it again on each tab click.
// s_report keeps its interfaces and tab states between events. Both callbacks ignore events while
// a dialog is open.
uint32_t MissionMapMarkers[MAP_PLANETS][MAP_MARKERS] = {};
// Family times 4 plus level, 0 to 7; printing reads it so that the title fits the table shown.
int32_t ReportShownTrack = 0;

namespace {

constexpr int32_t MISSION_MAP = 1, PROGRESS_REPORT = 2;
enum : uint32_t { CONTINUE_BUTTON = 0x20C001C9, PRINT_BUTTON = 0x20C001BE, BACK_BUTTON = 0x20C001C8 };

// This table and the next two are indexed by the planet number from MissionMapFill: 0 Pluto, 1
// Saturn, 2 Earth.
const uint32_t PLANET_IDS[MAP_PLANETS] = {0x01000004, 0x01000005, 0x01000003};
const float PLANET_SCALES[MAP_PLANETS] = {0.97f, 0.97f, 0.37f};
const float PLANET_STOPS[MAP_PLANETS] = {0.015f, 0.575f, 0.925f};
const uint32_t MARKER_TYPES[MAP_MARKERS] = {0x20300044, 0x20300040, 0x20300045, 0x20300041,
                                            0x20300046, 0x20300042, 0x20300047, 0x20300043};

// The report's interfaces and tabs (level lifetime): family tabs 0 and 1,
// level tabs 2 to 5.
constexpr uint32_t TAB_COUNT = 6;
const uint32_t TAB_IDS[TAB_COUNT] = {0x82000002, 0x82000003, 0x82000005, 0x82000006, 0x82000007, 0x82000008};
struct ReportScreen {
  UiInterface* screen;
  UiInterface* hidden;
  UiInterface* table;
  UiInterface* print;
  UiItem* tabs[TAB_COUNT];
  bool selected[TAB_COUNT];
};
ReportScreen s_report = {};

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Makes all eight markers of each planet at the planet's own position and lets MapMarkerShown
// decide which are visible. level is the track within its family, so track 6 gives level 2. If a
// planet is not found, its markers go to the origin.
void PlaceMarkers(int32_t currentPlanet, int32_t quadrant, bool complete) {
  const int32_t track = g_GameGlobals.TrackIndex;
  const int32_t level = track > 3 ? track - 4 : track;
  for (uint32_t p = 0; p < MAP_PLANETS; ++p) {
    ObPosition* planet = dynamic_cast<ObPosition*>(RsResourceManager::GetObject(PLANET_IDS[p]));
    MpVector3D at = {0, 0, 0};
    if (planet) {
      planet->SetScaleUniform(PLANET_SCALES[p]);
      planet->GetPosition(&at, 2);
    }
    for (uint32_t m = 0; m < MAP_MARKERS; ++m) {
      const uint32_t id = CreateAndActivate(MARKER_TYPES[m]);
      MissionMapMarkers[p][m] = id;
      ObDraw* marker = id ? GetDrawObject(id) : nullptr;
      if (!marker) continue;
      marker->SetPosition(&at, 2);
      marker->SetFaceCamera(true);
      marker->SetVisibility(MapMarkerShown(m, int32_t(p), currentPlanet, quadrant, complete, level));
    }
  }
}

bool IsArmedRelease(const UiEvent* event) { return ClickActs(event); }

int32_t TabIndex(const UiItem* item) {
  for (uint32_t t = 0; t < TAB_COUNT; ++t)
    if (item && item == s_report.tabs[t]) return int32_t(t);
  return -1;
}

// The result counts from first; with no tab selected it is 0, the first of the group.
int32_t SelectedIn(uint32_t first, uint32_t last) {
  for (uint32_t t = first; t <= last; ++t)
    if (s_report.selected[t]) return int32_t(t - first);
  return 0;
}

void ShowReportTrack() {
  // Family tab 1 with level tab 4 gives 1 * 4 + 2 = 6.
  ReportShownTrack = SelectedIn(0, 1) * 4 + SelectedIn(2, 5);
  ProgressTableFill(ReportShownTrack);
}

// Only the clicked tab's own group changes, so a new family keeps the chosen level. The selection
// must be stored before ShowReportTrack, which works out the track from it.
void TabReleased(int32_t tab) {
  ScreenSound(SOUND_PICK);
  const uint32_t first = tab < 2 ? 0 : 2, last = tab < 2 ? 1 : 5;
  for (uint32_t t = first; t <= last; ++t) {
    if (tab < 2 && int32_t(t) == tab) continue;  // a family tab deselects only the other one
    if (!s_report.selected[t]) continue;
    s_report.selected[t] = false;
    ButtonShowNormal(s_report.tabs[t]);
  }
  s_report.selected[tab] = true;
  ShowReportTrack();
}

// The button belongs to the report's screen, so its look is reset before that interface is
// removed. ButtonCursor is cleared as well, as it could otherwise go on pointing at something of
// the report.
void BackToSignIn(UiItem* button) {
  ScreenSound(SOUND_CHOOSE);
  ButtonShowNormal(button);
  if (TALLY* tally = GameTALLY()) tally->SetCurrentUser(Text(""), 1, false, 0);
  for (UiInterface* ui : {s_report.screen, s_report.table, s_report.hidden, s_report.print})
    if (ui) GrGraphicsManagerRemoveInterface(ui);
  s_report = {};
  ButtonCursor.hover = nullptr;
  ButtonCursor.pressed = nullptr;
  ShowSignInScreen();
}

R0GrFont* ReportFont(uint32_t width, uint32_t height, uint32_t style) {
  void* resource = RsResourceManager::GetFont(0x82300000);
  return resource ? RsResourceManager::CreateFont(resource, width, height, style) : nullptr;
}

// A text of the report in its interface, with the drawn object its items carry.
UiText* ReportText(UiInterface* ui, R0GrFont* font, int32_t top, int32_t bottom, int32_t left, int32_t width,
                   const char* text, float r, float g, float b) {
  // Null when memory runs out, so users of the stored items must test them. With a null ui the
  // item is still made but belongs to no interface.
  UiText* item = new (std::nothrow) UiText(0, 0);
  if (!item) return nullptr;
  item->SetText(Text(text));
  item->SetRect(top, bottom, left, left + width);
  item->SetTextColor(r, g, b);
  if (font) item->SetFontStyle(font);
  if (ObPosition* object = dynamic_cast<ObPosition*>(RsResourceManager::CreateObject(0x80200000))) item->SetObject(object);
  if (ui) ui->Add(item);
  return item;
}

// The items' rectangles are given in this native resolution: 800 by 600 for the table, 512 by 512
// for the print page.
UiInterface* CodeInterface(uint32_t width, uint32_t height, bool visible) {
  UiInterface* ui = new (std::nothrow) UiInterface(100);
  if (!ui) return nullptr;
  ui->SetNativeResolution(width, height);
  ui->SetCursorInteractive(false);
  ui->SetVisibility(visible);
  return ui;
}

// Needs s_report.table and s_report.print to exist already. The print headings are not stored,
// because their text stays the same for every track.
void MakeReportItems(R0GrFont* headingFont, R0GrFont* cellFont, R0GrFont* printHeadingFont, R0GrFont* printCellFont) {
  ProgressScreenItems& items = ProgressItems;
  items.print = s_report.print;
  items.screenTitle = ReportText(s_report.table, cellFont, 64, 104, 60, 440, "", 1, 0, 0);
  items.printTitle = ReportText(s_report.print, printHeadingFont, 64, 104, 60, 440, "", 0, 0, 0);
  for (UiText* title : {items.screenTitle, items.printTitle})
    if (title) title->SetVisibility(false);
  const char* const headings[REPORT_COLUMNS] = {"Skill", "Attempts", "Mastery", "Last Completion Date:"};
  const int32_t screenHeadingLeft[] = {60, 270, 395, 520}, printHeadingLeft[] = {30, 170, 250, 320};
  for (uint32_t c = 0; c < REPORT_COLUMNS; ++c) {
    items.screenHeadings[c] = ReportText(s_report.table, headingFont, 124, 154, screenHeadingLeft[c], 100, headings[c], 0, 1, 0);
    ReportText(s_report.print, printHeadingFont, 124, 154, printHeadingLeft[c], 80, headings[c], 0, 0, 0);
  }
  const int32_t screenLeft[] = {60, 310, 430, 570}, screenWidth[] = {250, 100, 100, 100};
  const int32_t printLeft[] = {30, 195, 275, 350}, printWidth[] = {170, 80, 80, 80};
  for (uint32_t r = 0; r < REPORT_ROWS; ++r) {
    const int32_t top = 164 + 25 * int32_t(r);
    for (uint32_t c = 0; c < REPORT_COLUMNS; ++c) {
      const uint32_t at = r * REPORT_COLUMNS + c;
      items.screenCells[at] = ReportText(s_report.table, cellFont, top, top + 30, screenLeft[c], screenWidth[c], " ", 1, 1, 0);
      items.printCells[at] = ReportText(s_report.print, printCellFont, top, top + 30, printLeft[c], printWidth[c], " ", 0, 0, 0);
    }
  }
}

// The saved track picks the tabs; a track that is not one of the eight
// opens the first.
int32_t SavedTrack() {
  UtVariant value(0l);
  TALLY* tally = GameTALLY();
  if (!tally || !tally->GetProductValue(Text("GameSave"), Text("contentIndex"), &value, -1, false)) return 0;
  const long track = SavedLong(value);
  return track >= 0 && track < long(GAME_TRACK_COUNT) ? int32_t(track) : 0;
}

}  // namespace

// Even markers always show. Markers 3, 5 and 7 need track level 1, 2 and 3 at least, and a
// quadrant or planet already passed. With current planet 1, quadrant 3 and level 1, marker 3 shows
// on planet 0 (1 > 0) and planet 1 (3 > 2) but not on planet 2. Marker 7 has no quadrant test: it
// waits for a later planet or the end of the track.
bool MapMarkerShown(uint32_t marker, int32_t planet, int32_t currentPlanet, int32_t quadrant, bool complete,
                    int32_t trackLevel) {
  switch (marker) {
  case 1: return complete || currentPlanet > 0 || quadrant > 1;
  case 3: return (complete || currentPlanet > planet || quadrant > 2) && trackLevel > 0;
  case 5: return (complete || currentPlanet > planet || quadrant > 3) && trackLevel > 1;
  case 7: return (currentPlanet > planet || complete) && trackLevel > 2;
  default: return marker < MAP_MARKERS;
  }
}

UiInterface* ProgressReportInterface() { return s_report.screen; }

// Forgets the pointers and ids without removing or deleting what they refer to.
void ProgressScreensReset() {
  FrontEndCamera.mapTarget = 0.02f;
  for (auto& planet : MissionMapMarkers)
    for (uint32_t& id : planet) id = 0;
  ReportShownTrack = 0;
  s_report = {};
  ProgressReportReset();
}

void ShowMissionMap() {
  FrontEndScreen = MISSION_MAP;
  UiInterface* map = RsResourceManager::CreateInterface(0x01F00000, 0);
  // Set before MissionMapFill, whose texts go through this pointer.
  ProgressItems.map = map;
  if (!map) return;
  map->SetCursorInteractive(true);
  GrGraphicsManagerAddInterface(0, map);
  map->SetEventCallback(MissionMapCallBack);
  map->SetVisibility(true);
  ShowExitButton();
  // These starting values matter: MissionMapFill leaves planet alone for an unknown name and
  // quadrant alone for a finished track.
  int32_t planet = 0, quadrant = 0;
  bool complete = false;
  MissionMapFill(&planet, &quadrant, &complete);
  DialogState.open = false;
  if (planet >= 0 && planet < int32_t(MAP_PLANETS)) FrontEndCamera.mapTarget = PLANET_STOPS[planet];  // the camera glides to the coming planet
  PlaceMarkers(planet, quadrant, complete);
}

int MissionMapCallBack(UiEvent* event) {
  if (DialogState.open || event->source != UI_SOURCE_CURSOR) return 0;
  ObPosition* object = event->item ? event->item->GetObject() : nullptr;
  ButtonCursorFeedback(object, event);
  ClickArm(event);
  // Worked out before a release clears ButtonCursor.pressed; that clearing happens whether or not
  // the release acts.
  const bool acts = IsArmedRelease(event);
  if (ClickIsRelease(event)) ButtonCursor.pressed = nullptr;
  if (!acts || !object || object->GetType() != CONTINUE_BUTTON) return 0;
  if (ProgressItems.map) GrGraphicsManagerRemoveInterface(ProgressItems.map);
  ProgressItems.map = nullptr;
  DialogState = {false, true, nullptr};
  AdvanceToRow(false, 0);
  return 0;
}

// The order matters: first the interfaces, then the tabs looked up in the screen, then the text
// items, and only then the table's fill, which writes into those items.
void ShowProgressReport() {
  R0GrFont* headingFont = ReportFont(10, 28, 0);
  R0GrFont* cellFont = ReportFont(12, 24, 1);
  R0GrFont* printHeadingFont = ReportFont(6, 20, 1);
  R0GrFont* printCellFont = ReportFont(6, 16, 1);
  FrontEndScreen = PROGRESS_REPORT;
  s_report = {};
  s_report.screen = RsResourceManager::CreateInterface(0x81F00002, 0);
  if (s_report.screen) {
    GrGraphicsManagerAddInterface(0, s_report.screen);
    s_report.screen->SetVisibility(true);
    s_report.screen->SetEventCallback(ProgressReportCallBack);
  }
  s_report.hidden = RsResourceManager::CreateInterface(0x81F00003, 0);
  if (s_report.hidden) {
    GrGraphicsManagerAddInterface(0, s_report.hidden);
    s_report.hidden->SetVisibility(false);
  }
  s_report.table = CodeInterface(800, 600, true);
  if (s_report.table) s_report.table->SetEventCallback(ProgressReportCallBack);
  s_report.print = CodeInterface(512, 512, false);

  for (uint32_t t = 0; t < TAB_COUNT; ++t)
    s_report.tabs[t] = s_report.screen ? s_report.screen->GetItem(int32_t(TAB_IDS[t])) : nullptr;
  ShowItemText(s_report.screen, 0x8210000E, g_GameGlobals.PlayerName);
  MakeReportItems(headingFont, cellFont, printHeadingFont, printCellFont);

  const int32_t track = SavedTrack();
  const uint32_t family = track > 3 ? 1 : 0, level = uint32_t(track > 3 ? track - 4 : track);
  // Track 6 selects family tab 1 and level tab 2 + 2 = 4.
  for (uint32_t tab : {family, 2 + level}) {
    s_report.selected[tab] = true;
    ButtonShowPressed(s_report.tabs[tab]);
  }
  ReportShownTrack = track;
  ProgressTableFill(track);
  for (UiInterface* ui : {s_report.table, s_report.print})
    if (ui) GrGraphicsManagerAddInterface(0, ui);
  // Stays hidden until PrintProgressReport shows it for the printing.
  if (s_report.print) s_report.print->SetVisibility(false);
  ShowExitButton();
}

int ProgressReportCallBack(UiEvent* event) {
  if (DialogState.open || event->source != UI_SOURCE_CURSOR) return 0;
  ObPosition* object = event->item ? event->item->GetObject() : nullptr;
  const int32_t tab = TabIndex(event->item);
  // A tab already selected gets no cursor feedback, so it keeps its pressed look.
  if (tab < 0 || !s_report.selected[tab]) ButtonCursorFeedback(object, event);
  ClickArm(event);
  const bool acts = IsArmedRelease(event);
  if (ClickIsRelease(event)) ButtonCursor.pressed = nullptr;
  if (!acts) return 0;
  if (tab >= 0) return TabReleased(tab), 0;
  const uint32_t type = object ? object->GetType() : 0;
  if (type == PRINT_BUTTON) {
    ScreenSound(SOUND_PRINT);
    PrintProgressReport(s_report.print, ReportShownTrack);
  } else if (type == BACK_BUTTON) {
    // This clears s_report, so nothing after it may rely on the report's interfaces or tabs.
    BackToSignIn(event->item);
  }
  return 0;
}
