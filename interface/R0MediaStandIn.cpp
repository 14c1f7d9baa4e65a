// Media and Shockwave windows without a player: nothing to show or hit.
// (Closing them stands in in UiStandIn.cpp.)
#include "R0MediaStandIn.h"

// Stands in until media windows exist.
int R0MovieSetVisible(R0MovieSlot*, bool) { return 0; }

// Stands in until media windows exist: an empty rectangle at the position.
int R0MovieGetScreenRect(R0MovieSlot*, const MpMatrix43* matrix, const MpVector3D*, int* left, int* top, int* right,
                         int* bottom) {
  *left = *right = int(matrix->translation.x);
  *top = *bottom = int(matrix->translation.y);
  return 0;
}

// Stands in until media windows exist.
int R0MovieDraw(R0MovieSlot*, const MpMatrix43*, const MpVector3D*) { return 0; }

// Stands in until media windows exist.
bool R0MovieHitTest(R0MovieSlot*, const MpSegment*, int, int, const MpMatrix43*, const MpVector3D*) { return false; }

// Stands in until Shockwave windows exist.
int R0ShockwaveSetVisible(R0ShockwaveWindow*, bool) { return 0; }

// Stands in until Shockwave windows exist: an empty rectangle at the position.
int R0ShockwaveGetScreenRect(R0ShockwaveWindow*, const MpMatrix43* matrix, const MpVector3D*, int* left, int* top,
                             int* right, int* bottom) {
  *left = *right = int(matrix->translation.x);
  *top = *bottom = int(matrix->translation.y);
  return 0;
}

// Stands in until Shockwave windows exist.
int R0ShockwaveDraw(R0ShockwaveWindow*, const MpMatrix43*, const MpVector3D*) { return 0; }

// Stands in until Shockwave windows exist.
bool R0ShockwaveHitTest(R0ShockwaveWindow*, const MpSegment*, int, int, const MpMatrix43*, const MpVector3D*) {
  return false;
}
