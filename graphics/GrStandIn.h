// What the frame loop and the level change call of the graphics manager,
// and what the emitter objects call of it. These stand in until the
// graphics manager exists; the draw objects' calls come from R0GrObject.h,
// the particle system's start and stop from R0Particle.h (world).
#pragma once
#include <windows.h>

#include <cstdint>

#include "GrGraphicsManager.h"
#include "R0GrFrame.h"
#include "R0GrObject.h"
#include "R0GrSystem.h"
#include "R0GrViewport.h"
#include "R0Texture.h"
#include "R0Particle.h"

// The frame's graphics steps and the level change's.
int  GrGraphicsManagerUpdateChannels();
int  GrGraphicsManagerRender();
void GrGraphicsManagerUnload();
// The level activation's graphics step: the level's channels and its
// graphics parameter, then its background colour when it has one.
int  GrGraphicsManagerActivateLevel(uint32_t channels, uint64_t parameter);
int  GrGraphicsManagerSetBackgroundColor(const float colour[4]);

struct R0Emitter;
// The level's emitters (the real list refuses a 257th with -6).
int  GrGraphicsManagerAddEmitter(R0Emitter* emitter);
int  GrGraphicsManagerRemoveEmitter(R0Emitter* emitter);

// What cameras and drawn objects call of the graphics manager's channels.
class ObCamera;
class ObDraw;
uint32_t  GrGraphicsManagerGetChannelCapacity();
uint32_t  GrGraphicsManagerGetChannelCount();
ObCamera* GrGraphicsManagerGetChannelCamera(uint32_t channel);  // null for a channel without one
int       GrGraphicsManagerAddDrawObject(ObDraw* object);
int       GrGraphicsManagerRemoveCamera(ObCamera* camera);
int       GrGraphicsManagerAddCameraText(ObCamera* camera, const char* text, const void* attributes, int x, int y);

// What drawn objects call of the draw objects' facing.
int R0GrObjectGetFacingMode(const R0GrObject* object);
int R0GrObjectSetFacingMode(R0GrObject* object, int mode);

// What light objects call of the graphics manager's light list (eight
// lights; -6 when full, -5 for a light it does not hold).
class ObLight;
int GrGraphicsManagerAddLight(ObLight* light);
int GrGraphicsManagerRemoveLight(ObLight* light);
