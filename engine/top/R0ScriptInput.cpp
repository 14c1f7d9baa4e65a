// The scripted-input player: the script parsed into fixed tables (it loads
// before the memory manager starts, so it takes nothing from the heaps), the
// keys and buttons it holds, and the commands run at the start of each frame.
#include "R0ScriptInput.h"

#include "R0Debug.h"
#include "R0GrFrameCapture.h"
#include "R0InputDevice.h"
#include "R0MultiByte.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Op { WAIT_FRAMES, WAIT_LINE, PRESS, HOLD, RELEASE, TYPE, MOVE, CLICK, ANSWER, SAVE };

struct Command {
  Op op;
  int a, b;          // frames, key, or x and y
  const char* text;  // the rest of the line: the wait's or box's text, typed text, path
  const char* line;  // as written, for the trace
};

const int MAX_COMMANDS = 1024;
const int UNTIL_RELEASED = -1;

struct Player {
  char text[32768];  // the script, cut into lines in place
  Command commands[MAX_COMMANDS];
  int count, next;
  bool loaded;
  int framesLeft;     // of the running frame wait
  bool lineSeen;      // the next line wait's text has been traced
  bool tracing;       // the player's own lines match no wait
  bool ended;
  int keyFrames[256];  // frames each key stays down, UNTIL_RELEASED, 0 up
  int buttonDown, buttonFrames;
  const Command* saving;
} s_player;

const struct {
  const char* name;
  int key;
} KEY_NAMES[] = {
    {"SPACE", VK_SPACE},       {"RETURN", VK_RETURN},     {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB},
    {"BACK", VK_BACK},         {"LEFT", VK_LEFT},         {"UP", VK_UP},         {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},         {"LSHIFT", VK_LSHIFT},     {"RSHIFT", VK_RSHIFT}, {"LCONTROL", VK_LCONTROL},
    {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU},       {"RMENU", VK_RMENU},
};

SHORT WINAPI scriptedKey(int key) { return s_player.keyFrames[key & 0xFF] ? SHORT(0x8000) : SHORT(0); }

void trace(const char* line) {
  s_player.tracing = true;
  R0DebugPrintf("Input -- %s\n", line);
  s_player.tracing = false;
}

// The key a word names, or -1.
int parseKey(const char* word, int length) {
  if (length == 1 && ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= '0' && word[0] <= '9'))) return word[0];
  if (word[0] >= '0' && word[0] <= '9') {
    char* end = nullptr;
    const long key = strtol(word, &end, 10);
    if (end != word + length || key < 1 || key > 254 || (key >= VK_SHIFT && key <= VK_MENU)) return -1;
    return int(key);
  }
  for (const auto& named : KEY_NAMES)
    if (int(strlen(named.name)) == length && strncmp(named.name, word, size_t(length)) == 0) return named.key;
  return -1;
}

