// The developer console that slides down over the screen in developer
// mode, its commands, and the interface mouse step that feeds the
// interfaces of render channel 0 their cursor.
#pragma once
#include <cstdint>
#include <string>

class ObBase;
class UiInterface;
struct UiEvent;

constexpr uint32_t CONSOLE_INTERFACE = 0x81F00000;
constexpr int32_t CONSOLE_EDIT_ITEM = int32_t(0x82200001);
constexpr int32_t CONSOLE_TOP_LINE = int32_t(0x82100002);  // to 0x82100006, the bottom line
constexpr int32_t CONSOLE_LINE_COUNT = 5;
constexpr int32_t CONSOLE_CLOSED_Y = -84;
constexpr int32_t CONSOLE_SLIDE_STEP = 14;
constexpr uint32_t CONSOLE_KEY = 192;  // the back-quote

enum : int32_t { CONSOLE_CLOSED = 0, CONSOLE_CLOSING = 1, CONSOLE_OPENING = 2, CONSOLE_OPEN = 3 };

struct ConsoleState {
  UiInterface* ui = nullptr;  // the level's below, gone with it
  uint16_t level = 0xFFFF;           // whose heap holds the interface
  int32_t state = CONSOLE_CLOSED;
  uint8_t open = 0;  // the keyboard is the console's while set
};
extern ConsoleState g_Console;
// Back to closed, with no interface.
void ConsoleReset();

// Prepares the console of the level; the result of attaching its interface.
int  ConsoleInit();
int  ConsoleStep(ObBase* object, uint32_t argument);
int  InterfaceMouseStep(ObBase* object, uint32_t argument);
int  ConsoleCallBack(UiEvent* event);
void ConsolePrintLine(const char* text);
void ConsolePrintValue(const char* text, int32_t value);
// Takes the first word off the line: the part before its first space, the
// line keeping what follows. A line without a space, or one that begins
// with one, is the word itself and stays as it is.
void    ConsolePopWord(std::string* line, std::string* word);
// "on" 1, "off" 0, else the leading decimal number after blanks and a sign.
int32_t ConsoleParseValue(const std::string& word);
void    ConsoleExecute(std::string line);
// Whether the console is open; the keyboard is the console's then.
bool ConsoleIsOpen();
