// The sign-in screen over the real user store: the list read, sorted and
// paged; names typed into the name box over the device window; signing in
// a new, a saved and a finished player; the refusals of a record held by a
// second facade with Network = 1, of a name the store refuses and of the
// 501st user; deletion; and the screen saved as a picture.
#include "SignInSupport.h"

#include "R0Ini.h"

namespace {

using Rows7 = std::vector<std::string>;

// Each test begins with level 23 loaded and its camera active, but with no sign-in screen: a test
// first puts users and saved values into the store, then calls ShowSignIn, which builds the list
// from what is there.
class SignInScreenTest : public FrontEndScreenTest {
protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    // An ASSERT that fails inside StartFrontEnd returns only from that function. The wrapper ends
    // SetUp too, so no test body runs on a half-loaded level.
    ASSERT_NO_FATAL_FAILURE(StartFrontEnd());
  }
  // A track table of that many rows.
  static void TrackRows(int32_t track, uint32_t rows) {
    // The table stays in g_GameGlobals after this function returns, so the old one is freed and
    // the new one made under the global heap id.
    SqScopedHeapId global(R0_HEAP_GLOBAL);
    // A reference to the slot itself, so that the assignment below replaces the global pointer.
    // Deleting a null slot does nothing.
    UtTable*& table = g_GameGlobals.LevelSequenceTable[track];
    delete table;
    table = new UtTable;
    table->AddColumn<UtString>(100);
    for (uint32_t r = 0; r < rows; ++r) table->SetStringCell(r, 0, GameStr("Mission"));
  }
  // No user is passed: the value goes to the current user, so SetCurrentUser must come first.
  static void Save(const char* key, unsigned long value) {
    GameTALLY()->SetProductValue(GameStr("GameSave"), GameStr(key), UtVariant(value), -1, false);
  }
  static std::string Current() {
    UtString name;
    GameTALLY()->GetPlayerName(&name);
    return SqTextOf(name);
  }
};

// MakeUsers leaves TALLYDEFAULT in the store as the current user, yet the list must show just the
// eight names given.
TEST_F(SignInScreenTest, UsersAreListedWithoutTheDefaultSortedStablyAndPagedBySeven) {
  // Names equal but for case keep the order the store gives them.
  MakeUsers({"B", "b", "a", "Carl", "dora", "Eve", "fay", "Gus"});
  ShowSignIn();
  ASSERT_NE(Screen(), nullptr);
  std::vector<std::string> listed;
  for (uint32_t i = 0; i < SignInUsers.count; ++i) listed.push_back(SqTextOf(SignInUsers.names[i]));
  EXPECT_EQ(listed, (std::vector<std::string>{"a", "B", "b", "Carl", "dora", "Eve", "fay", "Gus"}));
  // Eight names fill one page of seven and leave Gus alone on the second.
  EXPECT_EQ(Rows(), (Rows7{"a", "B", "b", "Carl", "dora", "Eve", "fay"}));

  ClickButton(PREVIOUS_PAGE);  // at the top already
  EXPECT_EQ(SignInUsers.firstVisible, 0);
  ClickButton(NEXT_PAGE);
  EXPECT_EQ(SignInUsers.firstVisible, 7);
  // An unused row holds a single space, not an empty string.
  EXPECT_EQ(Rows(), (Rows7{"Gus", " ", " ", " ", " ", " ", " "}));
  ClickButton(NEXT_PAGE);  // no page past the end
  EXPECT_EQ(SignInUsers.firstVisible, 7);
  // A press on one item and a release on another does nothing.
  UiEvent press = {UI_SOURCE_CURSOR, UI_EVENT_CURSOR, Screen(), Button(Screen(), PREVIOUS_PAGE), 0, 0, 1};
  UiEvent release = {UI_SOURCE_CURSOR, UI_EVENT_CURSOR, Screen(), Button(Screen(), SIGN_IN), 0, 0, 2};
  InLevel([&] { return SignInCallBack(&press) + SignInCallBack(&release); });
  // Had the press acted by itself, the list would have gone back to 0.
  EXPECT_EQ(SignInUsers.firstVisible, 7);
  ClickButton(PREVIOUS_PAGE);
  EXPECT_EQ(SignInUsers.firstVisible, 0);
  EXPECT_TRUE(Dialogs().empty());
}

// MakeUsers is not called here, so there is no name to list.
TEST_F(SignInScreenTest, AnEmptyStoreShowsSevenBlankRowsAndABlankRowPicksNothing) {
  ShowSignIn();
  EXPECT_EQ(SignInUsers.count, 0u);
  EXPECT_EQ(SignInUsers.firstVisible, 0) << "the top row stays at the first entry";
  EXPECT_EQ(Rows(), Rows7(7, " "));
  // The row's text is a space, and the click must not copy it into the name box.
  ClickRow(0);
  EXPECT_EQ(NameBoxText(), "");
}

