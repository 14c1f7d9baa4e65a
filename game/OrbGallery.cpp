// The orb shooting gallery of camera mode 1: its set-up, the orbs' flight,
// the aiming cursor and the shot.
#include "OrbGallery.h"

#include "ObBase.h"

// Stands in until the orb gallery is built.
void Mode1LevelInit() {}

// Stands in until the orb gallery is built.
int Mode1ShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the orb gallery is built.
void Mode1OrbInit(ObBase*, uint32_t) {}

// Stands in until the orb gallery is built.
int Mode1OrbFlightStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the orb gallery is built.
int Mode1OrbStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the orb gallery is built.
void Mode1CursorInit(ObBase*, uint32_t) {}

// Stands in until the orb gallery is built.
int Mode1AimStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
