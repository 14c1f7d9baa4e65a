// The game's flow: the level sequence walk, the flow object's steps with
// the developer keys and level jump, the movie callback and the front
// end's level procedure.
#include "GameFlow.h"

#include "CameraModule.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "LoadProgress.h"
#include "ObCreate.h"
#include "R0Cp1252.h"
#include "R0InputDevice.h"
#include "R0MovieSlot.h"
#include "R0System.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "StandardObjects.h"
#include "TallyFacade.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

#include <windows.h>

int32_t PacketID = 0;
int32_t FrontEndScreen = 0;
bool DeveloperJump = false;
bool MovieDone = false;
R0MovieSlot* MovieWindow = nullptr;
float GreyLevel = 0.0f;
bool MuteSwitch = false;
int32_t EquationCount = 0;
// Holds until a sequence row supplies column 10; GameFlowReset repeats this value and the other
// starting values here.
int32_t StartState = 4;
int32_t ExtraNumberCount = 0;

// The steps run in this order and the list needs its null end. QuitCheckStep normally answers with
// STEP_RESTART or STEP_END, so EndStep is reached only through its joypad branch.
const ObStepFunction FlowStepList[4] = {FlowStep, QuitCheckStep, EndStep, nullptr};

void GameFlowReset() {
  PacketID = 0;
  FrontEndScreen = 0;
  DeveloperJump = false;
  MovieDone = false;
  // The window is forgotten here, not closed; closing is the work of CloseMovieWindow.
  MovieWindow = nullptr;
  GreyLevel = 0.0f;
  MuteSwitch = false;
  EquationCount = 0;
  StartState = 4;
  ExtraNumberCount = 0;
}

