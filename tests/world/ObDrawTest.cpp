// Drawn objects on the real device: a cube from a draw-object resource seen
// by a camera and culled once it has been accepted, facing the camera in
// the drawing only, drawn without the camera's fog, and the flags, copies
// and deletion around them.
#include "MpTestSupport.h"
#include "ObSceneFixture.h"
#include "SqTraceCapture.h"

namespace {

// The tests build a box resource, place it before a camera and compare what the object reports
// with the pixels read back. A frame takes two steps: Update() clears the channels the object was
// accepted in, then DrawFrame() draws it through the camera. The later tests need no picture and
// check flags, vertex copies and deletion on the object itself. Results of 0 mean success and
// negative ones a refusal.
class ObDrawTest : public ObSceneTest {};

TEST_F(ObDrawTest, ACubeIsDrawnInViewAndCulledOutsideAfterItsFirstAcceptedFrame) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObCamera* camera = Camera({0, 0, 0});
  ObDraw* cube = Drawn(blob, {0, 60, 10});  // far above the view
  ASSERT_NE(cube->GetDrawObject(), nullptr);
  MpMatrix43 w;
  cube->GetWorldMatrix(&w);
  // Accepted although the cube is 60 up and only 10 ahead. The acceptance is recorded in
  // visibleChannels, which the next Update() clears; from then on the test really culls.
  EXPECT_TRUE(cube->TestChannel(camera, &w)) << "the first test accepts unculled";
  EXPECT_EQ(cube->visibleChannels, 1u);
  cube->Update(0);
  EXPECT_EQ(cube->visibleChannels, 0u);
  EXPECT_FALSE(cube->TestChannel(camera, &w)) << "then it is culled";

  cube->SetPositionXYZ(0, 0, 10, OB_SPACE_WORLD);
  cube->Update(0);
  DrawFrame(camera, {cube});
  EXPECT_NE(ScreenPixel(camera, {0, 0, 10}), 0u) << "in view";
  EXPECT_TRUE(cube->IsInView());

  cube->SetPositionXYZ(0, 60, 10, OB_SPACE_WORLD);
  // Clears the acceptance left from the frame in which the cube was in view, so that IsInView()
  // below speaks for the new frame.
  cube->Update(0);
  DrawFrame(camera, {cube});
  // Reads the place where the cube stood before the move.
  EXPECT_EQ(ScreenPixel(camera, {0, 0, 10}), 0u) << "the clear colour";
  EXPECT_FALSE(cube->IsInView());
}

// A plate turned edge-on to the camera shows nothing; facing the camera it
// is drawn face-on, while the object itself keeps its turn.
TEST_F(ObDrawTest, FacingTurnsOnlyTheDrawing) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(2, 2, 0.01f));
  ObCamera* camera = Camera({0, 0, 0});
  // 0 is the control without facing; 0x2 and 0x800 each turn the plate to the camera. 0x1 makes it
  // visible.
  for (uint16_t facing : {uint16_t(0), uint16_t(0x2), uint16_t(0x800)}) {
    ObDraw* plate = Drawn(blob, {0, 0, 10}, uint16_t(0x1 | facing));
    // A quarter turn in radians. The plate is 0.01 thick in z, so its thin side now points at the
    // camera and the pixel at x = 1 stays empty unless facing turns the drawing back.
    plate->RotateAroundY(1.5707964f);
    MpMatrix43 before;
    plate->GetWorldMatrix(&before);
    plate->Update(0);
    DrawFrame(camera, {plate});
    const uint32_t off = ScreenPixel(camera, {1, 1, 10});
    if (facing)
      EXPECT_NE(off, 0u) << facing;
    else
      EXPECT_EQ(off, 0u);
    MpMatrix43 after;
    plate->GetWorldMatrix(&after);
    // Compared byte for byte: the turn towards the camera must not be written into the object's
    // own matrix, not even as a rounding difference.
    EXPECT_EQ(memcmp(&before, &after, sizeof after), 0) << facing;
    plate->Delete();
  }
}

