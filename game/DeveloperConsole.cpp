// The developer console: its interface slid in and out by the back-quote
// key, the line typed into its edit field run as commands on the hero, the
// frame rate, world objects and the flow; and the interface mouse step.
#include "DeveloperConsole.h"

#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LightEditor.h"
#include "MissionSetup.h"
#include "ObBase.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UtString.h"

#include <strings.h>

// Runs a command line that slides down over one level's screen. ConsoleInit creates the interface
// and notes its level; after that ConsoleStep reads the developer keys and moves the slide, while
// ConsoleCallBack takes the edit field's events and hands an entered line to ConsoleExecute. They
// share g_Console, and later access to the interface goes through Console(), which gives null once
// the level has changed, so its callers check for null. InterfaceMouseStep uses none of this
// state.
ConsoleState g_Console;

namespace {

enum : uint32_t { KEY_LCONTROL = 162, KEY_RCONTROL = 163 };

const char* const HELP_LINES[] = {
    "Help Quick Keys:",
    "B/N=Size Zorbit       Z/X=Adjust Camera Z    O/P=Size Orb      A/S=Adjust Zorbit Speed ",
    "+/-=Adjust Cam Persp.   C=Toggle FreeCam Mode   NUMPADS=Move/Rotate Free Cam",
    "F1=load level 1       F2=load level 2         F3=load level 3 f4=load level 4",
    "JUMP #=Move Zorbit     D=Toggle Invinceable J/H=Adj JumpHeight F=cam float",
    "G=Toggle Grid      I=Info      V=Camera Info  ?=This menu",
};

// The interface of the caller's level only: a console made for another
// level has gone with that level's heap.
UiInterface* Console() {
  return g_Console.ui && g_Console.level == RsResourceManager::GetLevelID() ? g_Console.ui : nullptr;
}

UiEditControl* Field() {
  UiInterface* ui = Console();
  return ui ? dynamic_cast<UiEditControl*>(ui->GetItem(CONSOLE_EDIT_ITEM)) : nullptr;
}

UiText* Line(int32_t index) {
  UiInterface* ui = Console();
  return ui ? dynamic_cast<UiText*>(ui->GetItem(CONSOLE_TOP_LINE + index)) : nullptr;
}

void SetFieldState(int32_t state) {
  if (UiEditControl* field = Field()) field->SetState(state);
}

std::string Ansi(UtString& text) { return text.GetLength() ? std::string(text.GetCString()) : std::string(); }

bool CtrlHeld() { return R0KeyboardKeyDown(KEY_LCONTROL) || R0KeyboardKeyDown(KEY_RCONTROL); }

// The developer keys: the back-quote turns the slide round; Ctrl + L and
// Ctrl + O leave for the editors.
int DeveloperKeys() {
  // Outside developer mode the keys are ignored, but ConsoleStep still goes on to Slide, so a
  // movement already begun can finish.
  if (R0KeyboardGetState() != 2 || !DeveloperMode) return OB_STEP_NEXT_NOW;
  if (R0KeyboardKeyPressed(CONSOLE_KEY)) {
    // Pressing the key in mid-slide reverses it from where it stands, because only the state
    // changes and the offset stays.
    if (g_Console.state == CONSOLE_OPENING || g_Console.state == CONSOLE_OPEN) {
      g_Console.state = CONSOLE_CLOSING;
      SetFieldState(UI_EDIT_IDLE);
    } else {
      g_Console.state = CONSOLE_OPENING;
    }
  }
  if (CtrlHeld() && R0KeyboardKeyPressed('L')) {
    LightEditorStart();
    return OB_STEP_NEXT_FRAME;
  }
  if (CtrlHeld() && R0KeyboardKeyPressed('O')) {
    FogEditorStart();
    return OB_STEP_NEXT_FRAME;
  }
  return OB_STEP_NEXT_NOW;
}

// From -84 in steps of 14 the console is fully down after six calls. Both ends are clamped, so the
// offset cannot overshoot if the step no longer divides the distance.
void Slide() {
  UiInterface* ui = Console();
  if (!ui) return;
  int32_t x = 0, y = 0;
  ui->GetOffset(&x, &y);
  if (g_Console.state == CONSOLE_OPENING) {
    y += CONSOLE_SLIDE_STEP;
    if (y >= 0) {
      y = 0;
      g_Console.state = CONSOLE_OPEN;
      // Set only on arrival at the top offset, whereas closing clears it with its first step. The
      // keyboard is thus the console's only while it is fully down.
      g_Console.open = 1;
      SetFieldState(UI_EDIT_EDITING);
    }
  } else if (g_Console.state == CONSOLE_CLOSING) {
    y -= CONSOLE_SLIDE_STEP;
    g_Console.open = 0;
    if (y <= CONSOLE_CLOSED_Y) {
      y = CONSOLE_CLOSED_Y;
      g_Console.state = CONSOLE_CLOSED;
    }
  } else {
    return;
  }
  ui->SetOffset(x, y);
}

// A command runs when the typed word, ignoring case, begins its name.
bool Begins(const std::string& word, const char* name) {
  return word.size() <= strlen(name) && strncasecmp(word.c_str(), name, word.size()) == 0;
}

int32_t NextValue(std::string* line) {
  std::string word;
  ConsolePopWord(line, &word);
  return ConsoleParseValue(word);
}

void Jump(std::string* line) {
  // The two initialisers run left to right, each taking a word off the line. The position is given
  // in hundredths: 250 sets 2.5. A height of 0 leaves the height unchanged.
  int32_t p = NextValue(line), h = NextValue(line);
  g_HeroState.splinePos = g_HeroState.newSplinePos = float(p) / 100.0f;
  if (h != 0) g_HeroState.heightOnSpline = float(h);
  SplineSectionsShowAll(true);
  g_MissionValues.SectionWindow = 10;
}

// Ids from first up to last, compared without sign; the walk ends after
// last, so a last id of 0xFFFFFFFF does not wrap round to 0.
template <class Use> void EachObject(std::string* line, Use use) {
  // The last word is never taken off the line, so a single id serves as both first and last:
  // "Remove 5" acts on object 5 alone.
  uint32_t first = uint32_t(NextValue(line)), last = uint32_t(NextValue(line));
  if (first > last) return;
  for (uint32_t id = first;; ++id) {
    if (ObBase* object = RsResourceManager::GetObject(id)) {
      // The object leaves its parent before it is switched on or off, even if its active state
      // then needs no change.
      if (ObBase* parent = object->GetParent()) parent->RemoveChild(object);
      use(object);
    }
    if (id == last) break;
  }
}

void Load(std::string* line) {
  std::string letter, name;
  ConsolePopWord(line, &letter);
  ConsolePopWord(line, &name);
  int32_t track = g_GameGlobals.TrackIndex;
  // Setting bit 0x20 lowers an ASCII letter, so "C" and "c" both give track 2. Anything outside a
  // to h keeps the current track.
  char c = letter.empty() ? 0 : char(letter[0] | 0x20);
  if (c >= 'a' && c <= 'h') track = c - 'a';
  g_GameGlobals.TrackIndex = track;
  JumpToNamedRow(track, R0StringCreateFromCString(name.c_str(), R0_STRING_ANSI));
}

}  // namespace