namespace {

enum : int { STEP_NEXT_NOW = 1101, STEP_RESTART = 1102, STEP_END = 1199 };

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

bool Equals(UtString& a, const char* b, uint32_t flags) {
  UtString other = Text(b);
  return R0StringCompare(a.GetRecord(), other.GetRecord(), flags) == 0;
}

void LoadLevel(uint16_t level) { RsResourceManager::LoadLevel(level, nullptr); }

UtTable* TrackTable(int32_t track) {
  // The sign is tested before the cast, which would turn -1 into a huge number. Callers treat the
  // null result as a track without rows.
  if (track < 0 || uint32_t(track) >= GAME_TRACK_COUNT) return nullptr;
  return g_GameGlobals.LevelSequenceTable[track];
}

void ReadLongCell(UtTable* table, uint32_t row, uint32_t column, int32_t* out) {
  // GetS32Cell writes a long while the globals are int32_t, so the value goes through a local.
  // When the read fails, the global keeps its earlier value.
  long value = 0;
  if (table->GetS32Cell(row, column, value) == 0) *out = int32_t(value);
}

// The row's mission: its names and packet, the loading picture, and the
// level its world name resolves to.
void StartMission(UtString& levelName, UtString& missionName, long subModePlusOne, long packet) {
  DeveloperJump = false;
  g_GameGlobals.MissionName = missionName;
  FlowItemName = missionName;
  PacketID = int32_t(packet);
  // The table counts sub-modes from 1 and the game from 0: a cell of 3 gives SubMode 2.
  g_GameGlobals.SubMode = int32_t(subModePlusOne - 1);
  LoadProgressPicture();
  char name[256];
  R0StringExport1252(name, sizeof name, levelName.GetRecord());
  // A name the names data lacks loads nothing: the running level goes on.
  int32_t level = RsResourceManager::GetIDFromName(name);
  // The id is tested while still signed, because the cast would turn a negative result into a
  // valid-looking level number. The mission's name, packet and sub-mode have changed by this point
  // either way.
  if (level >= 0) LoadLevel(uint16_t(level));
}

void SaveTrackPosition(uint32_t row) {
  TALLY* tally = GameTALLY();
  // Without a tally the position is not saved, and the walk carries on.
  if (!tally) return;
  tally->SetProductValue(Text("GameSave"), Text("contentIndex"), UtVariant((unsigned long)g_GameGlobals.TrackIndex),
                         -1, false);
  tally->SetProductValue(Text("GameSave"), Text("levelIndex"), UtVariant((unsigned long)row), -1, false);
}

bool Pressed(uint32_t key) { return R0KeyboardKeyPressed(key) != 0; }
bool Held(uint32_t key) { return R0KeyboardKeyDown(key) != 0; }

void CloseMovieWindow() {
  if (!MovieWindow) return;
  R0MovieClose(MovieWindow);
  MovieWindow = nullptr;
}

void SetGrey(float step) {
  // The limit is tested before the step, so the level can pass an end by a part of one step, for
  // example from 0.9995 to 1.0005. At 0.001 per call the whole range takes about 1,000 calls.
  if ((step > 0 && GreyLevel < 1.0f) || (step < 0 && GreyLevel > 0.0f)) GreyLevel += step;
  const float colour[4] = {GreyLevel, GreyLevel, GreyLevel, 1.0f};
  GrGraphicsManagerSetBackgroundColor(colour);
}

// RowIndex is not changed by a jump, so a later plain AdvanceToRow continues from the row reached
// before it.
void JumpTo(const char* itemName, uint16_t level) {
  DeveloperJump = true;
  CloseRound();
  FlowItemName.Assign(itemName, R0_STRING_ANSI);
  LoadLevel(level);
}

void DeveloperKeys() {
  if (Pressed('Q')) {
    MuteSwitch = !MuteSwitch;
    SnSoundManager::SetMute(0xFFFF, MuteSwitch);
  }
  if (Held('L')) SetGrey(0.001f);
  if (Held('K')) SetGrey(-0.001f);
  if (Pressed('F')) FrameRateDisplay = !FrameRateDisplay;
  if (Pressed('I')) g_GameGlobals.InfoDisplay = !g_GameGlobals.InfoDisplay;
  if (Pressed(VK_OEM_5)) R0SystemBeep();
  if (Pressed('V')) g_GameGlobals.CameraPositionDisplay = !g_GameGlobals.CameraPositionDisplay;
  // Zero means that no chord was pressed, so level 0 can't be the target of a jump.
  if (uint16_t level = DeveloperLevelJump()) {
    CloseRound();
    DeveloperJump = true;
    LoadLevel(level);
  }
  if (Pressed(VK_F9)) JumpTo("final boss battle", 10);
  if (Pressed(VK_F8)) JumpTo("Starwheel", 24);
  if (Pressed(VK_F7)) JumpTo("BlockhuntA", 1);
  if (R0KeyboardKeyReleased(VK_TAB) && Held(VK_LSHIFT)) {
    if (MovieWindow) R0MovieStop(MovieWindow);
    CloseMovieWindow();
    MovieDone = false;
    // Moves to the next row just as a finished movie does. The key has to be let go with the left
    // Shift still held.
    AdvanceToRow(false, 0);
  }
  if (Pressed(VK_NEXT)) {
    // FrontEndScreen is left alone, so the front end opens on the screen selected last; its set-up
    // then replaces this item name.
    FlowItemName.Assign("SignIn/FrontEnd", R0_STRING_ANSI);
    CloseRound();
    LoadLevel(FRONT_END_LEVEL);
  }
}

// One world of a developer jump chord; a sub-mode of -1 keeps the current.
struct JumpWorld {
  char digit;
  const char* name;
  int8_t subMode;
  uint16_t level;
};

struct JumpChord {
  uint32_t fkey;
  const JumpWorld* worlds;  // in the order the digits are tried
  uint32_t count;
};

// Several worlds share a level and differ in name and sub-mode: digits 1, 4 and 7 all load level
// 11, with sub-modes 0, 1 and 2.
constexpr JumpWorld F1_WORLDS[] = {
    {'1', "IceChaseA", 0, 11}, {'2', "IceChaseB", 0, 12}, {'3', "IceChaseC", 0, 13},
    {'4', "IceChaseD", 1, 11}, {'5', "IceChaseE", 1, 12}, {'6', "IceChaseF", 1, 13},
    {'7', "IceChaseG", 2, 11}, {'8', "IceChaseH", 2, 12}, {'9', "IceChaseI", 2, 13}};
constexpr JumpWorld F2_WORLDS[] = {
    {'1', "IceCreateA", 0, 14}, {'2', "IceCreateB", 0, 15}, {'3', "IceCreateC", 0, 16},
    {'4', "IceCreateD", 1, 14}, {'5', "IceCreateE", 1, 15}, {'6', "IceCreateF", 1, 16},
    {'7', "IceCreateG", 2, 14}, {'8', "IceCreateH", 2, 15}, {'9', "IceCreateI", 2, 16}};
// There is no entry for 9, so F3 with 9 does nothing.
constexpr JumpWorld F3_WORLDS[] = {
    {'1', "JungleChaseA", 0, 17}, {'4', "JungleChaseD", 1, 17}, {'7', "JungleChaseG", 2, 17},
    {'2', "JungleChaseB", 0, 18}, {'5', "JungleChaseE", 1, 18}, {'8', "JungleChaseH", 2, 18},
    {'3', "JungleChaseC", 0, 19}, {'6', "JungleChaseF", 1, 19}};
constexpr JumpWorld F4_WORLDS[] = {
    {'1', "JungleCreateA", 0, 20}, {'2', "JungleCreateB", 0, 21}, {'5', "JungleCreateE", 1, 21},
    {'8', "JungleCreateH", 2, 21}, {'3', "JungleCreateC", 0, 22}, {'4', "JungleCreateD", 1, 20},
    {'7', "JungleCreateG", 2, 20}, {'6', "JungleCreateF", 1, 22}, {'9', "JungleCreateI", 2, 22}};
// Here the sub-mode changes with every second digit: 1, 3 and 5 load level 5, while 2, 4 and 6
// load level 6.
constexpr JumpWorld F5_WORLDS[] = {
    {'1', "EarthChaseA", 0, 5}, {'3', "EarthChaseC", 1, 5}, {'5', "EarthChaseE", 2, 5},
    {'2', "EarthChaseB", 0, 6}, {'4', "EarthChaseD", 1, 6}, {'6', "EarthChaseF", 2, 6}};
constexpr JumpWorld F6_WORLDS[] = {
    {'1', "EarthCreateA", 0, 7}, {'4', "EarthCreateD", 1, 7}, {'7', "EarthCreateG", 2, 7},
    {'2', "EarthCreateB", 0, 8}, {'5', "EarthCreateE", 1, 8}, {'8', "EarthCreateH", 2, 8},
    {'3', "EarthCreateC", 0, 9}, {'6', "EarthCreateF", 1, 9}, {'9', "EarthCreateI", 2, 9}};
constexpr JumpWorld F11_WORLDS[] = {
    {'1', "EWBIceA", -1, 2}, {'2', "EWBWorldJungle", -1, 4}, {'3', "EWBWorldEarth", -1, 3}};

// The count is deduced from the array, so adding a world to a table needs no change elsewhere.
template <uint32_t N> constexpr JumpChord Chord(uint32_t fkey, const JumpWorld (&worlds)[N]) {
  return {fkey, worlds, N};
}

// If several function keys are held, the first in this order whose table has the pressed digit
// wins.
constexpr JumpChord JUMP_CHORDS[] = {Chord(VK_F1, F1_WORLDS), Chord(VK_F2, F2_WORLDS), Chord(VK_F3, F3_WORLDS),
                                     Chord(VK_F4, F4_WORLDS), Chord(VK_F5, F5_WORLDS), Chord(VK_F6, F6_WORLDS),
                                     Chord(VK_F11, F11_WORLDS)};

}  // namespace

