// What the sign-in and progress screens share: the click rule on the front
// end's cursor bookkeeping, the screens' sounds
// and texts, and the one way their messages and questions are opened.
#pragma once
#include <cstdint>

class UiInterface;
class UiItem;
class UtString;
struct UiEvent;

// A cursor event of the held button arms its item when nothing is armed.
void ClickArm(const UiEvent* event);
// The frame the button is released in (event code 2 with bit 1 of the value).
bool ClickIsRelease(const UiEvent* event);
// A release over the armed item: the item acts.
bool ClickActs(const UiEvent* event);

void ScreenSound(uint32_t sound);
// The frame time of the engine clock, at least 1 ms.
uint32_t ScreenFrameMilliseconds();

bool TextIs(const UtString& text, const char* other);  // with case
// The text item of the interface, or null.
class UiText;
UiText* ScreenText(UiInterface* ui, uint32_t id);
void ShowItemText(UiInterface* ui, uint32_t id, const char* text);
void ShowItemText(UiInterface* ui, uint32_t id, const UtString& text);
void ShowItem(UiInterface* ui, uint32_t id, bool shown);

// The dialogs the screens open: the message with its OK, the offer to go
// on with the saved mission, and the deletion question. A hook, when set,
// takes them instead (tests watch the texts); null opens them again.
enum ScreenDialog : int { SCREEN_MESSAGE, SCREEN_CONTINUE, SCREEN_DELETE };
typedef int (*ScreenDialogHook)(ScreenDialog kind, const char* text);
void ScreenSetDialogHook(ScreenDialogHook hook);
int  ScreenOpenDialog(ScreenDialog kind, const char* text);
