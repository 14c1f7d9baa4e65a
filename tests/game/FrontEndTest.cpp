// The front end on a level built in test code: the logo on the first entry
// and the sign-in screen after it, the movie screen's names, the button
// looks and the click rule, the dialogs with their texts and answers, the
// exit button, and the camera on its splines with the developer stops.
#include "FrontEndSupport.h"

#include <cstring>

using namespace frontend;

namespace {

class FrontEndScreensTest : public FrontEndTest {};

std::string Text(UtString text) { return SqTextOf(text); }

TEST_F(FrontEndScreensTest, TheFirstEntryPlaysTheLogoAndTheSignInScreenFollowsWithoutIt) {
  FakeHost();
  SqWriteFile(PathOf("BFLogo.wmv"), "movie");  // at the resource location
  WriteFrontEnd();
  Enter(FRONT_END_SIGN_IN, "");
  EXPECT_EQ(Text(FlowItemName), "FrontEnd/BFLogo");
  EXPECT_EQ(FrontEndScreen, FRONT_END_MOVIE);
  EXPECT_EQ(Text(MovieName), "BFLogo.wmv");
  ASSERT_NE(MovieWindow, nullptr);
  EXPECT_EQ(R0MovieGetCallback(MovieWindow), MovieEventCallback);
  EXPECT_NE(Shown(MOVIE_OVERLAY_INTERFACE), nullptr);
  ASSERT_EQ(SqFakeHost::Get().live.size(), 1u);
  const std::wstring url = SqFakeHost::Get().live[0]->texts[L"URL"];
  EXPECT_NE(url.find(L"BFLogo.wmv"), std::wstring::npos);
  EXPECT_TRUE(g_sqBoxes.empty());

  // The movie ends: the flow reloads the front end on the sign-in screen.
  MovieEventCallback(MovieWindow, 4, 0, 0);
  Frame();
  EXPECT_EQ(ActiveLevel(), FRONT_END_LEVEL);
  EXPECT_EQ(MovieWindow, nullptr);
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
  EXPECT_EQ(Text(FlowItemName), "FrontEnd/SignIn");
  EXPECT_EQ(Shown(MOVIE_OVERLAY_INTERFACE), nullptr);
  EXPECT_TRUE(SqFakeHost::Get().live.empty());
  EXPECT_EQ(g_GameGlobals.CameraMode, 6);
}

// Only one plain file name that the warning can hold is opened; anything
// else is a missing movie, warned of in a bounded text and counted as seen.
TEST_F(FrontEndScreensTest, AMovieNameIsOpenedOnlyAsOnePlainFileName) {
  const std::string longest(234, 'm');
  const struct {
    std::string name;
    bool usable;
  } names[] = {{"Intro.wmv", true}, {longest + ".wmv", true}, {longest + "m.wmv", false}, {"", false},
               {"sub/Intro.wmv", false}, {"sub\\Intro.wmv", false}, {"..", false}, {"..Intro.wmv", false},
               {"C:Intro.wmv", false}};
  for (const auto& c : names) EXPECT_EQ(MovieNameUsable(c.name.c_str()), c.usable) << c.name;

  FakeHost();
  CreateDirectoryA(PathOf("sub").c_str(), nullptr);
  SqWriteFile(PathOf("sub\\Intro.wmv"), "movie");  // there, but not a plain name
  SqWriteFile(PathOf("Intro.wmv"), "movie");
  WriteFrontEnd();
  Enter(FRONT_END_SIGN_IN);
  const std::string tooLong(250, 'n');
  for (const std::string& name : {std::string("sub/Intro.wmv"), std::string("sub\\Intro.wmv"),
                                  std::string("sub/../Intro.wmv"), tooLong}) {
    g_sqBoxes.clear();
    MovieDone = false;
    MovieName.Assign(name.c_str(), R0_STRING_ANSI);
    InLevel([] { FrontEndPlayMovie(); return 0; });
    EXPECT_EQ(MovieWindow, nullptr) << name;
    EXPECT_TRUE(MovieDone) << name;
    ASSERT_EQ(g_sqBoxes.size(), 1u) << name;
    EXPECT_EQ(g_sqBoxes[0].kind, 1);
    EXPECT_EQ(g_sqBoxes[0].text, ("Can't Find Movie " + name).substr(0, 255));
  }
  EXPECT_TRUE(SqFakeHost::Get().live.empty());

  MovieDone = false;
  MovieName.Assign("Intro.wmv", R0_STRING_ANSI);
  InLevel([] { FrontEndPlayMovie(); return 0; });
  ASSERT_NE(MovieWindow, nullptr);
  EXPECT_FALSE(MovieDone);
  ASSERT_EQ(SqFakeHost::Get().live.size(), 1u);
  EXPECT_NE(SqFakeHost::Get().live[0]->texts[L"URL"].find(L"Intro.wmv"), std::wstring::npos);
}

// Four-animation buttons: disabled 0, pressed 1, hover 2, normal 3; three-
// animation ones have no disabled look and the others one lower.
TEST_F(FrontEndScreensTest, ButtonLooksFollowTheButtonsAnimationCount) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  UiInterface* ui = Shown(TRACK_CHOICE_INTERFACE);
  ASSERT_NE(ui, nullptr);
  const struct {
    void (*show)(UiItem*);
    int32_t four, three;
  } looks[] = {{ButtonShowDisabled, 0, -1}, {ButtonShowPressed, 1, 0}, {ButtonShowHover, 2, 1},
               {ButtonShowNormal, 3, 2}};
  for (const auto& look : looks) {
    InLevel([&] {
      look.show(ui->GetItem(BACK_ITEM));
      look.show(ui->GetItem(TRACK_PAGE_NEXT_ITEM));
      return 0;
    });
    EXPECT_EQ(Look(ui, BACK_ITEM), look.four);
    EXPECT_EQ(Look(ui, TRACK_PAGE_NEXT_ITEM), look.three);
  }

