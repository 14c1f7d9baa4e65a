// Native edit boxes: class registration, creation, the window procedure
// that reports keys and focus, text exchange between window and record,
// and drawing by the engine while the window is hidden.
#include "R0EditBox.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "R0GrFont.h"
#include "R0GrSystem.h"
#include "R0MultiByte.h"
#include "R0String.h"

// Colours a new box starts with. R0EditCreateEx passes both to R0EditSetColors, so the brush that
// WM_ERASEBKGND paints with is requested before the box reaches its caller.
static const float kBlack[4] = {0, 0, 0, 1};
static const float kWhite[4] = {1, 1, 1, 1};
static const wchar_t kMaskCharacter = L'*';
static const uint32_t kFirstControlId = 100;

// Engine-wide: the class, the edit procedures the windows had before
// (ANSI and UTF-16 windows are handed different ones) and the id counter.
static ATOM s_classAtom = 0;
// Set once registration has been tried, even if no atom came of it, so later boxes do not try
// again until R0EditReset.
static bool s_classRegistered = false;
static WNDPROC s_ansiProc = nullptr;
static WNDPROC s_wideProc = nullptr;
static uint32_t s_nextControlId = kFirstControlId;

// Runs R0InitMultiByte before every use of the table, so callers need no set-up order of their
// own.
static const R0WideFunctions& wide() {
  R0InitMultiByte();
  return g_R0Wide;
}

// Forgets the class without unregistering it; the next R0EditRegisterClass can find it again by
// name. The two saved procedures stay, because windows still open keep forwarding their messages
// to them.
void R0EditReset() {
  s_classAtom = 0;
  s_classRegistered = false;
  s_nextControlId = kFirstControlId;
}

// Copies the system's EDIT class under a second name, so windows of that class behave as edit
// controls. Returns the EDIT procedure, or null when the class cannot be read; the registered flag
// then stays false and the next box tries again.
WNDPROC R0EditRegisterClass() {
  WNDCLASSEXW settings = {};
  settings.cbSize = sizeof settings;
  if (!GetClassInfoExW(nullptr, L"EDIT", &settings)) return nullptr;
  settings.cbSize = sizeof settings;
  settings.lpszClassName = L"BfEDIT";
  s_classAtom = wide().RegisterClassExW(&settings);
  if (!s_classAtom) {  // registered before, by an earlier run of the class's owner
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    // The call's result is kept as the atom. If it is 0, createWindow makes no UTF-16 windows,
    // while ANSI ones, which use "EDIT" directly, still work.
    s_classAtom = ATOM(GetClassInfoExW(GetModuleHandleW(nullptr), L"BfEDIT", &existing));
  }
  s_classRegistered = true;
  return settings.lpfnWndProc;
}

// Translates creation flags into window styles. WS_VISIBLE is not among them, so a window starts
// hidden until R0EditSetShowState, R0EditSetVisible or R0EditDraw shows it in state 1.
static DWORD windowStyle(uint32_t flags) {
  static const struct {
    uint32_t flag;
    DWORD style;
  } kStyles[] = {
      {R0_EDIT_HSCROLL, WS_HSCROLL},         {R0_EDIT_VSCROLL, WS_VSCROLL},
      {R0_EDIT_PASSWORD, ES_PASSWORD},       {R0_EDIT_UPPERCASE, ES_UPPERCASE},
      {R0_EDIT_LOWERCASE, ES_LOWERCASE},     {R0_EDIT_DIGITS, ES_NUMBER},
      {R0_EDIT_AUTO_HSCROLL, ES_AUTOHSCROLL}, {R0_EDIT_AUTO_VSCROLL, ES_AUTOVSCROLL},
  };
  // Edit controls ignore the password style on multi-line windows, which
  // would show the password: password fields are single-line.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ((flags & R0_EDIT_PASSWORD) ? 0 : ES_MULTILINE);
  for (const auto& entry : kStyles)
    if (flags & entry.flag) style |= entry.style;
  // The low two bits are one alignment value, not two flags, so they are compared together. Any
  // value but right and center leaves the control's default, left.
  if ((flags & 3) == R0_TEXT_RIGHT) style |= ES_RIGHT;
  else if ((flags & 3) == R0_TEXT_CENTER) style |= ES_CENTER;
  return style;
}

