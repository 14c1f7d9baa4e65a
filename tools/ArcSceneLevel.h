// The demonstration level: a scene of lit boxes seen by two cameras, one on
// each half of the window, built with the archive builder. scripts/run puts
// it beside the program (sqscene) and the level tests run it.
#pragma once
#include "ArcForms.h"

#include <array>

// A box model centred on the origin (8 corners, each with its normal out
// along its diagonal so that lights reach the faces, 12 faces of the one
// material) as a draw-object resource whose material, under that key, has
// one colour (0 to 255) and is drawn blended over what lies behind when
// translucent. Materials are shared by key: give each colour its own. An
// animation set (flat, as the controllers serialise it) makes it animated.
ArcData ArcBoxObject(uint32_t material, float hx, float hy, float hz, const std::array<float, 4>& colour,
                     bool translucent = false, const std::vector<uint8_t>& animationSet = {});

// Instances of the scene's kinds, over the object records that
// ArcSceneLevel lays out (a drawn instance names its draw object by its
// number in the level's list). A camera is switched on over a half of the window (anchor 2
// left, 3 right) or the whole of it (1), clips 1 to 1000, sees 60 degrees
// up and down and clears to its colour; a drawn object shows in the first
// two channels; the light is white and shines along +z, the way the
// cameras look.
enum : uint16_t { ARC_DRAW_VISIBLE = 0x1, ARC_DRAW_CASTS = 0x4, ARC_DRAW_RECEIVES = 0x8 };
ArcInstance ArcSceneCamera(uint32_t instanceId, const std::array<float, 3>& position, uint8_t anchor,
                           const std::array<float, 3>& clear);
ArcInstance ArcSceneDrawn(uint32_t drawn, uint32_t instanceId, const std::array<float, 3>& position,
                          uint16_t flagWord = ARC_DRAW_VISIBLE);
ArcInstance ArcSceneLight(uint32_t instanceId);
ArcInstance ArcSceneWorld(uint32_t instanceId);

// A level file of the instances over the draw objects (the resources that
// ArcSceneDrawn's numbers index).
ArcChunk ArcSceneLevel(const std::vector<ArcData>& drawObjects, const std::vector<ArcInstance>& instances);

// The demonstration scene: red and blue boxes either side of the middle, a
// translucent green one nearer the cameras, a white caster above a grey
// floor that receives its shadow, a light; the left camera clears to dark
// blue, the right one, a unit further right, to dark grey.
constexpr std::array<float, 3> ARC_SCENE_LEFT_CLEAR = {0, 0, 0.25f}, ARC_SCENE_RIGHT_CLEAR = {0.25f, 0.25f, 0.25f};
enum : uint32_t { ARC_SCENE_LEFT_CAMERA = 11, ARC_SCENE_RIGHT_CAMERA = 12 };
ArcChunk ArcDemoScene();
