// The mission HUD: the question line, the objective, the wrong-answer
// flash, the hero's face and the health meter, refreshed once a frame.
#pragma once
#include <cstdint>

#include "UtStrFixed.h"

class ObDraw;
class UiInterface;

constexpr uint32_t HUD_INTERFACE = 0x21F00000;
constexpr int32_t HUD_QUESTION_ITEMS[2] = {0x2210000F, 0x22100010};
constexpr int32_t HUD_OBJECTIVE_ITEMS[2] = {0x2210000D, 0x2210000E};
constexpr int32_t HUD_FLASH_ITEMS[2] = {0x2200000B, 0x2200000C};
constexpr int32_t HUD_FACE_ITEM = 0x22000000;
constexpr int32_t HUD_METER_ITEM = 0x22000004;

struct HudState {
  UtStrFixed<512> lastQuestion;
  UtStrFixed<256> lastObjective;
  int32_t lastHealth = -1;
  int32_t blinkTimer = 1000;
  int32_t vehicleFaceItem = HUD_FACE_ITEM;  // the face while the camera mode is 3
};

extern HudState g_Hud;

void HudReset();
// Against the game's HUD interface (g_GameGlobals.HudInterface); nothing
// without one.
void HudUpdate();
// Segment i of the meter is its material slot i.
void HealthMeterUpdate(ObDraw* meter, int32_t lost);
// The colour of segment i with lost segments at the blink timer's value.
void HealthSegmentColor(int32_t segment, int32_t lost, int32_t blinkTimer, float rgba[4]);
// The vehicle levels' face in place of the hero's.
void HudFaceSwitch(int32_t item);
// The objective of the mission kind for question q of n.
void HudObjective(int32_t kind, int32_t q, int32_t n, UtString* out);