const char* skipSpaces(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

int wordLength(const char* p) {
  int n = 0;
  while (p[n] && p[n] != ' ' && p[n] != '\t') ++n;
  return n;
}

bool startsWord(const char* p, const char* word) {
  const int n = int(strlen(word));
  return strncmp(p, word, size_t(n)) == 0 && (p[n] == 0 || p[n] == ' ' || p[n] == '\t');
}

// Integers filling the rest of the line: how many were read (at most max).
int parseNumbers(const char* p, int* values, int max) {
  int n = 0;
  for (p = skipSpaces(p); *p && n < max; p = skipSpaces(p)) {
    char* end = nullptr;
    values[n] = int(strtol(p, &end, 10));
    if (end == p || (*end && *end != ' ' && *end != '\t')) return -1;
    ++n, p = end;
  }
  return *p ? -1 : n;
}

bool parseCommand(const char* line, Command* command) {
  *command = {WAIT_FRAMES, 0, 0, "", line};
  const char* rest = skipSpaces(line + wordLength(line));
  const auto textCommand = [&](Op op) {
    command->op = op, command->text = rest;
    return *rest != 0;
  };
  const auto keyCommand = [&](Op op) {
    command->op = op;
    const int length = wordLength(rest);
    command->a = parseKey(rest, length);
    int frames[1] = {UNTIL_RELEASED};
    const int n = parseNumbers(rest + length, frames, 1);
    command->b = op == PRESS ? 1 : frames[0];
    return command->a > 0 && (op == HOLD ? n >= 0 && (n == 0 || frames[0] > 0) : n == 0);
  };
  if (startsWord(line, "wait")) {
    if (startsWord(rest, "line")) {
      rest = skipSpaces(rest + 4);
      return textCommand(WAIT_LINE);
    }
    if (!startsWord(rest, "frames")) return false;
    return parseNumbers(rest + 6, &command->a, 1) == 1 && command->a >= 0;
  }
  if (startsWord(line, "press")) return keyCommand(PRESS);
  if (startsWord(line, "hold")) return keyCommand(HOLD);
  if (startsWord(line, "release")) return keyCommand(RELEASE);
  if (startsWord(line, "type")) return textCommand(TYPE);
  if (startsWord(line, "answer")) return textCommand(ANSWER);
  if (startsWord(line, "save")) return textCommand(SAVE);
  if (startsWord(line, "move")) {
    command->op = MOVE;
    return parseNumbers(rest, &command->a, 2) == 2;
  }
  if (startsWord(line, "click")) {
    command->op = CLICK;
    char button[8] = "";
    int end = 0;
    const int n = sscanf(rest, "%d %d %7s %n", &command->a, &command->b, button, &end);
    if (n == 3 && strcmp(button, "right") == 0 && !rest[end]) return command->text = "right", true;
    return n == 2 && parseNumbers(rest, &command->a, 2) == 2;
  }
  return false;
}

void setKey(int key, int frames) { s_player.keyFrames[key & 0xFF] = frames; }

void mouseButton(bool down) {
  const bool right = s_player.buttonDown == 2;
  const UINT message = right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
  R0MouseHandleMessage(message, 0, 0);
}

void typeText(const char* text) {
  HWND focus = GetFocus();
  if (!focus) {
    R0DebugPrintf("WARNING - R0ScriptInput --> no window has the focus to type into\n");
    return;
  }
  // Room for the longest line a script holds: UTF-8 takes a byte at least
  // for each UTF-16 unit.
  static wchar_t wide[sizeof s_player.text];
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, int(sizeof s_player.text));
  R0InitMultiByte();
  for (int i = 0; i + 1 < n; ++i) g_R0Wide.SendMessageW(focus, WM_CHAR, WPARAM(wide[i]), 1);
}

// Held keys and buttons age by a frame before the frame's commands run.
void ageInput() {
  for (int& frames : s_player.keyFrames)
    if (frames > 0) --frames;
  if (s_player.buttonFrames > 0 && --s_player.buttonFrames == 0) {
    mouseButton(false);
    s_player.buttonDown = 0;
  }
}

// The first line wait at or after the next command, or null.
const Command* nextLineWait() {
  for (int i = s_player.next; i < s_player.count; ++i)
    if (s_player.commands[i].op == WAIT_LINE) return &s_player.commands[i];
  return nullptr;
}

// Runs one command; false when it holds the player until a later frame.
bool run(const Command& c) {
  switch (c.op) {
    case WAIT_FRAMES:
      if (s_player.framesLeft < 0) s_player.framesLeft = c.a;
      if (s_player.framesLeft-- > 0) return false;
      s_player.framesLeft = -1;
      break;
    case WAIT_LINE:
      if (!s_player.lineSeen) return false;
      s_player.lineSeen = false;
      break;
    case PRESS:
    case HOLD: setKey(c.a, c.b); break;
    case RELEASE: setKey(c.a, 0); break;
    case TYPE: typeText(c.text); break;
    case MOVE: R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.a, c.b)); break;
    case CLICK:
      R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.a, c.b));
      s_player.buttonDown = *c.text ? 2 : 1;
      s_player.buttonFrames = 1;
      mouseButton(true);
      break;
    case ANSWER: break;  // a standing rule since the script loaded
    case SAVE:
      if (s_player.saving) return false;  // one capture a frame
      s_player.saving = &c;
      R0GrFrameCaptureBegin(c.text);
      return true;  // traced once the frame is written
  }
  trace(c.line);
  return true;
}

