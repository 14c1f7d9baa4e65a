// The track choice: eight tracks, their descriptions page by page with the
// operator signs put in, and the start button that sets the flow going.
#include "TrackChoice.h"

#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "ObPosition.h"
#include "QuestionSet.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"
#include "UtTable.h"

#include <new>

namespace {

// Runs the track choice screen. ShowTrackChoice builds the interface and registers
// TrackChoiceCallBack, which turns released buttons into choosing a track, paging, starting or
// going back. Choosing a track loads its table into s_screen, and the page number kept there
// selects the rows to show, with rows that read "br" parting the pages. Whether the panel is
// visible serves as the screen's mode: while it shows, no other track can be chosen, and going
// back closes it instead of leaving the screen.
const char* const TITLES[GAME_TRACK_COUNT] = {
    "Addition Subtraction 1",      "Addition Subtraction 2",      "Addition Subtraction 3",
    "Addition Subtraction 4",      "Multiplication Division 1", "Multiplication Division 2",
    "Multiplication Division 3", "Multiplication Division 4",
};

// The screen's state lives as long as its level: the table is in its heap.
struct TrackScreen {
  UiInterface* ui;
  // Owned here: LoadDescription deletes the old table when it has loaded the next one.
  // TrackChoiceReset only drops the pointer, because by then the level's heap has gone and a
  // delete would touch freed memory.
  UtTable* table;
  // The row count of the table, taken once at loading; Line uses it to tell rows past the end.
  uint32_t rows;
  // Counted from 0. It may stand one past the last page for a moment, until ShowTrackDescription
  // takes it back.
  int32_t page;
};
TrackScreen s_screen = {nullptr, nullptr, 0, 0};

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Null before the interface exists as well as for an unknown id, so the callers test one pointer
// for both cases.
UiItem* Item(int32_t id) { return s_screen.ui ? s_screen.ui->GetItem(id) : nullptr; }

void SetText(int32_t id, const UtString& text) {
  if (UiText* item = dynamic_cast<UiText*>(Item(id))) item->SetText(text);
}

void Play(uint32_t sound) { SnSoundManager::PlaySoundDefault(sound, nullptr); }

// The whole cell has to match, so a line that merely contains "br" inside a word stays ordinary
// text.
bool IsPageBreak(UtString& text) {
  UtString br = Text("br");
  return R0StringCompare(text.GetRecord(), br.GetRecord(), 0) == 0;
}

// Column 0 of the row; a row past the end reads as a blank.
UtString Line(uint32_t row) {
  UtString line = Text(" ");
  if (s_screen.table && row < s_screen.rows) s_screen.table->GetStringCell(row, 0, line);
  return line;
}

void ShowPageButtons(bool show) {
  for (int32_t id : {TRACK_PAGE_NEXT_ITEM, TRACK_PAGE_PREVIOUS_ITEM})
    if (UiItem* button = Item(id)) button->SetVisibility(show);
}

void ShowPage(uint32_t start) {
  // All lines are blanked first because the page may end early. With rows "a", "b", "br" only two
  // lines are filled, and the other three would otherwise keep the last page's text.
  for (uint32_t i = 0; i < TRACK_DESCRIPTION_LINES; ++i) SetText(TRACK_FIRST_LINE_ITEM + int32_t(i), Text(" "));
  for (uint32_t i = 0; i < TRACK_DESCRIPTION_LINES; ++i) {
    UtString line = Line(start + i);
    if (IsPageBreak(line)) break;
    ConvertOperatorSigns(&line);
    QuestionText shown;
    StoreQuestionText(&shown, line);
    SetText(TRACK_FIRST_LINE_ITEM + int32_t(i), shown);
  }
}

bool PanelShown() {
  UiItem* panel = Item(TRACK_PANEL_ITEM);
  return panel && panel->GetVisibility();
}

void ShowPanel(bool show) {
  if (UiItem* panel = Item(TRACK_PANEL_ITEM)) panel->SetVisibility(show);
}

void LoadDescription(int32_t track) {
  UtTable* table = new UtTable;
  if (!table) return;
  RsResourceManager::LoadTable(TRACK_DESCRIPTION_FIRST + uint32_t(track), table);
  delete s_screen.table;
  s_screen.table = table;
  s_screen.rows = table->GetRowCount();
}

void ChooseTrack(UiItem* button) {
  // The buttons' ids run in track order, so the distance from the first one is the track:
  // 0x82000005 gives 3.
  const int32_t track = button->GetType() - TRACK_FIRST_BUTTON_ITEM;
  if (PanelShown() || track < 0 || track >= int32_t(GAME_TRACK_COUNT)) return;
  ShowPanel(true);
  ButtonShowNormal(Item(TRACK_START_ITEM));
  Play(SOUND_CHOOSE);
  g_GameGlobals.TrackIndex = track;
  LoadDescription(track);
  // The page has to be back at 0 before the description is shown, or the new track would open at
  // the page where the last one was left.
  s_screen.page = 0;
  ShowTrackDescription(true);
}

// Goes back one stage at a time: an open panel is closed and the start button disabled, and only a
// second press, with the panel hidden, loads the sign-in screen.
void Back() {
  if (!PanelShown()) {
    FrontEndScreen = FRONT_END_SIGN_IN;
    RsResourceManager::LoadLevel(FRONT_END_LEVEL, nullptr);
    return;
  }
  ShowTrackDescription(false);
  ShowPanel(false);
  ButtonShowDisabled(Item(TRACK_START_ITEM));
  SetText(TRACK_NOTE_ITEM, Text(" "));
}

}  // namespace