TEST_F(ObDrawTest, ANoFogObjectIsDrawnWithoutTheCamerasFog) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObCreation creation = ObCameraCreation({0, 0, 0}, OB_CAMERA_ON | OB_CAMERA_ANCHOR_WHOLE | OB_CAMERA_FOG);
  const float green[4] = {0, 1, 0, 1};
  creation.Put(116, green, 16).F32(132, 0.5f).F32(136, 1);  // fogged through from 1 on
  ObCamera* camera = Camera(creation);
  ObDraw* cube = Drawn(blob, {0, 0, 10});
  cube->Update(0);
  DrawFrame(camera, {cube});
  EXPECT_EQ(ScreenPixel(camera, {0, 0, 10}), 0x00FF00u) << "fogged";
  cube->SetNoFog(true);
  DrawFrame(camera, {cube});
  const uint32_t clear = ScreenPixel(camera, {0, 0, 10});
  // Two checks are needed: not green means no fog, and not 0 means the cube was still drawn rather
  // than missing.
  EXPECT_NE(clear, 0x00FF00u);
  EXPECT_NE(clear, 0u);
  EXPECT_TRUE(camera->GetFogOnOff()) << "switched on again after the draw";
}

TEST_F(ObDrawTest, CreationFlagsAndTheFacingsThatExcludeEachOther) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObRecord record(blob.data());
  // Sets five flag bits, the blend type at offset 76 and the channel mask at offset 80.
  ObCreation creation = ObCreation().U16(0, 0x1 | 0x2 | 0x4 | 0x8 | 0x10).U32(76, 3).U32(80, 0x5);
  ObDraw* drawn = new ObDraw(0x40100002, &record.head, creation.bytes, record.parts, nullptr);
  EXPECT_TRUE(drawn->GetVisibility());
  EXPECT_TRUE(drawn->GetFaceCamera());
  EXPECT_TRUE(drawn->GetCastShadow());
  EXPECT_TRUE(drawn->GetReceiveShadow());
  EXPECT_TRUE(drawn->GetNoCull());
  EXPECT_EQ(drawn->GetPartMaterialValue(0), 3u) << "a blend type other than 1 applied";
  // Mask 0x5 has bits 0 and 2. Channel 34 counts as 34 - 32 = 2 and so is in, while channel 1 is
  // not.
  EXPECT_TRUE(drawn->IsInChannel(2) && drawn->IsInChannel(34) && !drawn->IsInChannel(1));
  EXPECT_TRUE(drawn->GetKindFlags() & OB_KIND_DRAW);

  // Switching one facing on switches the other off, in both directions.
  drawn->SetFaceCameraUpright(true);
  EXPECT_FALSE(drawn->GetFaceCamera());
  EXPECT_EQ(drawn->RenderShadowMap(nullptr), 0) << "not facing the camera: drawn when in the shadow box";
  drawn->SetFaceCamera(true);
  EXPECT_FALSE(drawn->GetFaceCameraUpright());
  EXPECT_EQ(drawn->RenderShadowMap(nullptr), 0);
  EXPECT_EQ(drawn->GetFacingMode(), 0) << "construction sets facing mode 0";
  EXPECT_EQ(drawn->SetFacingMode(2), 0);
  EXPECT_EQ(drawn->GetFacingMode(), 2) << "kept on the draw object";

  // Without a draw object: the forwarding operations give -1300.
  ObDraw* bare = Make<ObDraw>();
  EXPECT_EQ(bare->GetDrawObject(), nullptr);
  EXPECT_EQ(bare->SetMaterialMode(2), OB_RESULT_NO_DRAW_OBJECT);
  EXPECT_EQ(bare->SetFacingMode(1), OB_RESULT_NO_DRAW_OBJECT);
  EXPECT_EQ(bare->GetFacingMode(), 0);
  EXPECT_EQ(bare->GetMaterialCount(), 0);
  int32_t bone = 7;
  // An unknown bone gives -6 and leaves the output as it was, so callers must check the result
  // before using the ID.
  EXPECT_EQ(drawn->FindBoneID("head", &bone), -6);
  EXPECT_EQ(bone, 7);
}