// ANSI boxes use the system class, UTF-16 boxes the registered one. A null result is not fatal:
// R0EditCreateEx then keeps the box without a window.
static HWND createWindow(uint32_t flags, int x, int y, int width, int height, HWND parent, uint32_t id) {
  const HINSTANCE instance =
      parent ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)) : GetModuleHandleA(nullptr);
  // For a child window the menu argument carries the control id.
  const HMENU childId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
  if (!(flags & R0_TEXT_UTF16))
    return CreateWindowExA(0, "EDIT", "", windowStyle(flags), x, y, width, height, parent, childId, instance, nullptr);
  if (!s_classAtom) return nullptr;
  // The class is named by its atom, passed in the low word of the name pointer.
  return wide().CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(s_classAtom)), L"",
                                windowStyle(flags), x, y, width, height, parent, childId, instance, nullptr);
}

// The box as the window's user data and the engine's procedure in the window.
static void adoptWindow(R0EditBox* box, HWND window) {
  // The user data goes in before the procedure, so that R0EditWindowProc finds the box from its
  // first message on.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  const LONG procedure = LONG(reinterpret_cast<LONG_PTR>(R0EditWindowProc));
  // The procedure handed back must later be called through the CallWindowProc of the same
  // character set, hence one variable for each kind.
  if (IsWindowUnicode(window))
    s_wideProc = reinterpret_cast<WNDPROC>(wide().SetWindowLongW(window, GWLP_WNDPROC, procedure));
  else
    s_ansiProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, procedure));
}

// Builds the text record first and the window second. Only a failed allocation of the box or its
// record gives null; a failed window gives a box marked R0_EDIT_NO_WINDOW. Either way the box
// starts in show state 2, drawn by the engine. The caller ends it with R0EditDestroy.
R0EditBox* R0EditCreateEx(int x, int y, int left, int top, int right, int bottom, uint32_t flags, HWND parent) {
  R0EditBox* box = new (std::nothrow) R0EditBox{};
  if (!box) return nullptr;
  if (!s_classRegistered) R0EditRegisterClass();
  box->text = R0TextCreate(flags);
  if (!box->text) {
    delete box;
    return nullptr;
  }
  // The rectangle is relative to x and y, and its right and bottom edges are included: x 200, left
  // 10 and right 109 give a window at 210 that is 109 - 10 + 1 = 100 wide.
  box->window = createWindow(flags, x + left, y + top, right - left + 1, bottom - top + 1, parent, s_nextControlId);
  if (box->window) {
    adoptWindow(box, box->window);
    box->controlId = s_nextControlId;
    box->flags = R0_EDIT_VISIBLE | 2;
  } else {
    box->flags = R0_EDIT_VISIBLE | R0_EDIT_NO_WINDOW | 2;
  }
  R0TextSetRect(box->text, left, top, right, bottom);
  R0TextSetFlags(box->text, flags);
  box->x = x, box->y = y;
  R0EditSetColors(box, kBlack, kWhite);
  // The id moves on even when no window was made, so ids can have gaps.
  ++s_nextControlId;
  return box;
}

// Without a main window the parent is null. Windows refuses a child window without a parent, so
// the box then works without one.
R0EditBox* R0EditCreate(int x, int y, int left, int top, int right, int bottom, uint32_t flags) {
  HWND* mainWindow = static_cast<HWND*>(R0GrSystemGetWindow(1));
  return R0EditCreateEx(x, y, left, top, right, bottom, flags, mainWindow ? *mainWindow : nullptr);
}

// The window goes first, while the box is whole: DestroyWindow sends messages to R0EditWindowProc,
// which may still sync the text, use the brush and run the callback. A null box is accepted.
int R0EditDestroy(R0EditBox* box) {
  if (!box) return 0;
  if (box->window) DestroyWindow(box->window);
  if (box->brush) DeleteObject(box->brush);
  R0TextDestroy(box->text);
  R0TextDestroy(box->masked);
  delete box;
  return 0;
}

// Expects 0 to 1 and cuts the fraction off: 1.0 gives 255, 0.5 gives 127.
static BYTE colourByte(float value) { return BYTE(int(value * 255.0f)); }