TEST_F(SignInScreenTest, AtMostFiveHundredUsersAreListedAndTheFiveHundredAndFirstIsRefused) {
  std::vector<std::string> names;
  // The names run from u1000 to u1500, all of one length, so text order and number order agree.
  for (int i = 0; i < 501; ++i) names.push_back("u" + std::to_string(1000 + i));
  MakeUsers(names, true);
  ShowSignIn();
  EXPECT_EQ(SignInUsers.count, 500u);
  // The message comes as the list is read, before anything is clicked. It is cleared next, so that
  // the second check sees only the message from signing in.
  EXPECT_EQ(Dialogs(), (std::vector<SqDialog>{{SCREEN_MESSAGE, "Exceed maximum number of users!"}}));
  Dialogs().clear();
  Type("newcomer");
  ClickButton(SIGN_IN);
  EXPECT_EQ(Dialogs(), (std::vector<SqDialog>{{SCREEN_MESSAGE, "Exceed maximum number of users!"}}));
  EXPECT_FALSE(GameTALLY()->UserExists(GameStr("newcomer")));
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
}

TEST_F(SignInScreenTest, ANewNameTypedIntoTheBoxSignsInToTheTrackChoiceABlankOneDoesNothing) {
  ShowSignIn();
  // The empty string posts no key at all and the other posts one space; both must count as no
  // name, by the button and by the Enter key alike.
  for (const char* nothing : {"", " "}) {
    ClearNameBox();
    Type(nothing);
    ClickButton(SIGN_IN);
    InLevel([] { SignInEnterKey(); });
    EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN) << "[" << nothing << "]";
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(EvEventManager::IsReinitializeRequested()) << "no level asked for";
  }
  ClearNameBox();
  Type("Zoe");
  EXPECT_EQ(NameBoxText(), "Zoe");
  ClickButton(SIGN_IN);
  EXPECT_EQ(SqTextOf(g_GameGlobals.PlayerName), "Zoe");
  EXPECT_EQ(Current(), "Zoe");
  EXPECT_EQ(FrontEndScreen, 3);
  EXPECT_TRUE(EvEventManager::IsReinitializeRequested());
  // A successful sign-in hides the name box, while a refused one leaves it visible.
  EXPECT_FALSE(NameBoxItem()->GetVisibility());
}

TEST_F(SignInScreenTest, ASavedPlayerIsOfferedTheSavedMissionAndAFinishedTrackGoesToTheChoice) {
  // With six rows, a saved level of 3 becomes row 2 and is offered, while 5 becomes row 4 and
  // leads straight to the track choice.
  TrackRows(2, 6);
  struct Case {
    const char* name;
    unsigned long level;  // saved
    bool offered;
  } cases[] = {{"Ann", 3, true}, {"Bob", 5, false}};
  for (const Case& c : cases) {
    GameTALLY()->SetCurrentUser(GameStr(c.name), 1, false, 0);
    Save("contentIndex", 2);
    Save("levelIndex", c.level);
  }
  // Making Cy last also means that neither Ann nor Bob is the current user when the screen opens.
  GameTALLY()->SetCurrentUser(GameStr("Cy"), 1, false, 0);  // nothing saved
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen number is global and Bob's sign-in moves it to 3, so each pass sets it back.
    FrontEndScreen = FRONT_END_SIGN_IN;
    Dialogs().clear();
    ShowSignIn();
    ClickRow(c.name[0] == 'A' ? 0 : 1);  // rows Ann, Bob, Cy
    EXPECT_EQ(NameBoxText(), c.name);
    ClickButton(SIGN_IN);
    EXPECT_EQ(g_GameGlobals.TrackIndex, 2);
    EXPECT_EQ(g_GameGlobals.RowIndex, int32_t(c.level) - 1);
    if (c.offered) {
      EXPECT_EQ(Dialogs(), (std::vector<SqDialog>{{SCREEN_CONTINUE, "Do you want to continue your current mission?"}}));
      // The dialog hook only records the question and returns 0, so the sign-in screen stays until
      // an answer comes.
      EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(FrontEndScreen, 3);
    }
  }
  FrontEndScreen = FRONT_END_SIGN_IN;
  ShowSignIn();
  ClickRow(2);
  ClickButton(SIGN_IN);
  EXPECT_EQ(FrontEndScreen, 3) << "no saved place: the track choice";
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SignInScreenTest, ARecordHeldByASecondFacadeIsRefusedWithABeepOnlyWithNetworkOne) {
  MakeUsers({"Ann"});
  TALLY other;
  ASSERT_TRUE(other.Initialize(false, false));
  // This facade keeps Ann's record open until the test ends. The game's own link is on
  // TALLYDEFAULT by now, so it does not hold the record itself.
  ASSERT_TRUE(other.SetCurrentUser(GameStr("Ann"), 1, false, 0));
  const struct {
    const char* network;
    bool refused;
  } cases[] = {{"1", true}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network);
    WritePrivateProfileStringA("Sumquest", "Network", c.network, SqProgramIni().c_str());
    FrontEndScreen = FRONT_END_SIGN_IN;
    Dialogs().clear();
    s_beeps = 0;
    ShowSignIn();
    ClearNameBox();
    Type("Ann");
    EXPECT_EQ(InLevel([] { return IsUserInUseElsewhere(); }), c.refused);
    // The check itself beeps when it refuses, so a caller need not.
    EXPECT_EQ(s_beeps, c.refused ? 1 : 0);
    if (c.refused) {
      // Enter and the sign-in button refuse with different messages, so both are tried.
      InLevel([] { SignInEnterKey(); });
      ClickButton(SIGN_IN);
      ClickButton(DELETE_USER);
      ClickButton(REPORT);
      EXPECT_EQ(Dialogs(), (std::vector<SqDialog>{
                               {SCREEN_MESSAGE, "Can not login multiple times!"},
                               {SCREEN_MESSAGE, "You may not play on more than one computer at a time."},
                               {SCREEN_MESSAGE, "You may not delete a user who is currently playing the game."},
                               {SCREEN_MESSAGE, "You may not view the progress screen of another user currently playing the game."},
                           }));
      // One beep from the direct check above and one from each of the four refused actions.
      EXPECT_EQ(s_beeps, 5);
      EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
    } else {
      ClickButton(SIGN_IN);  // the record opens read-only beside the other
      EXPECT_EQ(FrontEndScreen, 3);
    }
  }
  // A null key removes the whole section, so the setting does not reach later tests.
  WritePrivateProfileStringA("Sumquest", nullptr, nullptr, SqProgramIni().c_str());
}