void ReadSequenceRow(UtTable* table, uint32_t row, UtString* kind, UtString* levelName, UtString* missionName,
                     long* subModePlusOne, long* packet) {
  if (!table) return;
  table->GetStringCell(row, 0, *kind);
  table->GetStringCell(row, 2, *levelName);
  table->GetStringCell(row, 1, *missionName);
  table->GetS32Cell(row, 3, *subModePlusOne);
  table->GetS32Cell(row, 5, *packet);
  // These three go straight to globals, whatever the row's kind, while the other cells go to the
  // caller. A row that only plays a movie can therefore change them too.
  ReadLongCell(table, row, 10, &StartState);
  ReadLongCell(table, row, 9, &EquationCount);
  ReadLongCell(table, row, 11, &ExtraNumberCount);
}

void AdvanceToRow(bool useGivenRow, uint32_t row) {
  // With RowIndex 4 the plain call goes to row 5; the row argument counts only when useGivenRow is
  // true.
  if (!useGivenRow) row = uint32_t(g_GameGlobals.RowIndex + 1);
  g_GameGlobals.RowIndex = int32_t(row);
  UtTable* table = TrackTable(g_GameGlobals.TrackIndex);
  // A 12-row table ends when row 12 is asked for. A track without a table ends the same way, at
  // the sign-in screen.
  if (!table || row >= table->GetRowCount()) {
    // The last row's index stays saved: it marks the track finished.
    g_GameGlobals.RowIndex = 0;
    FrontEndScreen = FRONT_END_SIGN_IN;
    LoadLevel(FRONT_END_LEVEL);
    return;
  }
  UtString kind, levelName;
  UtString missionName(g_GameGlobals.MissionName);
  // The values start from the current mission, so whatever ReadSequenceRow leaves alone comes out
  // unchanged. The 1 added here is taken off in StartMission: SubMode 2 goes in as 3 and comes
  // back as 2.
  long subModePlusOne = g_GameGlobals.SubMode + 1, packet = PacketID;
  ReadSequenceRow(table, row, &kind, &levelName, &missionName, &subModePlusOne, &packet);
  // Saved for every kind of row and before its level loads, so the stored index is that of the row
  // now starting.
  SaveTrackPosition(row);
  CloseRound();
  if (Equals(kind, "Movie", 0)) {
    SnSoundManager::StopChannel(0xFFFF);
    FrontEndScreen = FRONT_END_MOVIE;
    LoadLevel(FRONT_END_LEVEL);
    MovieName = levelName;
  } else if (Equals(kind, "Progress", 0)) {
    FrontEndScreen = FRONT_END_MISSION_MAP;
    LoadLevel(FRONT_END_LEVEL);
  } else {
    // Any kind other than the two above is taken for a mission. Those two leave MissionName,
    // PacketID and SubMode as they were.
    StartMission(levelName, missionName, subModePlusOne, packet);
  }
}

