// The loading progress display: a line of text and a bar of 25 cells on a
// plain background, or the game's own drawing through its callback. The
// texts live in fixed buffers: progress is drawn while level heaps are
// swapped and reset, so nothing of it may sit in a level heap.
#include "RsLevelLoad.h"

#include "R0GrFrame.h"
#include "R0GrText.h"
#include "R0String.h"

#include <cstdio>
#include <cstring>

static const char kDefaultText[] = "Loading resources ";
static constexpr uint32_t kTextRoom = 256;
static constexpr int kCells = 25;
static constexpr int kCellWidth = 8;  // pixels of one text cell of the display's font

static uint8_t s_show = 1;
static RsProgressCallback s_callback = nullptr;
static char s_message[kTextRoom];
static uint32_t s_messageLength = 0;
static char s_text[kTextRoom + 32];
static R0String s_textRecord = {0, R0_STRING_ANSI, 0, 0, sizeof s_text, reinterpret_cast<uint8_t*>(s_text)};
static float s_background[4] = {0, 0, 1, 1};
static float s_textColour[4] = {1, 1, 0, 1};
static float s_filled[4] = {1, 1, 0, 1};
static float s_empty[4] = {0, 0, 0, 1};

static int setColour(float* target, const float* colour) {
  if (colour) memcpy(target, colour, 4 * sizeof(float));
  return 0;
}

int RsResourceManager::SetShowProgress(uint8_t show) {
  s_show = show;
  return 0;
}

int RsResourceManager::SetProgressCallback(RsProgressCallback callback) {
  s_callback = callback;
  return 0;
}

// Only 8-bit text is kept; a longer message is cut at the buffer's end.
int RsResourceManager::SetProgressMessage(const R0String* message) {
  s_messageLength = 0;
  if (!message || !message->data || message->length == 0) return 0;
  s_messageLength = message->length < kTextRoom ? message->length : kTextRoom;
  memcpy(s_message, message->data, s_messageLength);
  return 0;
}

int RsResourceManager::SetProgressBackgroundColor(const float colour[4]) { return setColour(s_background, colour); }
int RsResourceManager::SetProgressTextColor(const float colour[4]) { return setColour(s_textColour, colour); }

int RsResourceManager::SetProgressBarColors(const float filled[4], const float empty[4]) {
  setColour(s_filled, filled);
  return setColour(s_empty, empty);
}

const R0String* RsResourceManager::GetProgressText() { return &s_textRecord; }

int RsResourceManager::UpdateProgressText(float fraction) {
  if (!s_show) return 0;
  uint32_t length = s_messageLength;
  if (length) memcpy(s_text, s_message, length);
  else memcpy(s_text, kDefaultText, length = sizeof kDefaultText - 1);
  // In double: a float product would round 0.45f x 100 up to 45.
  double percent = double(fraction) * 100.0;
  unsigned whole = percent > 0 ? unsigned(percent) : 0;
  length += unsigned(snprintf(s_text + length, sizeof s_text - length, "%u%% complete.", whole));
  s_textRecord.length = length < sizeof s_text ? length : sizeof s_text - 1;
  return 0;
}

static void drawBuiltIn(const R0String* text, float fraction, int width, int height) {
  R0GrSetTextColors(s_textColour, s_background);
  R0GrSetTextTransparency(0);
  R0GrDrawText(text, (width - kCellWidth * int(text->length)) / 2, height / 2);

  double cells = double(fraction) * kCells;
  int filled = cells <= 0 ? 0 : cells >= kCells ? kCells : int(cells);
  R0String cell;
  R0StringViewCString(&cell, "  ");
  R0GrSetTextTransparency(2);
  for (int i = 0; i < kCells; ++i) {
    R0GrSetTextColors(s_empty, i < filled ? s_filled : s_empty);
    R0GrDrawText(&cell, (width - 400) / 2 + 2 * kCellWidth * i, height / 2 + 10);
  }
}

bool RsProgressDrawFrame(const R0String* text, float fraction) {
  R0GrViewport* viewport = R0GrGetViewport();
  if (!s_show || !viewport) return false;
  R0GrClear(3, s_background);
  R0GrBeginRender();
  if (s_callback) {
    s_callback(viewport, RsLevelGetActiveSlot()->levelId, fraction);
  } else if (text) {
    int top = 0, bottom = 0, left = 0, right = 0;
    R0GrViewportGetRect(viewport, &top, &bottom, &left, &right);
    drawBuiltIn(text, fraction, right - left + 1, bottom - top + 1);
  }
  return true;
}

int RsResourceManager::DrawProgress(const R0String* text, float fraction) {
  if (!RsProgressDrawFrame(text, fraction)) return 0;
  R0GrEndScene();
  R0GrPresent();
  return 0;
}

void RsProgressStep(float fraction) {
  RsResourceManager::UpdateProgressText(fraction);
  RsResourceManager::DrawProgress(&s_textRecord, fraction);
}

// Test hook kept with the state it resets.
void RsProgressReset() {
  static const float background[4] = {0, 0, 1, 1}, yellow[4] = {1, 1, 0, 1}, black[4] = {0, 0, 0, 1};
  s_show = 1;
  s_callback = nullptr;
  s_messageLength = 0;
  s_textRecord.length = 0;
  setColour(s_background, background);
  setColour(s_textColour, yellow);
  setColour(s_filled, yellow);
  setColour(s_empty, black);
}
