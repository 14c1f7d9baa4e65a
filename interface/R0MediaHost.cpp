// The media player host: creation with the player's start-up properties,
// volume and balance on the engine's scale, and the sink's event map.
#include "R0MediaHost.h"

#include "R0HostedWindow.h"

#include <algorithm>
#include <new>

const GUID DIID__MediaPlayerEventSink = {0x6BF52A51, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
static const GUID kSettings = {0x9104D1AB, 0x80C9, 0x4FED, {0xAB, 0xF0, 0x2E, 0x64, 0x17, 0xA6, 0xDF, 0x14}};
static const GUID kControls = {0x74C09E02, 0xF828, 0x11D2, {0xA7, 0x4B, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x6E}};
static const wchar_t kPlayerClass[] = L"{6BF52A52-394A-11D3-B153-00C04F79FAA6}";

// Pointer events carry (button, shift, x, y): x in the high half, y in the
// low half. Only y's low 16 bits are kept, so a negative y cannot spill
// into x.
static int32_t pointerValue(const R0HostEventArgs* args) {
  if (args->count < 4) return 0;
  return int32_t((uint32_t(args->values[2]) << 16) | (uint32_t(args->values[3]) & 0xFFFF));
}

static int playStateCode(int32_t state) {
  switch (state) {
    case 1: return R0_MEDIA_STOPPED;
    case 2: return R0_MEDIA_PAUSED;
    case 3: return R0_MEDIA_PLAYING;
    case 8: return R0_MEDIA_ENDED;
    default: return -1;
  }
}

// The sink map: the player's dispatch id to the engine's code and value;
// false for events the engine does not take.
static bool mapEvent(int32_t id, const R0HostEventArgs* args, int* code, int32_t* value) {
  const int32_t first = args->count > 0 ? args->values[0] : 0;
  *value = 0;
  switch (id) {
    case 6505: *code = R0_MEDIA_CLICK; *value = pointerValue(args); return true;
    case 6506: *code = R0_MEDIA_DOUBLE_CLICK; *value = pointerValue(args); return true;
    case 6508: *code = R0_MEDIA_KEY; *value = uint16_t(first); return true;
    case 5201: *code = R0_MEDIA_ENDED; return true;
    case 5101: *code = playStateCode(first); return *code >= 0;
    case 6510: case 6511: case 6512: *code = R0_MEDIA_MOUSE_DOWN + (id - 6510); *value = pointerValue(args); return true;
    default: return false;
  }
}

static void sinkEvent(void* context, int32_t id, const R0HostEventArgs* args) {
  CMediaSinkObj* sink = static_cast<CMediaSinkObj*>(context);
  int code;
  int32_t value;
  if (sink->callback && mapEvent(id, args, &code, &value)) sink->callback(sink->host, code, value, sink->slot);
}

R0MediaHost* R0MediaCreate(HWND parent, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, const wchar_t* path) {
  R0MediaHost* host = new (std::nothrow) R0MediaHost{};
  if (!host) return nullptr;
  host->sink = new (std::nothrow) CMediaSinkObj{nullptr, host, nullptr};
  if (!host->sink || !R0HostOpen(parent, x + left, y + top, right - left, bottom - top, kPlayerClass,
                                 &host->window, &host->player)) {
    R0MediaDestroy(host);
    return nullptr;
  }
  const R0HostPort* port = R0HostGetPort();
  port->putText(host->player, nullptr, L"uiMode", L"none");
  port->putInt(host->player, nullptr, L"enableContextMenu", 0);
  port->putInt(host->player, nullptr, L"windowlessVideo", -1);
  port->putInt(host->player, nullptr, L"stretchToFit", -1);
  if (path) port->putText(host->player, nullptr, L"URL", path);
  port->connect(host->player, &DIID__MediaPlayerEventSink, sinkEvent, host->sink);
  SetWindowPos(host->window, nullptr, 0, 0, right - left + 1, bottom - top + 1, SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(host->window, SW_SHOW);
  R0MediaSetVolume(host, 255);
  return host;
}

int R0MediaDestroy(R0MediaHost* host) {
  if (!host) return 0;
  R0HostClose(host->window, host->player);
  delete host->sink;
  delete host;
  return 0;
}

int R0MediaShow(R0MediaHost* host) {
  ShowWindow(host->window, SW_SHOW);
  return 0;
}

int R0MediaHide(R0MediaHost* host) {
  ShowWindow(host->window, SW_HIDE);
  return 0;
}

int R0MediaMove(R0MediaHost* host, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  R0HostedMoveWindow(host->window, left, top, right, bottom);
  return 0;
}

int R0MediaSetCallback(R0MediaHost* host, R0MediaCallback callback, R0MovieSlot* slot) {
  host->sink->callback = callback;
  host->sink->slot = slot;
  return 0;
}

int R0MediaSetURL(R0MediaHost* host, const wchar_t* path) {
  R0HostGetPort()->putText(host->player, nullptr, L"URL", path);
  return 0;
}

// The stored engine value goes to the player as stored x 100 / 255.
static void putScaled(R0MediaHost* host, const wchar_t* name, int32_t* stored, int32_t value, int32_t lowest) {
  *stored = std::clamp(value, lowest, int32_t(255));
  R0HostGetPort()->putInt(host->player, &kSettings, name, *stored * 100 / 255);
}

// The stored value changes only when the player's differs from what the
// stored value gives, so a value set here reads back unchanged.
static void getScaled(R0MediaHost* host, const wchar_t* name, int32_t* stored, int32_t* out) {
  int32_t player = 0;
  if (R0HostGetPort()->getInt(host->player, &kSettings, name, &player) == 0 && player != *stored * 100 / 255)
    *stored = player * 255 / 100;
  *out = *stored;
}

int R0MediaSetVolume(R0MediaHost* host, int32_t volume) {
  putScaled(host, L"volume", &host->volume, volume, 0);
  return 0;
}

int R0MediaGetVolume(R0MediaHost* host, int32_t* volume) {
  getScaled(host, L"volume", &host->volume, volume);
  return 0;
}

int R0MediaSetBalance(R0MediaHost* host, int32_t balance) {
  putScaled(host, L"balance", &host->balance, balance, -255);
  return 0;
}

int R0MediaGetBalance(R0MediaHost* host, int32_t* balance) {
  getScaled(host, L"balance", &host->balance, balance);
  return 0;
}

int R0MediaPlay(R0MediaHost* host) {
  R0HostGetPort()->call(host->player, &kControls, L"play", nullptr);
  return 0;
}

int R0MediaPause(R0MediaHost* host) {
  R0HostGetPort()->call(host->player, &kControls, L"pause", nullptr);
  return 0;
}

int R0MediaStop(R0MediaHost* host) {
  R0HostGetPort()->call(host->player, &kControls, L"stop", nullptr);
  return 0;
}