  // The start button shows disabled: neither hover nor press reaches it.
  ASSERT_EQ(Look(ui, TRACK_START_ITEM), 0);
  Send(ui, TRACK_START_ITEM, UI_EVENT_ENTER, 0);
  Press(ui, TRACK_START_ITEM);
  EXPECT_EQ(Look(ui, TRACK_START_ITEM), 0);
  EXPECT_EQ(ButtonCursor.pressed, nullptr);
  EXPECT_EQ(ButtonCursor.hover, nullptr);
  Release(ui, TRACK_START_ITEM);
  EXPECT_EQ(g_GameGlobals.RowIndex, -1) << "a disabled start starts nothing";

  // Hover, press, leave on an enabled one.
  Send(ui, BACK_ITEM, UI_EVENT_ENTER, 0);
  EXPECT_EQ(Look(ui, BACK_ITEM), 2);
  EXPECT_EQ(ButtonCursor.hover, ui->GetItem(BACK_ITEM));
  Press(ui, BACK_ITEM);
  EXPECT_EQ(Look(ui, BACK_ITEM), 1);
  EXPECT_EQ(ButtonCursor.pressed, ui->GetItem(BACK_ITEM));
  Leave(ui, BACK_ITEM);
  EXPECT_EQ(Look(ui, BACK_ITEM), 3);
  EXPECT_EQ(ButtonCursor.pressed, nullptr);
  EXPECT_EQ(ButtonCursor.hover, nullptr);
  EXPECT_EQ(ButtonCursor.highlighted, nullptr);
}

