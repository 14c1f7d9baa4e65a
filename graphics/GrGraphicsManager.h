// The graphics manager: everything the engine renders in a frame. It keeps
// one state per level (render channels handed to the switched-on cameras,
// the draw lists drawn objects queue themselves into, each channel's
// interfaces and texts, the shadow-casting lights, the level's emitters,
// the shadow settings) and the default viewport, which is active whenever
// no channel is being rendered.
//
// It drives world objects (cameras, drawn objects, lights) and interfaces,
// which sit above graphics/: a tie the README's layout notes name.
//
// Operations answer 0 or a negative code: -7001 a camera without a
// channel, -7002 a refused setting, -3008 a channel past the capacity, -6
// a full list or a channel past the capacity, -5 not found, -4 out of
// memory.
#pragma once
#include <cstdint>

#include "R0GrViewport.h"

class ObCamera;
class ObDraw;
class ObPosition;
class UiInterface;
struct R0Emitter;

enum : int {
  GR_RESULT_NO_CHANNEL = -7001,
  GR_RESULT_REFUSED = -7002,
  GR_RESULT_CHANNEL_RANGE = -3008,
};
enum : int { GR_CURSOR_TAKEN = 11001, GR_CURSOR_FIRST = 11002 };

// Life cycle. singleChannel may be null; Init answers -4 when the default
// viewport cannot be made.
int           GrGraphicsManagerInit(const int* singleChannel);
void          GrGraphicsManagerShutDown();
int           GrGraphicsManagerPrepareLevel(uint32_t capacity);
// Nothing while a level is active. The capacity is cut to 32 channels.
int           GrGraphicsManagerActivateLevel(uint32_t capacity, uint64_t sortMask);
void          GrGraphicsManagerClearLoading();
void          GrGraphicsManagerUnload();
R0GrViewport* GrGraphicsManagerGetDefaultViewport();
bool          GrGraphicsManagerIsSingleChannel();
bool          GrGraphicsManagerIsActive();

// Per frame.
int GrGraphicsManagerUpdateChannels();
int GrGraphicsManagerAddDrawObject(ObDraw* object);
int GrGraphicsManagerQueueDrawObject(uint32_t channel, ObDraw* object);
int GrGraphicsManagerUnqueueDrawObject(ObDraw* object);
int GrGraphicsManagerAddCameraText(ObCamera* camera, const char* text, const void* attributes, int32_t x, int32_t y);
// The whole frame; the first negative draw result ends it.
int GrGraphicsManagerRender();

// Channels.
uint32_t  GrGraphicsManagerGetChannelCount();
uint32_t  GrGraphicsManagerGetChannelCapacity();  // 0 while no level is active
ObCamera* GrGraphicsManagerGetChannelCamera(uint32_t channel);  // null past the count
ObCamera* GrGraphicsManagerGetFirstCamera();
int       GrGraphicsManagerSetChannelParams(uint32_t channel, int32_t x, int32_t y, int32_t buttons);
int       GrGraphicsManagerSetChannelParamsByMask(uint32_t mask, int32_t x, int32_t y, int32_t buttons);
int       GrGraphicsManagerGetChannelCursor(uint32_t channel, int32_t* x, int32_t* y);
int32_t   GrGraphicsManagerGetChannelButtons(uint32_t channel);
int       GrGraphicsManagerSetChannelSplitPriority(uint32_t channel, uint16_t priority);
int       GrGraphicsManagerAssignCamera(ObCamera* camera);
int       GrGraphicsManagerRemoveCamera(ObCamera* camera);
int       GrGraphicsManagerSetDepthSortPriority(uint16_t priority, uint8_t on);
uint64_t  GrGraphicsManagerGetDepthSortMask();

// Interfaces of a channel, head (front) to tail (back).
int          GrGraphicsManagerAddInterface(uint32_t channel, UiInterface* ui);
int          GrGraphicsManagerInsertInterface(uint32_t channel, UiInterface* other, UiInterface* ui);
int          GrGraphicsManagerInsertInterfaceBehind(uint32_t channel, UiInterface* other, UiInterface* ui);
int          GrGraphicsManagerRemoveInterface(UiInterface* ui);
int          GrGraphicsManagerSetInterfaceFront(UiInterface* ui);
int          GrGraphicsManagerSetInterfaceBack(UiInterface* ui);
int          GrGraphicsManagerMoveInterfaceForward(UiInterface* ui);
int          GrGraphicsManagerMoveInterfaceBackward(UiInterface* ui);
UiInterface* GrGraphicsManagerGetFrontInterface(uint32_t channel);
UiInterface* GrGraphicsManagerGetBackInterface(uint32_t channel);

// Lights (the light objects, positioned objects whose flag 0x20 casts
// shadows) and emitters.
int GrGraphicsManagerAddLight(ObPosition* light);
int GrGraphicsManagerRemoveLight(ObPosition* light);
int GrGraphicsManagerAddEmitter(R0Emitter* emitter);
int GrGraphicsManagerRemoveEmitter(R0Emitter* emitter);
int GrGraphicsManagerFindEmitter(R0Emitter* emitter);

// Settings: on the state, or the defaults of the next level while none exists.
int      GrGraphicsManagerSetShadows(uint8_t on);
int      GrGraphicsManagerSetShadowMapSize(uint32_t texels);
int      GrGraphicsManagerSetShadowColor(const float rgba[4]);
int      GrGraphicsManagerSetShadowDepthOffset(float offset);
int      GrGraphicsManagerSetShadowCameraDistance(float distance);
int      GrGraphicsManagerSetShadowAreaSize(float half);
int      GrGraphicsManagerSetBackgroundColor(const float rgba[4]);
int      GrGraphicsManagerShowGrid(uint8_t on);
int      GrGraphicsManagerSetGridColor(const float rgba[4]);
int      GrGraphicsManagerSetGridSize(int32_t xHalf, int32_t ignored, int32_t zHalf);
uint32_t GrGraphicsManagerGetFrameCount();
