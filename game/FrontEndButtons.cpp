// The buttons of the front end: the looks of four- and three-animation
// buttons, the cursor feedback that arms and highlights them, and the click
// rule every screen's callback follows.
#include "FrontEnd.h"

#include "GameGlobals.h"
#include "ObAnim.h"
#include "R0Window.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"

namespace {

// The order is that of a four-animation button, because Show uses the value as the animation
// index: LOOK_NORMAL plays animation 3 of four, or 2 of three.
enum Look { LOOK_DISABLED, LOOK_PRESSED, LOOK_HOVER, LOOK_NORMAL };

ObAnim* AnimOf(UiItem* item) { return item ? dynamic_cast<ObAnim*>(item->GetObject()) : nullptr; }

bool FourLooks(ObAnim* anim) { return anim->GetAnimCount() == 4; }

// A three-animation button has no disabled look and the others one lower.
void Show(UiItem* item, Look look) {
  ObAnim* anim = AnimOf(item);
  if (!anim) return;
  int32_t index = int32_t(look);
  if (!FourLooks(anim)) {
    if (look == LOOK_DISABLED) return;
    --index;
  }
  anim->StartAnim(index, 0.0f, 0, 1.0f);
}

bool ShowsDisabled(ObAnim* anim) {
  int32_t id = -1;
  // The fourth look is what makes id 0 mean disabled; on a three-animation button id 0 is the
  // pressed look, so the count must be tested first.
  return FourLooks(anim) && anim->GetAnimID(&id) == 0 && id == 0;
}

bool OnItem(const UiEvent* event) { return event->code == UI_EVENT_ENTER || event->code == UI_EVENT_CURSOR; }

bool CubePuzzleMode() { return g_GameGlobals.CameraMode == 4; }

}  // namespace

void ButtonShowNormal(UiItem* item) { Show(item, LOOK_NORMAL); }
void ButtonShowPressed(UiItem* item) { Show(item, LOOK_PRESSED); }
void ButtonShowHover(UiItem* item) { Show(item, LOOK_HOVER); }
void ButtonShowDisabled(UiItem* item) { Show(item, LOOK_DISABLED); }

void ButtonCursorFeedback(ObBase*, UiEvent* event) {
  UiItem* item = event->item;
  ObAnim* anim = AnimOf(item);
  if (!anim || !item->GetCursorInteractive() || ShowsDisabled(anim)) return;
  ButtonCursorState& c = ButtonCursor;
  if (OnItem(event)) {
    if (CubePuzzleMode()) R0SystemShowCursor();
    if (event->value & 1) {
      // The first item met with the mouse button down stays armed until a release or a leave, and
      // later cursor events do not restart its animation.
      if (!c.pressed) {
        c.pressed = item;
        ButtonShowPressed(item);
      }
    } else if (!c.hover) {
      c.hover = item;
      ButtonShowHover(item);
    }
    c.highlighted = item;
  } else if (event->code == UI_EVENT_LEAVE) {
    if (CubePuzzleMode()) R0SystemHideCursor();
    ButtonShowNormal(item);
    // Leaving disarms as well, so pressing a button, dragging off it and letting go does nothing.
    c.hover = c.pressed = c.highlighted = nullptr;
  }
}

void TextCursorHighlight(ObBase*, UiEvent* event) {
  UiText* text = dynamic_cast<UiText*>(event->item);
  if (!text || !text->GetCursorInteractive()) return;
  ButtonCursorState& c = ButtonCursor;
  if (OnItem(event)) {
    if (event->value & 1) c.pressed = text;
    // There is one savedColour, so the colour is read only while nothing is highlighted. Reading
    // it on each cursor event would save the red and lose the real colour.
    if (!c.highlighted) {
      text->GetTextColor(c.savedColour);
      text->SetTextColor(1, 0, 0);
      c.highlighted = text;
    }
  } else if (event->code == UI_EVENT_LEAVE && c.highlighted == text) {
    text->SetTextColor(c.savedColour[0], c.savedColour[1], c.savedColour[2]);
    c.highlighted = nullptr;
  }
}

bool ButtonReleased(UiEvent* event) {
  if (event->code != UI_EVENT_CURSOR || !(event->value & 2)) return false;
  // The item is tested for null first, or a release over nothing would match an empty pressed
  // pointer. The comparison must also come before the disarming below.
  const bool armed = event->item && event->item == ButtonCursor.pressed;
  ButtonCursor.pressed = nullptr;
  return armed;
}

uint32_t ButtonTypeOf(UiEvent* event) {
  ObPosition* object = event->item ? event->item->GetObject() : nullptr;
  // The zero matches none of the front end's button types, so callers can compare the result
  // directly.
  return object ? uint32_t(object->GetType()) : 0;
}