// Gives the record both colours and keeps a matching brush for the window's background. A null
// background leaves the present brush alone.
int R0EditSetColors(R0EditBox* box, const float text[4], const float background[4]) {
  R0TextSetColors(box->text, text, background);
  if (!background) return 0;
  const COLORREF colour = RGB(colourByte(background[0]), colourByte(background[1]), colourByte(background[2]));
  // The brush is tested as well as the colour because a new box has none, whatever backgroundColor
  // holds. Colours are compared as bytes, so a change too small to alter a byte keeps the brush.
  if (box->brush && colour == box->backgroundColor) return 0;
  if (box->brush) DeleteObject(box->brush);
  box->brush = CreateSolidBrush(colour);
  box->backgroundColor = colour;
  return 0;
}

int R0EditGetColors(R0EditBox* box, float text[4], float background[4]) {
  R0TextGetColors(box->text, text, background);
  return 0;
}

static int layoutWidth(const R0EditBox* box) { return box->text->right - box->text->left + 1; }
static int layoutHeight(const R0EditBox* box) { return box->text->bottom - box->text->top + 1; }

int R0EditSetRect(R0EditBox* box, int left, int top, int right, int bottom) {
  R0TextSetRect(box->text, left, top, right, bottom);
  if (box->window) MoveWindow(box->window, box->x, box->y, layoutWidth(box), layoutHeight(box), TRUE);
  return 0;
}

int R0EditGetRect(R0EditBox* box, int* left, int* top, int* right, int* bottom) {
  R0TextGetRect(box->text, left, top, right, bottom);
  return 0;
}

// The user data is handed back with every call. With a null callback, focus is not reported, and
// Tab, Enter and Escape go to the edit control like other keys.
int R0EditSetCallback(R0EditBox* box, R0EditCallback callback, void* userData) {
  box->callback = callback;
  box->userData = userData;
  return 0;
}

R0EditCallback R0EditGetCallback(R0EditBox* box) { return box->callback; }
void*          R0EditGetCallbackData(R0EditBox* box) { return box->userData; }

// State 1 shows the native window; in states 2 and 3 the engine draws the text and the window is
// hidden. R0EditDraw shows nothing for other values.
int R0EditGetShowState(R0EditBox* box) { return int(box->flags & R0_EDIT_SHOW_STATE); }

static void showWindow(R0EditBox* box, bool show) {
  if (box->window) ShowWindow(box->window, show ? SW_SHOW : SW_HIDE);
}

int R0EditSetShowState(R0EditBox* box, int state) {
  state &= 0xF;
  // State 1 is refused without a window: R0EditDraw would then have nothing to show, whereas in
  // state 2 or 3 it still draws the record.
  if (state == R0EditGetShowState(box) || (state == 1 && !box->window)) return 0;
  box->flags = (box->flags & ~R0_EDIT_SHOW_STATE) | uint32_t(state);
  // An invisible box only remembers the state; R0EditSetVisible or R0EditDraw applies it later.
  if (!(box->flags & R0_EDIT_VISIBLE)) return 0;
  if (state == 1) showWindow(box, true);
  else if (state == 2 || state == 3) showWindow(box, false);
  return 0;
}

int R0EditSetVisible(R0EditBox* box, bool visible) {
  if (visible) box->flags |= R0_EDIT_VISIBLE;
  else box->flags &= ~R0_EDIT_VISIBLE;
  // Only state 1 puts the window on screen, so in other states just the flag changes.
  if (R0EditGetShowState(box) == 1) showWindow(box, visible);
  return 0;
}

bool R0EditIsUnicode(R0EditBox* box) { return (R0TextGetFlags(box->text) & R0_TEXT_UTF16) != 0; }

// As much of the record's text as a window takes: at most `units` units of
// the encoding before the terminator. Exported whole, a longer text would
// not fit at all, and the emptied window would empty the record at the next
// sync. Fewer characters are taken where some need more than one unit.
static uint32_t exportText(void* buffer, uint32_t units, uint32_t encoding, const R0String* text) {
  const uint32_t unitSize = encoding == R0_STRING_UTF16 ? 2 : 1;
  uint32_t charSize = 0, textEncoding = 0;
  const void* characters = R0StringGetCharPtr(text, 0, &charSize, &textEncoding);
  uint32_t count = std::min(R0StringGetLength(text), units), written = 0;
  // A conversion that yields nothing is tried again with one character less. With 511 bytes of
  // room, 400 characters of two bytes each need 800, so the count falls to 255, which takes 510.
  for (; count && characters && !written; --count) {
    // Passed by address, so it is set afresh for each try.
    uint32_t room = units * unitSize;
    written = R0TextConvert(characters, count * charSize, textEncoding, buffer, &room, encoding);
  }
  // The terminator lies beyond the counted units, so the buffer must hold units + 1: callers pass
  // 255 for 256 wide characters and 511 for 512 bytes.
  memset(static_cast<uint8_t*>(buffer) + written, 0, unitSize);
  return written / unitSize;
}

