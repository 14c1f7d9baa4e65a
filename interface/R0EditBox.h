// Native edit boxes: a Win32 edit control as a hidden child window over the
// 3D view, shown while the player types into it; otherwise the engine draws
// the same text through the box's text record. Enter, Escape, Tab, focus
// and text changes reach the box's callback.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0Text.h"

struct R0EditBox;
typedef int (*R0EditCallback)(R0EditBox* editBox, int event, int parameter, void* userData);

// Edit flags: the text flags, and these window styles.
constexpr uint32_t R0_EDIT_HSCROLL = 0x10000;
constexpr uint32_t R0_EDIT_VSCROLL = 0x20000;
constexpr uint32_t R0_EDIT_PASSWORD = 0x40000;
constexpr uint32_t R0_EDIT_UPPERCASE = 0x80000;
constexpr uint32_t R0_EDIT_LOWERCASE = 0x100000;
constexpr uint32_t R0_EDIT_DIGITS = 0x200000;
constexpr uint32_t R0_EDIT_AUTO_HSCROLL = 0x400000;
constexpr uint32_t R0_EDIT_AUTO_VSCROLL = 0x800000;

// The box's own flags: the show state in bits 0-3.
enum : uint32_t {
  R0_EDIT_SHOW_STATE = 0xF,  // 1 the window shown; 2 and 3 hidden, the text drawn by the engine
  R0_EDIT_VISIBLE = 0x20,
  R0_EDIT_NO_WINDOW = 0x40,
};

enum R0EditEvent : int {
  R0_EDIT_ENTER = 0,
  R0_EDIT_ESCAPE = 1,
  R0_EDIT_TAB = 2,
  R0_EDIT_CHANGED = 10,
  R0_EDIT_FOCUS = 11,
  R0_EDIT_FOCUS_LOST = 12,
};

struct R0EditBox {
  R0Text* text;  // owned
  HWND window;   // null when it could not be made
  uint32_t controlId;
  uint32_t flags;
  int32_t x, y;  // where the window last went
  R0EditCallback callback;
  void* userData;
  HBRUSH brush;
  COLORREF backgroundColor;
  R0Text* masked;  // a password box's text as the engine draws it: mask characters; made on first use
};

WNDPROC    R0EditRegisterClass();
R0EditBox* R0EditCreate(int x, int y, int left, int top, int right, int bottom, uint32_t flags);
R0EditBox* R0EditCreateEx(int x, int y, int left, int top, int right, int bottom, uint32_t flags, HWND parent);
int        R0EditDestroy(R0EditBox* box);

int R0EditSetColors(R0EditBox* box, const float text[4], const float background[4]);
int R0EditGetColors(R0EditBox* box, float text[4], float background[4]);
int R0EditSetRect(R0EditBox* box, int left, int top, int right, int bottom);
int R0EditGetRect(R0EditBox* box, int* left, int* top, int* right, int* bottom);
int            R0EditSetCallback(R0EditBox* box, R0EditCallback callback, void* userData);
R0EditCallback R0EditGetCallback(R0EditBox* box);
void*          R0EditGetCallbackData(R0EditBox* box);
int       R0EditSetShowState(R0EditBox* box, int state);
int       R0EditGetShowState(R0EditBox* box);
int       R0EditSetVisible(R0EditBox* box, bool visible);
int       R0EditSyncText(R0EditBox* box, int direction);  // 0 window to record, 1 record to window
int       R0EditSetFocus(R0EditBox* from, R0EditBox* to);
int       R0EditSetText(R0EditBox* box, const R0String* text);
R0String* R0EditGetText(R0EditBox* box);
int       R0EditSetFont(R0EditBox* box, R0GrFont* font, bool owned);
R0GrFont* R0EditGetFont(R0EditBox* box);
int       R0EditSetFlags(R0EditBox* box, uint32_t flags);
uint32_t  R0EditGetFlags(R0EditBox* box);
bool      R0EditIsUnicode(R0EditBox* box);
int       R0EditDraw(R0EditBox* box, const MpMatrix43* matrix, const MpVector3D* scale);
bool      R0EditHitTest(R0EditBox* box, const MpSegment* pickRay, int x, int y, const MpMatrix43* matrix,
                        const MpVector3D* scale);
LRESULT CALLBACK R0EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Alignment and flag bits of the text, and the box's screen rectangle (the
// text's, 2 pixels larger on every side).
int  R0EditSetHorizontalAlignment(R0EditBox* box, uint32_t bits);  // 0, R0_TEXT_RIGHT or R0_TEXT_CENTER
int  R0EditSetVerticalAlignment(R0EditBox* box, uint32_t bits);    // 0, R0_TEXT_BOTTOM or R0_TEXT_VCENTER
uint32_t R0EditGetHorizontalAlignment(R0EditBox* box);
uint32_t R0EditGetVerticalAlignment(R0EditBox* box);
int  R0EditSetFlagBits(R0EditBox* box, uint32_t bits, bool on);
bool R0EditTestFlag(R0EditBox* box, uint32_t bit);
void R0EditGetScreenRect(R0EditBox* box, const MpMatrix43* matrix, const MpVector3D* scale, int* left, int* top,
                         int* right, int* bottom);

// The engine-wide state back to its start (class unregistered, ids from
// 100), for tests.
void R0EditReset();
