// The track choice: eight tracks, their descriptions and the start button.
#pragma once
#include <cstdint>

class UtString;
class UtTable;
struct UiEvent;

constexpr uint32_t TRACK_CHOICE_INTERFACE = 0x81F00001;
constexpr uint32_t TRACK_DESCRIPTION_FIRST = 0x81C00010;  // one table a track, in track order
constexpr uint32_t TRACK_DESCRIPTION_LINES = 5;           // shown on one page
// Items of the screen.
enum : int32_t {
  TRACK_PAGE_NEXT_ITEM = int32_t(0x82000000),
  TRACK_PAGE_PREVIOUS_ITEM = int32_t(0x82000001),
  TRACK_FIRST_BUTTON_ITEM = int32_t(0x82000002),  // button i is track i
  TRACK_START_ITEM = int32_t(0x8200000A),
  TRACK_PANEL_ITEM = int32_t(0x8200000D),
  TRACK_NOTE_ITEM = int32_t(0x82100016),
  TRACK_TITLE_ITEM = int32_t(0x82100017),
  TRACK_FIRST_LINE_ITEM = int32_t(0x82100019),
  TRACK_LAST_TEXT_ITEM = int32_t(0x8210001E),
};

// The title of a track; null past the eighth.
const char* TrackTitle(int32_t track);

// Builds the track choice screen of the front end.
void ShowTrackChoice();
int  TrackChoiceCallBack(UiEvent* event);
// Fills the description panel with the current page, or clears it; a page
// past the last leaves everything as it was.
void ShowTrackDescription(bool show);
// The first row of the page (pages end at rows that read "br"); page 0 always
// starts at row 0.
bool FindDescriptionPage(UtTable* table, int32_t page, uint32_t* startRow);
// Every "x" and "X" becomes the multiplication sign, every "/" the division
// sign (bytes 215 and 247 of the code page), in words too.
void ConvertOperatorSigns(UtString* text);
// The screen's description table and page, back to none.
void TrackChoiceReset();
// The page the panel shows (for the screen's callers and tests).
int32_t TrackDescriptionPage();
