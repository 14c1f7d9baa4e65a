// What the frame loop and the level change call of the graphics manager,
// and what the graphics services' start and stop call of the particle
// system. These stand in until the graphics manager and the particle system
// exist; the draw objects' calls come from R0GrObject.h.
#pragma once
#include <windows.h>

#include <cstdint>

#include "GrGraphicsManager.h"
#include "R0GrFrame.h"
#include "R0GrObject.h"
#include "R0GrSystem.h"
#include "R0GrViewport.h"
#include "R0Texture.h"

// The frame's graphics steps and the level change's.
int  GrGraphicsManagerUpdateChannels();
int  GrGraphicsManagerRender();
void GrGraphicsManagerUnload();
// The level activation's graphics step: the level's channels and its
// graphics parameter, then its background colour when it has one.
int  GrGraphicsManagerActivateLevel(uint32_t channels, uint64_t parameter);
int  GrGraphicsManagerSetBackgroundColor(const float colour[4]);


int  R0ParticleSystemInit(uint32_t count, uint32_t slots);
void R0ParticleSystemShutDown();