void ConsoleReset() { g_Console = ConsoleState(); }

bool ConsoleIsOpen() { return g_Console.open != 0; }

int ConsoleInit() {
  DialogState.open = false;
  g_Console = ConsoleState();
  UiInterface* ui = RsResourceManager::CreateInterface(CONSOLE_INTERFACE, 0);
  if (!ui) return GrGraphicsManagerAddInterface(0, nullptr);
  g_Console.ui = ui;
  // Must be set before Field and Line are used below, as Console() gives null until the level
  // matches.
  g_Console.level = RsResourceManager::GetLevelID();
  ui->SetOffset(0, CONSOLE_CLOSED_Y);
  ui->SetEventCallback(ConsoleCallBack);
  const UtString empty;
  if (UiEditControl* field = Field()) {
    field->SetState(UI_EDIT_IDLE);
    field->SetText(empty);
  }
  for (int32_t i = 0; i < CONSOLE_LINE_COUNT; ++i)
    if (UiText* line = Line(i)) line->SetText(empty);
  return GrGraphicsManagerAddInterface(0, ui);
}

int ConsoleStep(ObBase*, uint32_t) {
  int result = DeveloperKeys();
  if (result != OB_STEP_NEXT_NOW) return result;
  Slide();
  return OB_STEP_NEXT_NOW;
}