TEST_F(ObDrawTest, CopiesRefuseShortBuffersAndWriteBack) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObDraw* cube = Drawn(blob, {0, 0, 0});
  const uint32_t total = uint32_t(cube->GetVertexCount());
  ASSERT_GT(total, 0u);
  R0GrVertexData small[2];
  R0GrVertexData* buffer = small;
  // Goes in as the buffer's room and comes back as the number copied. Room for 2 is too little for
  // a box, so the copy is refused whole and the count becomes 0.
  uint32_t count = 2;
  EXPECT_EQ(cube->CopyVertices(&buffer, &count, R0_VERTEX_POSITION, -1, -1, -1, false), -6);
  EXPECT_EQ(count, 0u);
  float pairs[2];
  float* uvs = pairs;
  count = 1;
  EXPECT_EQ(cube->CopyUVs(&uvs, &count, -1, -1, -1), -6);
  EXPECT_EQ(count, 0u);
  // A null source means the object's own cached copy. The refused copies above went to the
  // caller's buffers and left none.
  EXPECT_EQ(cube->WriteVertices(nullptr, 0, R0_VERTEX_POSITION, -1, -1, -1), -3) << "no copy yet";

  // With a null buffer the object makes the copy itself and keeps it, which is why the test does
  // not free it.
  buffer = nullptr;
  ASSERT_EQ(cube->CopyVertices(&buffer, &count, R0_VERTEX_POSITION, -1, -1, -1, false), 0);
  EXPECT_EQ(count, total);
  ASSERT_NE(buffer, nullptr);
  for (uint32_t i = 0; i < count; ++i) buffer[i].position[1] += 5;
  EXPECT_EQ(cube->WriteVertices(nullptr, 0, R0_VERTEX_POSITION, -1, -1, -1), 0);
  R0GrVertexData* again = nullptr;
  // The last argument asks for the cached copy instead of a new read from the model, hence the
  // same pointer.
  ASSERT_EQ(cube->CopyVertices(&again, &count, R0_VERTEX_POSITION, -1, -1, -1, true), 0);
  EXPECT_EQ(again, buffer) << "the cached copy";
  R0GrVertexData fresh[64];
  R0GrVertexData* into = fresh;
  count = 64;
  // Passing false with a buffer of its own reads the model again, so the check does not just see
  // the edited cache. Even a vertex that started at y = -1 is at 4 after the 5 was added.
  ASSERT_EQ(cube->CopyVertices(&into, &count, R0_VERTEX_POSITION, -1, -1, -1, false), 0);
  EXPECT_GE(fresh[0].position[1], 4.0f) << "written back to the model";
}

TEST_F(ObDrawTest, DeletingAnObjectUpdatedThisFrameHidesItAndTraces) {
  SqTraceCapture trace;
  // Created visible, or the check in the delete callback would prove nothing.
  ObDraw* drawn = Make<ObDraw>(ObCreation().U16(0, 0x1));
  ASSERT_EQ(EvEventManager::ActivateObject(drawn), 1000);
  drawn->SetDeleteCallback([](ObBase* object, uint32_t) {
    EXPECT_FALSE(static_cast<ObDraw*>(object)->GetVisibility()) << "hidden before the deletion work";
  });
  NextFrame();
  EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
  // Taken out of the queue first, so that Delete() acts at once instead of leaving the object to
  // the next walk. It still counts as updated this frame, which brings the warning.
  ASSERT_EQ(EvEventManager::DeactivateObject(drawn), UT_QUEUE_REMOVED);
  EXPECT_EQ(SqTraceCapture::Count("Draw object deleted"), 0);
  drawn->Delete();
  // Only the pointer's value is looked up; the object is gone.
  EXPECT_EQ(g_obAlive.count(drawn), 0u) << "deleted all the same";
  EXPECT_EQ(SqTraceCapture::Count("WARNING: ===== Draw object deleted after being processed!!! =====\n"), 1);
}

}  // namespace