TEST_F(SignInScreenTest, ANameTheStoreRefusesBeepsAndStaysOnTheSignInScreen) {
  MakeUsers({"Ann"});
  GameTALLY()->SetCurrentUser(GameStr("Ann"), 1, false, 0);
  ShowSignIn();
  // The second name is the three characters a, backslash and b. Both names are turned down by a
  // beep alone, with no level asked for.
  for (const char* refused : {"gLoBaLUsEr", "a\\b"}) {
    s_beeps = 0;
    ClearNameBox();
    Type(refused);
    ClickButton(SIGN_IN);
    EXPECT_EQ(s_beeps, 1) << refused;
    EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN) << refused;
    EXPECT_FALSE(EvEventManager::IsReinitializeRequested()) << refused;
    EXPECT_TRUE(NameBoxItem()->GetVisibility()) << refused;
  }
}

TEST_F(SignInScreenTest, DeletingTheSignedInPlayerEmptiesTheNameBoxAndTheList) {
  MakeUsers({"Ann", "Bob"});
  // MakeUsers leaves the default user current, so the player's name is set by hand; the screen
  // fills its name box from it.
  g_GameGlobals.PlayerName.Assign("Bob", R0_STRING_ANSI);
  ShowSignIn();
  EXPECT_EQ(NameBoxText(), "Bob");
  ClickRow(1);
  ClickButton(DELETE_USER);
  // Nothing is deleted yet: the hook has only recorded the question, and the answer is given by
  // hand below.
  ASSERT_EQ(Dialogs(), (std::vector<SqDialog>{{SCREEN_DELETE, "Delete user Bob?"}}));
  // The question's own Yes, as the dialog reports it.
  UiInterface* dialog = InLevel([] { return RsResourceManager::CreateInterface(0x81F00004, 0); });
  ASSERT_NE(dialog, nullptr);
  // The hook opened no real dialog, so the state is set as if this one were open and unanswered
  // before its callback gets the click.
  DialogState = {true, false, dialog};
  Click(DeleteUserCallBack, Button(dialog, YES_BUTTON));
  EXPECT_FALSE(DialogState.open);
  EXPECT_TRUE(DialogState.answer);
  EXPECT_FALSE(GameTALLY()->UserExists(GameStr("Bob")));
  // With its user gone, the store falls back to the default user, whose name must not show in the
  // name box.
  EXPECT_EQ(Current(), "TALLYDEFAULT");
  EXPECT_EQ(SqTextOf(g_GameGlobals.PlayerName), "");
  EXPECT_EQ(NameBoxText(), "");
  EXPECT_EQ(Rows(), (Rows7{"Ann", " ", " ", " ", " ", " ", " "}));
}

TEST_F(SignInScreenTest, TheSignInScreenIsDrawnOverTheLevel) {
  MakeUsers({"Ann", "bea", "Carl"});
  g_GameGlobals.PlayerName.Assign("bea", R0_STRING_ANSI);
  ShowSignIn();
  // Row 1 is bea because case is ignored in sorting; by character codes Carl would come before it.
  ClickRow(1);  // the box leaves its window: the engine draws its text
  Frames(3);
  EXPECT_TRUE(SqScreen::SaveFrame("signin-screen.png"));
  EXPECT_EQ(NameBoxText(), "bea");
}

}  // namespace
