// A skinned character written by the project's writers: a square mesh whose
// lower corners follow a root bone and upper corners an arm bone (the root's
// child), and two motions: "rest" (frames 0 to 20, the arm at its place, of
// the layer's own kind) and "reach" (frames 10 to 40, the arm moving right
// from x 10 at key 0 to x 30 at key 20, linear).
#pragma once
#include "ChrWriter.h"
#include "ProDescription.h"
#include "ProWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<uint8_t> CharText(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The type text is named after the archive: "arm.SCR" in "arm.chr".
inline std::vector<uint8_t> ArmCharacterArchive(uint32_t material = 0x2001, const std::string& typeName = "arm") {
  PwModel mesh;
  std::string error;
  const std::string square = "model skin\nmaterial " + std::to_string(material) +
                             "\nsegment skin\nvertex -20 -20 0\nvertex 20 -20 0\nvertex 20 20 0\nvertex -20 20 0\n"
                             "face 0 1 2\nface 0 2 3\nface 0 2 1\nface 0 3 2\n";
  EXPECT_TRUE(PwParseDescription(square, &mesh, &error)) << error;

  PwModel bones;
  bones.name = "bones";
  PwSegment root, arm;
  root.name = "root", root.hasLinks = true, root.links[0] = 1;
  arm.name = "arm", arm.hasFlags = true, arm.flags = 0x2;  // reached through its parent only
  bones.segments = {root, arm};

  CwMotion rest, reach;
  rest.name = "rest", rest.lastKeyTime = 20, rest.tracks.resize(2);
  rest.tracks[1].positions.resize(1);
  reach.name = "reach", reach.lastKeyTime = 20, reach.tracks.resize(2);
  reach.tracks[1].positions.resize(2);
  reach.tracks[1].positions[0].v[0] = 10;
  reach.tracks[1].positions[1] = {20, 0, {30, 0, 0}};
  reach.tracks[1].linearFlags = 0x15;
  rest.tracks[1].linearFlags = 0x15;

  // Corners in their bone's space: the root and the arm start at the origin.
  CwWeights weights(1, std::vector<std::vector<CwInfluence>>(4));
  const float corners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  for (int v = 0; v < 4; ++v) weights[0][v] = {{uint32_t(v < 2 ? 0 : 1), corners[v][0], corners[v][1], 0, 1}};

  const std::string type =
      "NUM_LAYERS 1\nMESH_LAYER 0\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\nMESH_FILE arm_mesh.pro\n"
      "BONES_FILE arm_bones.pro\nANIM_FILE arm.anb\nWEIGHT_FILE arm.wgt\nMOT_FILE arm.mot\n";
  const std::string motions =
      "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME rest\nMOTION_FRAMES 0 20\nMOTION_TYPE 1024\n"
      "MOTION 1\nMOTION_NAME reach\nMOTION_FRAMES 10 40\n";
  return CwWriteArchive({{typeName + ".SCR", CharText(type)},
                         {"arm.mot", CharText(motions)},
                         {"arm_mesh.pro", PwWriteModel(mesh)},
                         {"arm_bones.pro", PwWriteModel(bones)},
                         {"arm.anb", CwWriteANB({rest, reach})},
                         {"arm.wgt", CwWriteWeights(weights)}});
}