TEST_F(FrontEndScreensTest, TheMessageBoxReadsOKAndTakesNoClicksBehindItOrOnItsHiddenYes) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  UiInterface* tracks = Shown(TRACK_CHOICE_INTERFACE);
  ASSERT_NE(tracks, nullptr);
  EXPECT_GE(InLevel([] { return ShowMessageBox("Exceed maximum number of users!"); }), 0);
  ASSERT_TRUE(DialogState.open);
  UiInterface* dialog = DialogState.dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Shown(DIALOG_INTERFACE), dialog);
  EXPECT_TRUE(dialog->GetVisibility());
  EXPECT_TRUE(dialog->GetCursorInteractive());
  EXPECT_EQ(TextOf(dialog, DIALOG_TEXT_ITEM), "Exceed maximum number of users!");
  EXPECT_EQ(TextOf(dialog, DIALOG_FIRST_CAPTION), "OK");
  EXPECT_FALSE(dialog->GetItem(DIALOG_SECOND_CAPTION)->GetVisibility());
  EXPECT_FALSE(dialog->GetItem(DIALOG_YES_ITEM)->GetCursorInteractive());

  // Behind the dialog the track buttons take no click.
  Click(tracks, TRACK_FIRST_BUTTON_ITEM + 1);
  EXPECT_FALSE(tracks->GetItem(TRACK_PANEL_ITEM)->GetVisibility());
  EXPECT_EQ(g_GameGlobals.TrackIndex, 0);
  // Pressed on OK, released on Yes: nothing.
  Press(dialog, DIALOG_NO_ITEM);
  Release(dialog, DIALOG_YES_ITEM);
  EXPECT_TRUE(DialogState.open);
  Leave(dialog, DIALOG_NO_ITEM);
  Click(dialog, DIALOG_NO_ITEM);
  EXPECT_FALSE(DialogState.open);
  EXPECT_FALSE(DialogState.answer);
  EXPECT_EQ(DialogState.dialog, nullptr);
  EXPECT_EQ(Shown(DIALOG_INTERFACE), nullptr);
  // The screen takes clicks again.
  Click(tracks, TRACK_FIRST_BUTTON_ITEM + 1);
  EXPECT_EQ(g_GameGlobals.TrackIndex, 1);
}

TEST_F(FrontEndScreensTest, TheExitButtonAsksAndYesRequestsTheQuit) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  UiInterface* exit = Shown(EXIT_BUTTON_INTERFACE);
  ASSERT_NE(exit, nullptr);
  EXPECT_TRUE(exit->GetCursorInteractive());
  for (int32_t hidden : {DIALOG_NO_ITEM, DIALOG_YES_ITEM}) {
    EXPECT_FALSE(exit->GetItem(hidden)->GetVisibility());
    EXPECT_FALSE(exit->GetItem(hidden)->GetCursorInteractive());
  }
  g_GameGlobals.CameraMode = 4;  // the cube puzzle hides the cursor again after No
  Click(exit, EXIT_ITEM);
  ASSERT_TRUE(DialogState.open);
  EXPECT_EQ(TextOf(DialogState.dialog, DIALOG_TEXT_ITEM), "Do you really want to exit?");
  EXPECT_EQ(TextOf(DialogState.dialog, DIALOG_FIRST_CAPTION), "No");
  EXPECT_EQ(Look(exit, EXIT_ITEM), 3);
  Click(exit, EXIT_ITEM);  // behind the open question: nothing more
  UiInterface* first = DialogState.dialog;
  Click(first, DIALOG_NO_ITEM);
  EXPECT_FALSE(DialogState.open);
  EXPECT_FALSE(QuitRequested);

  Click(exit, EXIT_ITEM);
  ASSERT_TRUE(DialogState.open);
  EXPECT_NE(DialogState.dialog, first);
  Click(DialogState.dialog, DIALOG_YES_ITEM);
  EXPECT_FALSE(DialogState.open);
  EXPECT_TRUE(DialogState.answer);
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(QuitCheckStep(nullptr, 0), 1199);
}

TEST_F(FrontEndScreensTest, TheContinueQuestionGoesOnWithTheSavedRowOrToTheTrackChoice) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  g_GameGlobals.TrackIndex = 2;
  g_GameGlobals.RowIndex = -1;  // the saved row, less one
  InLevel([] { return AskContinueMission(); });
  ASSERT_TRUE(DialogState.open);
  EXPECT_EQ(TextOf(DialogState.dialog, DIALOG_TEXT_ITEM), "Do you want to continue your current mission?");
  FrontEndScreen = FRONT_END_SIGN_IN;
  Click(DialogState.dialog, DIALOG_NO_ITEM);
  EXPECT_FALSE(DialogState.open);
  EXPECT_EQ(FrontEndScreen, FRONT_END_TRACK_CHOICE);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), FRONT_END_LEVEL);
  Frame();
  EXPECT_NE(Shown(TRACK_CHOICE_INTERFACE), nullptr);

  InLevel([] { return AskContinueMission(); });
  Click(DialogState.dialog, DIALOG_YES_ITEM);
  EXPECT_FALSE(DialogState.open);
  EXPECT_TRUE(DialogState.answer);
  EXPECT_EQ(g_GameGlobals.RowIndex, 0);
  EXPECT_EQ(FrontEndScreen, FRONT_END_MOVIE);  // track 2's first row is its movie
  EXPECT_EQ(Text(MovieName), "Intro.wmv");
  EXPECT_EQ(EvEventManager::GetPendingLevel(), FRONT_END_LEVEL);
}