// Once, after the last command's own line.
void traceEnd() {
  if (s_player.ended || s_player.next < s_player.count || s_player.saving) return;
  s_player.ended = true;
  trace("end of script");
}

}  // namespace

void R0ScriptInputReset() {
  if (s_player.saving) R0GrFrameCaptureEnd();
  R0KeyboardSetKeySource(nullptr);
  memset(&s_player, 0, sizeof s_player);
  s_player.framesLeft = -1;
}

int R0ScriptInputLoadText(const char* text) {
  R0ScriptInputReset();
  if (strlen(text) >= sizeof s_player.text) {
    R0DebugPrintf("ERROR - R0ScriptInputLoad --> the script is longer than %u bytes\n", unsigned(sizeof s_player.text));
    return -1;
  }
  strcpy(s_player.text, text);
  int lineNumber = 0;
  for (char* line = s_player.text; line && *line;) {
    char* end = strchr(line, '\n');
    if (end) *end = 0;
    ++lineNumber;
    for (size_t n = strlen(line); n && (line[n - 1] == '\r' || line[n - 1] == ' ' || line[n - 1] == '\t');) line[--n] = 0;
    line = const_cast<char*>(skipSpaces(line));
    if (*line && *line != '#') {
      if (s_player.count == MAX_COMMANDS || !parseCommand(line, &s_player.commands[s_player.count])) {
        R0DebugPrintf("ERROR - R0ScriptInputLoad --> line %d: %s\n", lineNumber, line);
        R0ScriptInputReset();
        return -1;
      }
      ++s_player.count;
    }
    line = end ? end + 1 : nullptr;
  }
  s_player.loaded = true;
  R0KeyboardSetKeySource(scriptedKey);
  return 0;
}

int R0ScriptInputLoad(const char* path) {
  FILE* file = fopen(path, "rb");
  static char text[sizeof s_player.text];
  const size_t read = file ? fread(text, 1, sizeof text - 1, file) : 0;
  const bool whole = file && feof(file) && !ferror(file);
  if (file) fclose(file);
  if (!whole) {
    R0DebugPrintf("ERROR - R0ScriptInputLoad --> cannot read the script %s\n", path);
    return -1;
  }
  text[read] = 0;
  return R0ScriptInputLoadText(text);
}

bool R0ScriptInputIsLoaded() { return s_player.loaded; }
bool R0ScriptInputIsDone() { return s_player.ended; }

void R0ScriptInputBeginFrame() {
  if (!s_player.loaded) return;
  ageInput();
  while (s_player.next < s_player.count && run(s_player.commands[s_player.next])) ++s_player.next;
  traceEnd();
}

void R0ScriptInputEndFrame() {
  const Command* saving = s_player.saving;
  if (!saving) return;
  s_player.saving = nullptr;
  if (R0GrFrameCaptureEnd() == 0) trace(saving->line);
  else R0DebugPrintf("ERROR - R0ScriptInput --> cannot save the frame as %s\n", saving->text);
  traceEnd();
}

void R0ScriptInputNoteTrace(const char* line) {
  if (!s_player.loaded || s_player.tracing || s_player.lineSeen) return;
  const Command* wait = nextLineWait();
  if (wait && strstr(line, wait->text)) s_player.lineSeen = true;
}

int R0ScriptInputAnswerBox(const char* text) {
  for (int i = 0; i < s_player.count; ++i) {
    const Command& rule = s_player.commands[i];
    if (rule.op == ANSWER && strstr(text, rule.text)) return IDOK;
  }
  return 0;
}
