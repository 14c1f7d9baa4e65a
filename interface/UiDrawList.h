// Draw lists: what an interface shows, one entry per item, kept in
// decreasing priority. An entry knows its kind of content (a draw object,
// a text record, an edit box, a media or Shockwave window), its screen
// position, placement, scale and flags, and draws, places, picks and
// destroys its content by that kind.
#pragma once
#include <cstdint>

#include "MpMatrix43.h"
#include "MpSegment.h"
#include "R0Texture.h"

class UiItem;
struct R0GrViewport;

enum : uint32_t {
  UI_DRAW_NOTHING = 0,
  UI_DRAW_OBJECT = 1,
  UI_DRAW_TEXT = 2,
  UI_DRAW_EDIT = 4,
  UI_DRAW_MOVIE = 16,
  UI_DRAW_SHOCKWAVE = 32,
};

enum : uint32_t {
  UI_ENTRY_VISIBLE = 0x1,
  UI_ENTRY_CURSOR = 0x2,          // cursor-interactive
  UI_ENTRY_CAMERA_ALIGNED = 0x4,  // keeps its orientation relative to the camera
  UI_ENTRY_PIXEL_ALPHA = 0x8,     // transparent pixels miss
  UI_ENTRY_FACE_CAMERA = 0x10,
};

struct UiItemDrawEntry {
  uint32_t kind;
  void* data;
  UiItem* owner;
  uint32_t flags;
  MpMatrix43 baseOrientation;
  MpMatrix43 matrix;
  MpVector3D scale;
  int32_t screenX, screenY;
  int32_t priority;
  float depth;
};

struct UiDrawList {
  uint16_t count;
  uint16_t capacity;
  UiItemDrawEntry** entries;
};

UiDrawList*      UiDrawListCreate(uint16_t capacity);  // null without memory
void             UiDrawListDestroy(UiDrawList* list, bool destroyData);
uint16_t         UiDrawListGetCount(const UiDrawList* list);
UiItemDrawEntry* UiDrawListGetEntry(const UiDrawList* list, int index);
UiItemDrawEntry* UiDrawListAdd(UiDrawList* list, uint32_t kind, int x, int y, int priority, void* data, UiItem* owner);
int              UiDrawListRemove(UiDrawList* list, UiItemDrawEntry* entry, bool destroyData);  // 1 when absent
void             UiDrawListSort(UiDrawList* list);

void UiDrawEntryDestroyData(UiItemDrawEntry* entry);
int  UiDrawEntryPlace(UiItemDrawEntry* entry, R0GrViewport* viewport);  // 0 for a 3D placement
int  UiDrawEntryDraw(UiItemDrawEntry* entry, const MpMatrix43* matrix, const MpVector3D* scale);
int  UiDrawEntryDrawToTexture(UiItemDrawEntry* entry, const MpMatrix43* matrix, const MpVector3D* scale,
                              R0TextureHandle texture);
bool UiDrawEntryHitTest(UiItemDrawEntry* entry, const MpSegment* pickRay, int x, int y, MpVector3D* contact);
void UiDrawEntryGetScreenRect(UiItemDrawEntry* entry, int* left, int* top, int* right, int* bottom);
void UiDrawEntryDrawOutline(UiItemDrawEntry* entry);

void  UiDrawEntrySetScreenPos(UiItemDrawEntry* entry, int x, int y);
void  UiDrawEntryGetScreenPos(const UiItemDrawEntry* entry, int* x, int* y);
void  UiDrawEntrySetPriority(UiItemDrawEntry* entry, int priority);  // then UiDrawListSort
int   UiDrawEntryGetPriority(const UiItemDrawEntry* entry);
void  UiDrawEntrySetScale(UiItemDrawEntry* entry, const MpVector3D* scale);
void  UiDrawEntryGetScale(const UiItemDrawEntry* entry, MpVector3D* scale);
int   UiDrawEntrySetDepth(UiItemDrawEntry* entry, float depth);  // -1 below 0.00001
float UiDrawEntryGetDepth(const UiItemDrawEntry* entry);
void  UiDrawEntrySetOrientation(UiItemDrawEntry* entry, const MpMatrix43* orientation);
void  UiDrawEntrySetVisible(UiItemDrawEntry* entry, bool on);
bool  UiDrawEntryIsVisible(const UiItemDrawEntry* entry);
void  UiDrawEntrySetCursorInteractive(UiItemDrawEntry* entry, bool on);
bool  UiDrawEntryIsCursorInteractive(const UiItemDrawEntry* entry);
void  UiDrawEntrySetPixelAlpha(UiItemDrawEntry* entry, bool on);
bool  UiDrawEntryGetPixelAlpha(const UiItemDrawEntry* entry);
void  UiDrawEntrySetFaceCamera(UiItemDrawEntry* entry, bool on);
bool  UiDrawEntryGetFaceCamera(const UiItemDrawEntry* entry);
void  UiDrawEntrySetCameraAligned(UiItemDrawEntry* entry, bool on);
bool  UiDrawEntryGetCameraAligned(const UiItemDrawEntry* entry);

// The whole list at once.
void             UiDrawListMove(UiDrawList* list, int dx, int dy);
void             UiDrawListPlace(UiDrawList* list, R0GrViewport* viewport);
void             UiDrawListDraw(UiDrawList* list);
void             UiDrawListHideWindows(UiDrawList* list);
UiItemDrawEntry* UiDrawListHitTest(UiDrawList* list, R0GrViewport* viewport, int x, int y, MpVector3D* contact);

// The shared texture "TextureBuffer", at least width x height in the
// format; its old contents are copied into a new one when it changes.
R0TextureHandle UiDrawGetTextureBuffer(uint32_t width, uint32_t height, uint32_t format);
