// The orb shooting gallery of camera mode 1: its set-up, the orbs' flight,
// the aiming cursor and the shot.
#pragma once
#include <cstdint>

class ObBase;

void Mode1LevelInit();
int  Mode1ShotStep(ObBase* object, uint32_t argument);
void Mode1OrbInit(ObBase* object, uint32_t argument);
int  Mode1OrbFlightStep(ObBase* object, uint32_t argument);
int  Mode1OrbStep(ObBase* object, uint32_t argument);
void Mode1CursorInit(ObBase* object, uint32_t argument);
int  Mode1AimStep(ObBase* object, uint32_t argument);
