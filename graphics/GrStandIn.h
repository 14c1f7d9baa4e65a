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

// What cameras and drawn objects call of the graphics manager's channels.
class ObCamera;
class ObDraw;
uint32_t  GrGraphicsManagerGetChannelCapacity();
uint32_t  GrGraphicsManagerGetChannelCount();
ObCamera* GrGraphicsManagerGetChannelCamera(uint32_t channel);  // null for a channel without one
int       GrGraphicsManagerAddDrawObject(ObDraw* object);
int       GrGraphicsManagerRemoveCamera(ObCamera* camera);
int       GrGraphicsManagerAddCameraText(ObCamera* camera, const char* text, const void* attributes, int x, int y);

// What drawn objects call of the draw objects' bones and facing.
int R0GrObjectGetBoneCount(const R0GrObject* object);
int R0GrObjectFindBoneID(const R0GrObject* object, const char* name);  // -2 none
int R0GrObjectGetBoneMatrix(R0GrObject* object, int bone, MpMatrix43* out);
int R0GrObjectGetFacingMode(const R0GrObject* object);
int R0GrObjectSetFacingMode(R0GrObject* object, int mode);


int  R0ParticleSystemInit(uint32_t count, uint32_t slots);
void R0ParticleSystemShutDown();
