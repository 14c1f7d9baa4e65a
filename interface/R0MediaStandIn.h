// What the interface draw lists call of the media and Shockwave windows.
// These stand in until those windows exist: a window shows nothing, covers
// no screen and is never hit.
#pragma once
#include "MpMatrix43.h"
#include "MpSegment.h"

struct R0MovieSlot;
struct R0ShockwaveWindow;

int  R0MovieClose(R0MovieSlot* slot);
int  R0MovieSetVisible(R0MovieSlot* slot, bool visible);
int  R0MovieGetScreenRect(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale, int* left, int* top,
                          int* right, int* bottom);
int  R0MovieDraw(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale);
bool R0MovieHitTest(R0MovieSlot* slot, const MpSegment* pickRay, int x, int y, const MpMatrix43* matrix,
                    const MpVector3D* scale);

int  R0ShockwaveClose(R0ShockwaveWindow* window);
int  R0ShockwaveSetVisible(R0ShockwaveWindow* window, bool visible);
int  R0ShockwaveGetScreenRect(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale, int* left,
                              int* top, int* right, int* bottom);
int  R0ShockwaveDraw(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale);
bool R0ShockwaveHitTest(R0ShockwaveWindow* window, const MpSegment* pickRay, int x, int y, const MpMatrix43* matrix,
                        const MpVector3D* scale);
