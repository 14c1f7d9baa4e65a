// Debug drawing of point sets and frusta of the geometry family into the
// frame's line list: a point set's outline closes from its last point back
// to its first, a frustum's edges lie on its own planes, and the solid mode
// (drawn with no flags) queues no lines.
#include "MpFrustumGeometry.h"
#include "MpPointSet.h"
#include "MpTestSupport.h"
#include "ObSceneFixture.h"
#include "PR_VertexList.h"
#include "R0GrDebugDraw.h"

#include <cmath>
#include <vector>

namespace {

class MpGeometryDrawTest : public ObSceneTest {};

std::vector<MpVector3D> QueuedLineEnds() {
  const PR_VertexList* lines = R0GrGetLineList();
  std::vector<MpVector3D> ends;
  for (int i = 0; i < lines->count; ++i) {
    const auto* v = reinterpret_cast<const PR_ColoredVertex*>(lines->data + i * lines->vertexSize);
    ends.push_back({v->x, v->y, v->z});
  }
  return ends;
}

TEST_F(MpGeometryDrawTest, PointSetsCloseTheirOutlineAndFrustaDrawTheirEdgesOnTheirPlanes) {
  ObCamera* camera = Camera({0, 0, 0});
  ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);

  MpPointSet set;
  const MpVector3D square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  ASSERT_EQ(set.Set(square, 4), 0);
  R0GrDebugListsEmpty();
  EXPECT_EQ(set.DebugDraw(1), 0);
  EXPECT_TRUE(QueuedLineEnds().empty());
  EXPECT_EQ(set.DebugDraw(2), 0);
  const std::vector<MpVector3D> outline = QueuedLineEnds();
  ASSERT_EQ(outline.size(), 8u);  // four sides, two ends each
  const int sides[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  for (int k = 0; k < 4; ++k) {
    ExpectNear(outline[2 * k], square[sides[k][0]]);
    ExpectNear(outline[2 * k + 1], square[sides[k][1]]);
  }

  MpFrustumGeometry frustum;
  frustum.position = {1, 2, 3}, frustum.at = {0, 0, 1}, frustum.up = {0, 1, 0}, frustum.right = {1, 0, 0};
  frustum.horizontalAngle = 1.2f, frustum.verticalAngle = 0.8f;
  frustum.nearDistance = 1, frustum.farDistance = 10;
  frustum.BuildPlanes();
  R0GrDebugListsEmpty();
  EXPECT_EQ(frustum.DebugDraw(1), 0);
  EXPECT_TRUE(QueuedLineEnds().empty());
  EXPECT_EQ(frustum.DebugDraw(2), 0);
  const std::vector<MpVector3D> edges = QueuedLineEnds();
  ASSERT_EQ(edges.size(), 24u);  // four from the eye, four around each of the near and far ends
  int fromTheEye = 0;
  for (const MpVector3D& p : edges) {
    int on = 0, behind = 0;
    for (const MpPlane& plane : frustum.planes) {
      const float s = plane.SignedDistance(&p);
      on += std::fabs(s) < 1e-4f;
      behind += s < -1e-4f;
    }
    const bool eye = MpVector3DEqualPerAxis(&p, &frustum.position);
    fromTheEye += eye;
    // The eye lies on the four sides, behind the near plane; every other end
    // at a corner of the near or the far end.
    EXPECT_EQ(on, eye ? 4 : 3) << p.x << " " << p.y << " " << p.z;
    EXPECT_EQ(behind, eye ? 1 : 0) << p.x << " " << p.y << " " << p.z;
  }
  EXPECT_EQ(fromTheEye, 4);
  R0GrDebugListsEmpty();
}

}  // namespace
