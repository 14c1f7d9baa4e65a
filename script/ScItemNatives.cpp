// Interface-item natives: the flags and place every item has, the object it
// shows, the mark and state of controls, and the text natives, which take a
// text item or else an edit field. A bad handle, an item of the wrong kind
// or an unreadable cell or array gives -3 and changes nothing.
#include "ScGameNativesInternal.h"
#include "ObPosition.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UtString.h"

namespace {

UiItem* itemArg(const cell* params) { return ScItemArg(ScArg(params, 1)); }

// Runs op on the text item, or else the edit field, of argument 1.
template <typename Op> cell onText(const cell* params, Op op) {
  UiItem* item = itemArg(params);
  if (auto* text = dynamic_cast<UiText*>(item))
    return op(text);
  if (auto* edit = dynamic_cast<UiEditControl*>(item))
    return op(edit);
  return SC_BAD_ARGUMENT;
}

// The four rectangle cells of arguments 2 to 5, all checked first.
bool rectCells(AMX* amx, const cell* params, cell* out[4]) {
  for (int i = 0; i < 4; i++)
    if (!(out[i] = ScOutCell(amx, ScArg(params, 2 + i))))
      return false;
  return true;
}

void writeRect(cell* out[4], const int32_t rect[4]) {
  for (int i = 0; i < 4; i++)
    *out[i] = rect[i];
}

// A colour in script memory: four float cells.
cell* colourCells(AMX* amx, const cell* params) { return amxNativeCells(amx, ScArg(params, 2), 4); }

template <typename Get> cell getColour(AMX* amx, const cell* params, Get get) {
  cell* cells = colourCells(amx, params);
  if (!cells)
    return SC_BAD_ARGUMENT;
  return onText(params, [&](auto* t) {
    float colour[4];
    memcpy(colour, cells, sizeof colour);  // what the item does not fill stays
    get(t, colour);
    memcpy(cells, colour, sizeof colour);
    return 0;
  });
}

template <typename Set> cell setColour(AMX* amx, const cell* params, Set set) {
  cell* cells = colourCells(amx, params);
  if (!cells)
    return SC_BAD_ARGUMENT;
  float colour[4];
  memcpy(colour, cells, sizeof colour);
  return onText(params, [&](auto* t) {
    set(t, colour);
    return 0;
  });
}

}  // namespace

// Every item ---------------------------------------------------------------------------

SC_NATIVE(n_UiItemGetType) {
  (void)amx;
  UiItem* item = itemArg(params);
  return item ? item->GetType() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiItemGetInterface) {
  (void)amx;
  UiItem* item = itemArg(params);
  return item ? ScInterfaceHandle(item->GetInterface()) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiItemGetPriority) {
  (void)amx;
  UiItem* item = itemArg(params);
  return item ? item->GetPriority() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiItemSetPriority) {
  (void)amx;
  UiItem* item = itemArg(params);
  if (!item)
    return SC_BAD_ARGUMENT;
  item->SetPriority(ScArg(params, 2));
  return 0;
}

SC_NATIVE(n_UiItemGetObject) {
  (void)amx;
  UiItem* item = itemArg(params);
  return item ? ScObjectHandle(item->GetObject()) : SC_BAD_ARGUMENT;
}

// Only a positioned object can stand where an item is.
SC_NATIVE(n_UiItemSetObject) {
  (void)amx;
  UiItem* item = itemArg(params);
  auto* object = dynamic_cast<ObPosition*>(ScObjectArg(ScArg(params, 2)));
  if (!item || !object)
    return SC_BAD_ARGUMENT;
  item->SetObject(object);
  return 0;
}

SC_NATIVE(n_UiItemGetVisibility) {
  (void)amx;
  return ScGetSwitch(itemArg(params), &UiItem::GetVisibility);
}

SC_NATIVE(n_UiItemSetVisibility) {
  (void)amx;
  return ScSetSwitch(itemArg(params), &UiItem::SetVisibility, ScArg(params, 2));
}

SC_NATIVE(n_UiItemGetCursorInteractive) {
  (void)amx;
  return ScGetSwitch(itemArg(params), &UiItem::GetCursorInteractive);
}

SC_NATIVE(n_UiItemSetCursorInteractive) {
  (void)amx;
  return ScSetSwitch(itemArg(params), &UiItem::SetCursorInteractive, ScArg(params, 2));
}

SC_NATIVE(n_UiItemGetPixelAlphaCheck) {
  (void)amx;
  return ScGetSwitch(itemArg(params), &UiItem::GetPixelAlphaCheck);
}

SC_NATIVE(n_UiItemSetPixelAlphaCheck) {
  (void)amx;
  return ScSetSwitch(itemArg(params), &UiItem::SetPixelAlphaCheck, ScArg(params, 2));
}

SC_NATIVE(n_UiItemGetPosition) {
  UiItem* item = itemArg(params);
  cell* x = ScOutCell(amx, ScArg(params, 2));
  cell* y = ScOutCell(amx, ScArg(params, 3));
  if (!item || !x || !y)
    return SC_BAD_ARGUMENT;
  int32_t px, py;
  item->GetPosition(&px, &py);
  *x = px, *y = py;
  return 0;
}

SC_NATIVE(n_UiItemSetPosition) {
  (void)amx;
  UiItem* item = itemArg(params);
  if (!item)
    return SC_BAD_ARGUMENT;
  item->SetPosition(ScArg(params, 2), ScArg(params, 3));
  return 0;
}

// Controls -----------------------------------------------------------------------------