static void setRecordText(R0EditBox* box, const void* text, uint32_t encoding) {
  R0String view;
  R0StringViewText(&view, text, encoding);
  R0TextSetString(box->text, &view);
}

// UTF-16 text through the window's own buffer, which multi-line windows have.
static int exchangeThroughBuffer(R0EditBox* box, int direction) {
  // The handle is the control's own text memory. When reading it is only locked and unlocked,
  // never freed.
  const HLOCAL buffer = reinterpret_cast<HLOCAL>(wide().SendMessageW(box->window, EM_GETHANDLE, 0, 0));
  if (!buffer) return 1;
  if (direction == 0) {
    wchar_t copy[256] = {};
    if (const wchar_t* text = static_cast<const wchar_t*>(LocalLock(buffer))) {
      // Stops at 255 units so that the last zero of the array remains as terminator.
      for (int i = 0; i < 255 && text[i]; ++i) copy[i] = text[i];
      LocalUnlock(buffer);
    }
    setRecordText(box, copy, R0_STRING_UTF16);
    return 0;
  }
  wchar_t text[256] = {};
  const uint32_t length = exportText(text, 255, R0_STRING_UTF16, box->text->text);
  // The new block first, so that the window never holds a freed buffer.
  const HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (length + 1u) * sizeof(wchar_t));
  // On failure the window still has its old buffer and text.
  if (!block) return 1;
  if (wchar_t* out = static_cast<wchar_t*>(LocalLock(block))) {
    for (uint32_t i = 0; i < length && text[i]; ++i) out[i] = text[i];
    LocalUnlock(block);
  }
  // The control does not free a buffer that is replaced, so it is done here. From EM_SETHANDLE on,
  // the new block is the window's.
  LocalFree(buffer);
  wide().SendMessageW(box->window, EM_SETHANDLE, reinterpret_cast<WPARAM>(block), 0);
  return 0;
}

