// The hero's four checks against the level: short segments tested against
// single objects of the level's lists decide whether it stands on
// something, hits something above, runs into something ahead or touches a
// switched-on hazard. Each takes the current point P (at splinePos, raised
// by heightOnSpline), the forward point Q (at newSplinePos, same height)
// and the vertical point V (at splinePos, raised by newHeight).
#pragma once
#include <cstdint>

#include "MpVector3D.h"

// Writes onGround and may set groundId and newHeight; ends a jump that lands.
void HeroGroundCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* onGround);
// Writes headBlocked and cancels this frame's rise under a ceiling.
void HeroCeilingCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* headBlocked);
// Writes wallBlocked and cancels this frame's move into a wall.
void HeroWallCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* wallBlocked);
// Hurts the hero standing on or under a switched-on hazard.
void HeroHazardCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v);