SC_NATIVE(n_UiItemGetMark) {
  (void)amx;
  return ScGetSwitch<UiItem>(dynamic_cast<UiControl*>(itemArg(params)), &UiItem::GetMark);
}

SC_NATIVE(n_UiItemSetMark) {
  (void)amx;
  return ScSetSwitch<UiItem>(dynamic_cast<UiControl*>(itemArg(params)), &UiItem::SetMark, ScArg(params, 2));
}

SC_NATIVE(n_UiItemGetState) {
  (void)amx;
  auto* control = dynamic_cast<UiControl*>(itemArg(params));
  return control ? control->GetState() : SC_BAD_ARGUMENT;
}

// A plain control is on (1) or off (0); an edit field knows only idle and
// editing, so on starts editing.
SC_NATIVE(n_UiItemSetState) {
  (void)amx;
  auto* control = dynamic_cast<UiControl*>(itemArg(params));
  if (!control)
    return SC_BAD_ARGUMENT;
  int32_t on = dynamic_cast<UiEditControl*>(control) ? UI_EDIT_EDITING : 1;
  control->SetState(ScArg(params, 2) ? on : 0);
  return 0;
}

// Texts and edit fields ----------------------------------------------------------------

// The array is read as a text and the item's text fetched, but nothing goes
// back: the native has no size to bound a write into the script's array.
SC_NATIVE(n_UiItemGetText) {
  AmxText room;
  if (!amxNativeReadText(amx, ScArg(params, 2), &room))
    return SC_BAD_ARGUMENT;
  return onText(params, [](auto* t) {
    UtString text;
    t->GetText(&text);
    return 0;
  });
}

SC_NATIVE(n_UiItemSetText) {
  UtString text;
  ScGetScriptText(amx, ScArg(params, 2), &text);
  return onText(params, [&](auto* t) {
    t->SetText(text);
    return 0;
  });
}

SC_NATIVE(n_UiItemGetTransparency) {
  (void)amx;
  return onText(params, [](auto* t) { return (cell)(uint16_t)t->GetTransparency(); });
}

SC_NATIVE(n_UiItemSetTransparency) {
  (void)amx;
  return onText(params, [&](auto* t) {
    t->SetTransparency(ScArg(params, 2));
    return 0;
  });
}

SC_NATIVE(n_UiItemGetFontStyle) {
  (void)amx;
  return onText(params, [](auto* t) { return ScFontHandle(t->GetFontStyle()); });
}

// A font a script got from an item, or 0 for the plain font; any other cell
// is no font.
SC_NATIVE(n_UiItemSetFontStyle) {
  (void)amx;
  cell handle = ScArg(params, 2);
  R0GrFont* font = ScFontArg(handle);
  if (handle && !font)
    return SC_BAD_ARGUMENT;
  return onText(params, [&](auto* t) {
    t->SetFontStyle(font);
    return 0;
  });
}

SC_NATIVE(n_UiItemGetAlignmentFlags) {
  (void)amx;
  return onText(params, [](auto* t) { return (cell)t->GetAlignmentFlags(); });
}

SC_NATIVE(n_UiItemSetAlignmentFlags) {
  (void)amx;
  return onText(params, [&](auto* t) {
    t->SetAlignmentFlags((uint32_t)ScArg(params, 2));
    return 0;
  });
}

SC_NATIVE(n_UiItemGetRect) {
  cell* out[4];
  if (!rectCells(amx, params, out))
    return SC_BAD_ARGUMENT;
  return onText(params, [&](auto* t) {
    int32_t rect[4] = {};
    t->GetRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    writeRect(out, rect);
    return 0;
  });
}

// The rectangle the text needs; an edit field has none to measure.
SC_NATIVE(n_UiItemGetRenderRect) {
  auto* text = dynamic_cast<UiText*>(itemArg(params));
  cell* out[4];
  if (!text || !rectCells(amx, params, out))
    return SC_BAD_ARGUMENT;
  int32_t rect[4] = {};
  text->GetRenderRect(&rect[0], &rect[1], &rect[2], &rect[3]);
  writeRect(out, rect);
  return 0;
}

SC_NATIVE(n_UiItemSetRect) {
  (void)amx;
  return onText(params, [&](auto* t) {
    t->SetRect(ScArg(params, 2), ScArg(params, 3), ScArg(params, 4), ScArg(params, 5));
    return 0;
  });
}

SC_NATIVE(n_UiItemFitRect) {
  (void)amx;
  return onText(params, [](auto* t) {
    t->FitRect();
    return 0;
  });
}

SC_NATIVE(n_UiItemGetClipping) {
  (void)amx;
  return onText(params, [](auto* t) { return t->GetClipping() ? 1 : 0; });
}

SC_NATIVE(n_UiItemSetClipping) {
  (void)amx;
  return onText(params, [&](auto* t) {
    t->SetClipping(ScArg(params, 2) != 0);
    return 0;
  });
}

SC_NATIVE(n_UiItemGetTextColor) {
  return getColour(amx, params, [](auto* t, float* c) { t->GetTextColor(c); });
}

SC_NATIVE(n_UiItemSetTextColor) {
  return setColour(amx, params, [](auto* t, const float* c) { t->SetTextColor(c[0], c[1], c[2]); });
}

SC_NATIVE(n_UiItemGetBackgroundColor) {
  return getColour(amx, params, [](auto* t, float* c) { t->GetBackgroundColor(c); });
}

SC_NATIVE(n_UiItemSetBackgroundColor) {
  return setColour(amx, params, [](auto* t, const float* c) { t->SetBackgroundColor(c[0], c[1], c[2]); });
}