int JumpToNamedRow(int32_t track, R0String* missionName) {
  UtTable* table = TrackTable(track);
  for (uint32_t row = 0; table && missionName && row < table->GetRowCount(); ++row) {
    UtString name;
    // The search does not stop at a match, so each row with this name is advanced to in turn.
    if (table->GetStringCell(row, 1, name) == 0 && R0StringCompare(name.GetRecord(), missionName, 1) == 0)
      AdvanceToRow(true, row);
  }
  // The string is taken over from the caller and freed on every path, even with no table or no
  // match; the caller must not use it afterwards.
  if (missionName) R0StringFree(missionName);
  return 1;
}

// Nothing is changed unless a chord matches. F2 with 5 names IceCreateE, sets sub-mode 1 and
// returns 15; F11 with 2 returns 4 and keeps the sub-mode.
uint16_t DeveloperLevelJump() {
  for (const JumpChord& chord : JUMP_CHORDS) {
    if (!Held(chord.fkey)) continue;
    for (uint32_t i = 0; i < chord.count; ++i) {
      const JumpWorld& world = chord.worlds[i];
      if (!Pressed(uint32_t(world.digit))) continue;
      FlowItemName.Assign(world.name, R0_STRING_ANSI);
      if (world.subMode >= 0) g_GameGlobals.SubMode = world.subMode;
      return world.level;
    }
  }
  return 0;
}

int FlowStep(ObBase*, uint32_t) {
  // An open console holds back everything below, including a finished movie, whose flag stays set
  // until the console closes.
  if (ConsoleIsOpen()) return STEP_NEXT_NOW;
  if (MovieDone) {
    // Cleared before anything else, so that one finished movie moves the flow on once.
    MovieDone = false;
    CloseMovieWindow();
    // The logo is not a row of the sequence, so its end leads to the sign-in screen without using
    // up a row. Both names must match.
    if (Equals(FlowItemName, "FrontEnd/BFLogo", 0) && Equals(MovieName, "BFLogo.wmv", 0)) {
      FlowItemName.Assign("FrontEnd/SignIn", R0_STRING_ANSI);
      FrontEndScreen = FRONT_END_SIGN_IN;
      LoadLevel(FRONT_END_LEVEL);
      return STEP_NEXT_NOW;
    }
    AdvanceToRow(false, 0);
  }
  // No key is handled while a movie window is open, so Escape can't raise the exit question over
  // it.
  if (MovieWindow || R0KeyboardGetState() != 2) return STEP_NEXT_NOW;
  if (Pressed(VK_ESCAPE) && !DialogState.open) ExitButtonPressed();
  if (DeveloperMode) DeveloperKeys();
  return STEP_NEXT_NOW;
}

int QuitCheckStep(ObBase*, uint32_t) {
  // This test comes first, so while it holds QuitRequested is not looked at and the list passes on
  // to EndStep.
  if (R0JoyPadGetPadState(0) == 2 && (R0JoyPadGetButtons(0) & 0x100)) return STEP_NEXT_NOW;
  return QuitRequested ? STEP_END : STEP_RESTART;
}

int MovieEventCallback(R0MovieSlot* slot, int code, int32_t, uint32_t) {
  if (code != 0 && code != 4) return 0;
  R0MovieStop(slot);
  // The callback only stops the slot and sets the flag. FlowStep closes the window and picks what
  // comes next, outside the movie's own call.
  MovieDone = true;
  return 0;
}

ObBase* CreateFlowObject() {
  ObBase* flow = ObCreateObjectType40100000();
  g_GameGlobals.FlowObject = flow;
  if (!flow) return nullptr;
  // The steps are attached before activation, so the object is never active without them.
  flow->SetCallbackList(FlowStepList);
  EvEventManager::ActivateObject(flow);
  return flow;
}

void FrontEndLevelProc(RsLevelInitInfo*) {
  if (DeveloperMode) {
    const std::pair<char, int32_t> screens[] = {{'1', 1}, {'2', 0}, {'3', 2}, {'4', 3}};
    for (const auto& [digit, screen] : screens)
      if (Held(uint32_t(digit))) FrontEndScreen = screen;
  }
  // The set-up reads FrontEndScreen, so the held digits have to be applied before it.
  FrontEndInit();
}