const char* TrackTitle(int32_t track) {
  return track >= 0 && track < int32_t(GAME_TRACK_COUNT) ? TITLES[track] : nullptr;
}

void TrackChoiceReset() { s_screen = {nullptr, nullptr, 0, 0}; }

int32_t TrackDescriptionPage() { return s_screen.page; }

void ShowTrackChoice() {
  // The last screen's table went with its level.
  TrackChoiceReset();
  FrontEndScreen = FRONT_END_TRACK_CHOICE;
  UiInterface* ui = RsResourceManager::CreateInterface(TRACK_CHOICE_INTERFACE, 0);
  // Set before any item is looked up, since Item answers null for every id while this pointer is
  // null.
  s_screen.ui = ui;
  if (ui) {
    GrGraphicsManagerAddInterface(0, ui);
    ui->SetVisibility(true);
    ui->SetEventCallback(TrackChoiceCallBack);
  }
  ShowExitButton();
  if (!ui) return;
  if (UiItem* panel = Item(TRACK_PANEL_ITEM)) {
    panel->SetVisibility(false);
    panel->SetCursorInteractive(false);
  }
  ButtonShowDisabled(Item(TRACK_START_ITEM));
  for (int32_t i = 0; i < int32_t(GAME_TRACK_COUNT); ++i)
    if (UiItem* button = Item(TRACK_FIRST_BUTTON_ITEM + i)) button->SetPixelAlphaCheck(false);
  ShowTrackDescription(false);
}

int TrackChoiceCallBack(UiEvent* event) {
  if (DialogState.open || event->source != UI_SOURCE_CURSOR) return 0;
  ObBase* button = event->item ? event->item->GetObject() : nullptr;
  ButtonCursorFeedback(button, event);
  TextCursorHighlight(button, event);
  if (!ButtonReleased(event)) return 0;
  switch (ButtonTypeOf(event)) {
  case BUTTON_TRACK: ChooseTrack(event->item); break;
  case BUTTON_START:
    // The row is put before the first one, and this has to happen before AdvanceToRow is called.
    g_GameGlobals.RowIndex = -1;
    Play(SOUND_CHOOSE);
    AdvanceToRow(false, 0);
    break;
  case BUTTON_NEXT_PAGE:
    Play(SOUND_PAGE);
    // Raised without a check: ShowTrackDescription lowers it again when there is no such page. On
    // the last of two pages it goes from 1 to 2 and back to 1, and the text stays.
    ++s_screen.page;
    ShowTrackDescription(true);
    break;
  case BUTTON_PREVIOUS_PAGE:
    Play(SOUND_PAGE);
    if (s_screen.page > 0) {
      --s_screen.page;
      ShowTrackDescription(true);
    }
    break;
  case BUTTON_BACK: Back(); break;
  default: break;
  }
  return 0;
}

void ShowTrackDescription(bool show) {
  if (!show) {
    for (int32_t id = TRACK_TITLE_ITEM; id <= TRACK_LAST_TEXT_ITEM; ++id) SetText(id, Text(" "));
    ShowPageButtons(false);
    return;
  }
  if (const char* title = TrackTitle(g_GameGlobals.TrackIndex)) SetText(TRACK_TITLE_ITEM, Text(title));
  ShowPageButtons(true);
  uint32_t start = 0;
  if (!FindDescriptionPage(s_screen.table, s_screen.page, &start)) {
    --s_screen.page;
    return;
  }
  ShowPage(start);
}

// Page n starts on the row after the n-th break. With rows "a", "b", "br", "c", page 1 starts at
// row 3 and page 2 is not found, which leaves startRow untouched. A break in the very last row
// still opens a page, one without any rows.
bool FindDescriptionPage(UtTable* table, int32_t page, uint32_t* startRow) {
  if (page <= 0) {
    *startRow = 0;
    return page == 0;
  }
  int32_t breaks = 0;
  const uint32_t rows = table ? table->GetRowCount() : 0;
  for (uint32_t row = 0; row < rows; ++row) {
    UtString text;
    if (table->GetStringCell(row, 0, text) != 0 || !IsPageBreak(text)) continue;
    if (++breaks == page) {
      *startRow = row + 1;
      return true;
    }
  }
  return false;
}

// Works in place: each sign takes exactly one character unit, as the letter or slash did, so the
// length read at the start stays right throughout the loop.
void ConvertOperatorSigns(UtString* text) {
  R0String* record = text->GetRecord();
  const uint32_t length = R0StringGetLength(record);
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t size = 0, encoding = 0;
    void* at = R0StringGetCharPtr(record, int32_t(i), &size, &encoding);
    if (!at) break;
    // The unit's size decides how it is read and written back; using the wrong width would take in
    // or overwrite the neighbouring character.
    const uint32_t c = size == 2 ? *static_cast<uint16_t*>(at) : *static_cast<uint8_t*>(at);
    const uint32_t sign = c == 'x' || c == 'X' ? 0xD7 : c == '/' ? 0xF7 : 0;
    if (!sign) continue;
    // The two signs have the same code in the 8-bit page and in UTF-16.
    if (size == 2) *static_cast<uint16_t*>(at) = uint16_t(sign);
    else *static_cast<uint8_t*>(at) = uint8_t(sign);
  }
}
