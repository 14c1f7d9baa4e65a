// The side view of the hero: an anchor near it and a look direction along
// its spline each frame, from which the main camera is placed a quarter
// turn away at the camera distance.
#pragma once
#include "MpVector3D.h"

// Places the main camera for the hero at heroPoint (its point this frame).
void HeroCameraFollow(const MpVector3D* heroPoint);
// The main camera looking from the side at the anchor raised by the
// camera height offset; nothing while freeCamera is set.
void HeroPlaceCamera(const MpVector3D* look, const MpVector3D* anchor, const MpVector3D* up);