// Single-line (password) UTF-16 windows have no buffer of their own to hand out.
static int exchangeWideText(R0EditBox* box, int direction) {
  wchar_t text[256] = {};
  if (direction == 0) {
    // The size counts characters, not bytes, and includes the terminator.
    wide().SendMessageW(box->window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    setRecordText(box, text, R0_STRING_UTF16);
  } else {
    exportText(text, 255, R0_STRING_UTF16, box->text->text);
    wide().SendMessageW(box->window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  return 0;
}

static int exchangeAnsiText(R0EditBox* box, int direction) {
  char text[512] = {};
  if (direction == 0) {
    SendMessageA(box->window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    setRecordText(box, text, R0_STRING_ANSI);
  } else {
    exportText(text, 511, R0_STRING_ANSI, box->text->text);
    SendMessageA(box->window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  return 0;
}

// Direction 0 copies the window's text into the record, any other value the record's text into the
// window. Typed text is only in the window until a sync with 0, which R0EditGetText and the loss
// of focus both do.
int R0EditSyncText(R0EditBox* box, int direction) {
  if (!box->window) return 0;  // nothing to exchange: the record holds the text
  if (!R0EditIsUnicode(box)) return exchangeAnsiText(box, direction);
  // The style is asked of the window itself, because R0EditSetFlags can change the record's flags
  // after creation without changing the window.
  if (GetWindowLongA(box->window, GWL_STYLE) & ES_MULTILINE) return exchangeThroughBuffer(box, direction);
  return exchangeWideText(box, direction);
}

// The window takes at most 255 UTF-16 units or 511 ANSI bytes, and the next sync from it makes
// that the record's text as well.
int R0EditSetText(R0EditBox* box, const R0String* text) {
  R0TextSetString(box->text, text);
  R0EditSyncText(box, 1);
  return 0;
}

R0String* R0EditGetText(R0EditBox* box) {
  R0EditSyncText(box, 0);
  return R0TextGetString(box->text);
}

// A null `to` gives the focus to the main window. A `to` without a window gives a null target,
// which leaves no window with the keyboard focus.
int R0EditSetFocus(R0EditBox* from, R0EditBox* to) {
  HWND target = nullptr;
  if (to) {
    target = to->window;
  } else if (HWND* mainWindow = static_cast<HWND*>(R0GrSystemGetWindow(1))) {
    target = *mainWindow;
  }
  // Sent directly, so that the old box has stored its text and told its callback before the focus
  // moves.
  if (from && from->window) SendMessageA(from->window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
  SetFocus(target);
  return 0;
}

// A null font makes the window fall back to the system font.
int R0EditSetFont(R0EditBox* box, R0GrFont* font, bool owned) {
  R0TextSetFont(box->text, font, owned);
  if (box->window) SendMessageA(box->window, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->font : nullptr), TRUE);
  return 0;
}

R0GrFont* R0EditGetFont(R0EditBox* box) { return R0TextGetFont(box->text); }
// Changes the record only: the window keeps the styles that windowStyle chose at creation.
int       R0EditSetFlags(R0EditBox* box, uint32_t flags) { return R0TextSetFlags(box->text, flags); }
uint32_t  R0EditGetFlags(R0EditBox* box) { return R0TextGetFlags(box->text); }
int       R0EditSetFlagBits(R0EditBox* box, uint32_t bits, bool on) { return R0TextSetFlagBits(box->text, bits, on); }
bool      R0EditTestFlag(R0EditBox* box, uint32_t bit) { return (R0TextGetFlags(box->text) & bit) != 0; }

// Replaces the low two bits and keeps the rest: flags 0x15 with bits 2 become 0x16.
int R0EditSetHorizontalAlignment(R0EditBox* box, uint32_t bits) {
  return R0TextSetFlags(box->text, (R0TextGetFlags(box->text) & ~3u) | (bits & 3u));
}
// The bits are expected in place, as 4 or 8, not shifted down.
int R0EditSetVerticalAlignment(R0EditBox* box, uint32_t bits) {
  return R0TextSetFlags(box->text, (R0TextGetFlags(box->text) & ~0xCu) | (bits & 0xCu));
}
uint32_t R0EditGetHorizontalAlignment(R0EditBox* box) { return R0TextGetFlags(box->text) & 3u; }
uint32_t R0EditGetVerticalAlignment(R0EditBox* box) { return R0TextGetFlags(box->text) & 0xCu; }

// Widens the text's rectangle by two pixels on each side. All four pointers are written through,
// so none may be null.
void R0EditGetScreenRect(R0EditBox* box, const MpMatrix43* matrix, const MpVector3D* scale, int* left, int* top,
                         int* right, int* bottom) {
  R0TextGetScreenRect(box->text, matrix, scale, left, top, right, bottom);
  *left -= 2, *top -= 2, *right += 2, *bottom += 2;
}

// What the engine draws for a password box: one mask character for each
// character of the password, in the box's rectangle, flags, colours and font.
static R0Text* maskedText(R0EditBox* box) {
  // The masked record is kept between draws, and its look is updated only where it differs from
  // the real one. If it cannot be made the result is null and R0EditDraw draws nothing, rather
  // than the password.
  const R0Text* text = box->text;
  if (!box->masked) box->masked = R0TextCreate(R0_TEXT_UTF16);
  R0Text* masked = box->masked;
  if (!masked) return nullptr;
  // Passed as not owned: the font stays with the box's own record.
  if (masked->font != text->font) R0TextSetFont(masked, text->font, false);
  // These two bits describe a record's own condition, not its look, so they are neither compared
  // nor copied.
  const uint32_t ownFlags = R0_TEXT_REBUILD | R0_TEXT_OWNS_FONT;
  if ((masked->flags ^ text->flags) & ~ownFlags) R0TextSetFlags(masked, text->flags & ~ownFlags);
  if (masked->setLeft != text->setLeft || masked->setTop != text->setTop || masked->setRight != text->setRight ||
      masked->setBottom != text->setBottom)
    R0TextSetRect(masked, text->setLeft, text->setTop, text->setRight, text->setBottom);
  if (memcmp(masked->textColor, text->textColor, sizeof text->textColor) ||
      memcmp(masked->backgroundColor, text->backgroundColor, sizeof text->backgroundColor))
    R0TextSetColors(masked, text->textColor, text->backgroundColor);
  wchar_t characters[256] = {};
  const uint32_t length = R0StringGetLength(text->text);
  for (uint32_t i = 0; i < length && i < 255; ++i) characters[i] = kMaskCharacter;
  R0String view;
  R0StringViewWideString(&view, characters);
  R0TextSetString(masked, &view);
  return masked;
}

// Drawing marks the box visible again, so a caller that hides a box must also stop drawing it. In
// state 1 this only shows and places the window; scale matters just for text the engine draws.
int R0EditDraw(R0EditBox* box, const MpMatrix43* matrix, const MpVector3D* scale) {
  box->flags |= R0_EDIT_VISIBLE;
  const int state = R0EditGetShowState(box);
  if (state == 1 && box->window) {
    if (!IsWindowVisible(box->window)) ShowWindow(box->window, SW_SHOW);
    const int x = int(matrix->translation.x) + box->text->left, y = int(matrix->translation.y) + box->text->top;
    // The window is moved only when its place changes, not on every draw. Fractions are cut off: a
    // translation of 200.7 with left 10 gives 210.
    if (x != box->x || y != box->y) {
      box->x = x, box->y = y;
      MoveWindow(box->window, x, y, layoutWidth(box), layoutHeight(box), TRUE);
    }
  } else if (state == 2 || state == 3) {
    R0Text* drawn = (R0TextGetFlags(box->text) & R0_EDIT_PASSWORD) ? maskedText(box) : box->text;
    if (drawn) R0TextDraw(drawn, matrix, scale);
  }
  return 0;
}

bool R0EditHitTest(R0EditBox* box, const MpSegment* pickRay, int x, int y, const MpMatrix43* matrix,
                   const MpVector3D* scale) {
  return R0TextHitTest(box->text, pickRay, x, y, matrix, scale);
}

static bool raisesCode(WPARAM key) { return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE; }

// Whatever is not Tab or Enter counts as Escape, so ask raisesCode first.
static int keyCode(WPARAM key) {
  return key == VK_TAB ? R0_EDIT_TAB : key == VK_RETURN ? R0_EDIT_ENTER : R0_EDIT_ESCAPE;
}

// The same three keys as they arrive in WM_CHAR. That message is posted separately from the key
// press, so swallowing WM_KEYDOWN alone would still let the character in.
static bool isCodeCharacter(WPARAM character) { return character == '\t' || character == '\r' || character == 0x1B; }

// Works in two passes: the first does the box's own work with or without a callback, the second
// reports to the callback. What neither pass answers goes on to the edit control's former
// procedure.
LRESULT CALLBACK R0EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool unicode = IsWindowUnicode(window);
  const WNDPROC previous = unicode ? s_wideProc : s_ansiProc;
  auto passOn = [&]() {
    return unicode ? wide().CallWindowProcW(previous, window, message, wParam, lParam)
                   : CallWindowProcA(previous, window, message, wParam, lParam);
  };
  R0EditBox* box = reinterpret_cast<R0EditBox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!box) return passOn();
  switch (message) {
    case WM_KILLFOCUS:
      // Comes before the callback below, which can then read the typed text from the record.
      R0EditSyncText(box, 0);
      break;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      HDC dc = reinterpret_cast<HDC>(wParam);
      HGDIOBJ before = SelectObject(dc, box->brush);
      FillRect(dc, &area, box->brush);
      SelectObject(dc, before);
      // Nonzero tells Windows that the background is done, so the message is not passed on.
      return 1;
    }
    case WM_WINDOWPOSCHANGING: {
      WINDOWPOS* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // Windows then repaints nothing when the window is hidden, not even the area it uncovers in
      // the parent.
      if (position->flags & SWP_HIDEWINDOW) position->flags |= SWP_NOREDRAW;
      break;
    }
  }
  if (R0EditCallback callback = box->callback) {
    switch (message) {
      case WM_SETFOCUS:
        callback(box, R0_EDIT_FOCUS, 0, box->userData);
        // Focus messages are reported and still passed on, since the control needs them for its
        // caret.
        break;
      case WM_KILLFOCUS:
        callback(box, R0_EDIT_FOCUS_LOST, 0, box->userData);
        break;
      case WM_KEYDOWN:
        // A key that raises a code is the caller's: the field takes neither
        // the key nor its character, so no line break or tab enters it.
        if (raisesCode(wParam)) {
          callback(box, keyCode(wParam), 0, box->userData);
          return 0;
        }
        break;
      case WM_CHAR:
        if (isCodeCharacter(wParam)) return 0;
        break;
    }
  }
  return passOn();
}