// The menu spline is flown in 100 s and wraps at 0.998; the camera stands
// on it and looks along it.
TEST_F(FrontEndScreensTest, TheCameraFliesTheMenuSplineAndWrapsAtItsEnd) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  ObSpline* spline = MakeSpline(0x01600008, 1000);
  ObCamera* camera = g_GameGlobals.MainCamera;
  ASSERT_NE(camera, nullptr);
  auto step = [camera](uint32_t ms) {
    s_clock += ms;
    EvEventManager::UpdateClock(0);
    InLevel([camera] { return FrontEndCameraStep(camera, 0); });
  };
  step(20);
  FrontEndCamera.position = 0.5f;
  step(100);
  EXPECT_NEAR(FrontEndCamera.position, 0.501f, 1e-5f);
  MpVector3D at = {}, look = {}, expected = {};
  camera->GetPosition(&at, OB_SPACE_WORLD);
  camera->GetOrientationAt(&look);
  InLevel([&] { return spline->GetPositionAt(0.501f, &expected); });
  EXPECT_NEAR(at.x, expected.x, 0.01f);
  EXPECT_GT(at.x, 450.0f);
  EXPECT_NEAR(look.x, 1.0f, 1e-4f);
  FrontEndCamera.position = 0.9975f;
  step(100);
  EXPECT_NEAR(FrontEndCamera.position, 0.9985f, 1e-5f);
  camera->GetOrientationAt(&look);
  EXPECT_NEAR(look.x, 1.0f, 1e-4f) << "near the end it looks at the end";
  step(100);
  EXPECT_EQ(FrontEndCamera.position, 0.0f);
}

// On the mission map the camera brakes into the target and rests about
// 0.01 short of it once its speed has grown to 0.0001.
TEST_F(FrontEndScreensTest, TheMissionMapGlidesToRestShortOfItsTarget) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  MakeSpline(0x01600009, 1000);
  FrontEndScreen = FRONT_END_MISSION_MAP;
  FrontEndCamera = {0.0f, 0.5f, 0.0f};
  ObBase* camera = g_GameGlobals.MainCamera;
  for (int frame = 0; frame < 3000; ++frame) {
    s_clock += 20;
    EvEventManager::UpdateClock(0);
    InLevel([&] { return FrontEndCameraStep(camera, 0); });
  }
  EXPECT_NEAR(FrontEndCamera.mapSpeed, 0.0001f, 1e-6f);
  EXPECT_NEAR(FrontEndCamera.position, 0.49f, 0.001f);
}

TEST_F(FrontEndScreensTest, DeveloperCCyclesTheMissionMapStops) {
  WriteFrontEnd();
  Enter(FRONT_END_TRACK_CHOICE);
  DeveloperMode = true;
  FrontEndCamera = {0.3f, 0.02f, 0.00005f};
  for (float stop : {0.575f, 0.925f, 0.015f, 0.575f}) {
    s_down = {'C'};
    R0KeyboardUpdate(0);
    FrontEndKeyStep(nullptr, 0);
    s_down.clear();
    R0KeyboardUpdate(0);
    FrontEndKeyStep(nullptr, 0);  // held no longer: no second step
    EXPECT_EQ(FrontEndCamera.mapTarget, stop);
    EXPECT_EQ(FrontEndCamera.mapSpeed, 0.0f);
  }
  EXPECT_EQ(FrontEndCamera.position, 0.0f) << "the stop at the start puts the camera back";
  DeveloperMode = false;
  s_down = {'C'};
  R0KeyboardUpdate(0);
  FrontEndKeyStep(nullptr, 0);
  EXPECT_EQ(FrontEndCamera.mapTarget, 0.575f);
}

}  // namespace