int InterfaceMouseStep(ObBase*, uint32_t) {
  int32_t value = 0;
  // A held left button gives 1, the release gives 2 and otherwise 0; held wins if both are
  // reported.
  if (R0MouseGetButtons() & 1) value = 1;
  else if (R0MouseButtonsReleased() & 1) value = 2;
  GrGraphicsManagerSetChannelParams(0, R0MouseGetX(), R0MouseGetY(), value);
  return OB_STEP_NEXT_NOW;
}

int ConsoleCallBack(UiEvent* event) {
  UiEditControl* field = Field();
  if (!event || !field) return 0;
  if (g_Console.state == CONSOLE_OPEN && event->item && (event->value & 2)) field->SetState(UI_EDIT_EDITING);
  UtString text;
  switch (event->code) {
  case UI_EVENT_EDIT_ENTER: {
    field->GetText(&text);
    // Emptied before the command runs, so the field is ready for the next line whatever the
    // command does.
    field->SetText(UtString());
    std::string line = Ansi(text);
    if (line.empty()) break;
    ConsolePrintLine(line.c_str());
    ConsoleExecute(line);
    break;
  }
  case UI_EVENT_EDIT_ESCAPE: field->SetText(UtString()); break;
  case UI_EVENT_EDIT_CHANGED: {
    field->GetText(&text);
    std::string line = Ansi(text);
    // The key that toggles the console can also type its character into the field. One back-quote
    // is removed per change, and the text is written back only if one was found.
    size_t mark = line.find('`');
    if (mark == std::string::npos) break;
    line.erase(mark, 1);
    field->SetText(UtString(line.c_str(), R0_STRING_ANSI));
    break;
  }
  default: break;
  }
  return 0;
}

// Copies from the top down, each line taking the text below it before that one is overwritten. The
// top line's text is lost and the new text goes to the bottom.
void ConsolePrintLine(const char* text) {
  for (int32_t i = 0; i + 1 < CONSOLE_LINE_COUNT; ++i) {
    UtString below;
    if (UiText* next = Line(i + 1)) next->GetText(&below);
    if (UiText* line = Line(i)) line->SetText(below);
  }
  if (UiText* bottom = Line(CONSOLE_LINE_COUNT - 1)) bottom->SetText(UtString(text, R0_STRING_ANSI));
}

// The values 0 and 1 print as " off" and " on" even for plain numbers; 30 prints as " = 30".
void ConsolePrintValue(const char* text, int32_t value) {
  UtString line(text, R0_STRING_ANSI);
  if (value == 0) line.AppendText(" off");
  else if (value == 1) line.AppendText(" on");
  else line.AppendText(" = ").AppendLong(long(value));
  ConsolePrintLine(line.GetCString());
}

void ConsolePopWord(std::string* line, std::string* word) {
  size_t space = line->find(' ');
  if (space == std::string::npos || space == 0) {
    *word = *line;
    return;
  }
  *word = line->substr(0, space);
  line->erase(0, space + 1);
}

int32_t ConsoleParseValue(const std::string& word) {
  if (word == "on") return 1;
  if (word == "off") return 0;
  size_t i = word.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = word[i] == '-';
  if (word[i] == '-' || word[i] == '+') ++i;
  // Unsigned, so large ids wrap without undefined overflow and survive the cast back: 2181038081
  // returns as a negative int32_t, and EachObject's cast restores it. Parsing stops at the first
  // non-digit, so "12x" gives 12.
  uint32_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) value = value * 10 + uint32_t(word[i] - '0');
  return int32_t(negative ? 0u - value : value);
}

// Works on its own copy of the line, which the commands use up word by word. The tests are
// independent rather than exclusive: "l" begins both "limit" and "load" and runs both.
void ConsoleExecute(std::string line) {
  std::string command;
  ConsolePopWord(&line, &command);
  if (Begins(command, "?"))
    for (const char* help : HELP_LINES) ConsolePrintLine(help);
  if (Begins(command, "jump")) Jump(&line);
  if (Begins(command, "limit")) EvEventManager::SetFrameRateLimit(float(NextValue(&line)));
  if (Begins(command, "Remove"))
    EachObject(&line, [](ObBase* object) {
      if (object->IsActive()) EvEventManager::DeactivateObject(object);
    });
  if (Begins(command, "Add"))
    EachObject(&line, [](ObBase* object) {
      if (!object->IsActive()) EvEventManager::ActivateObject(object);
    });
  if (Begins(command, "load")) Load(&line);
}
