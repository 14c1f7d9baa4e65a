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
