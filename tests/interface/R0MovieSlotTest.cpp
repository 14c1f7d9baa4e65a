// Media windows through the fake host: the slot table, players and their
// start properties, volume and balance on the engine's scale, the player's
// event map and playing flag, pausing in the background, and the window's
// show state, moves and hit test.
#include "R0Loc.h"
#include "R0MovieSlot.h"
#include "R0MultiByte.h"
#include "R0Window.h"
#include "SqFakeHost.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Drives the media windows with a fake host in place of real controls, so a test can read the
// properties and calls a player received and raise player events by id. Windows opened with a null
// name get a player without a file; the fixture also writes a small file whose name resolves in
// the program folder. Events travel from the fake player through the slot to record(), which
// appends them to g_seen for the test to compare. Slots live in a global table, so each test has
// to hand them back closed.
struct Seen {
  R0MovieSlot* slot;
  int code;
  int32_t value;
  uint32_t userData;
};
std::vector<Seen> g_seen;
int record(R0MovieSlot* slot, int code, int32_t value, uint32_t userData) {
  g_seen.push_back({slot, code, value, userData});
  return 0;
}

class R0MovieSlotTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    g_seen.clear();
    // The process id keeps test programs running at the same time from writing or deleting each
    // other's file.
    m_movie = SqProgramFolder() + "\\sqmovie" + std::to_string(GetCurrentProcessId()) + ".wmv";
    SqWriteFile(m_movie, "not really a movie");
  }
  void TearDown() override {
    // Goes over the whole table, including slots the test never opened or has already closed. The
    // fake host is a member and so still exists here, which lets the players be destroyed through
    // it.
    for (R0MovieSlot& slot : g_R0MovieSlots) R0MovieClose(&slot);
    DeleteFileA(m_movie.c_str());
  }
  R0MovieSlot* OpenPlayer() { return R0MovieOpen(10, 20, 0, 0, 99, 49, R0_LOC_APPLICATION_ID, nullptr); }
  // Gives the part after the last backslash, so that opening has to find the folder again through
  // the location id.
  std::string MovieName() const { return m_movie.substr(m_movie.rfind('\\') + 1); }

  SqFakeHostScope m_host;
  std::string m_movie;
};

TEST_F(R0MovieSlotTest, APlayerOpensWithItsPropertiesAndA33rdWindowGivesNull) {
  // The rectangle is relative to the position and its corners are inclusive: left is 10 - 5 = 5,
  // top is 20 - 4 = 16, the width is 94 + 5 + 1 = 100 and the height 45 + 4 + 1 = 50.
  R0MovieSlot* slot = R0MovieOpen(10, 20, -5, -4, 94, 45, R0_LOC_APPLICATION_ID, nullptr);
  ASSERT_NE(slot, nullptr);
  // The low four bits hold the show state, 1 here; a window without a player has 2 there.
  EXPECT_EQ(slot->flags, 0x80000021u);
  ASSERT_NE(slot->host, nullptr);
  R0HostControl* player = slot->host->player;
  EXPECT_EQ(player->classId, L"{6BF52A52-394A-11D3-B153-00C04F79FAA6}");
  EXPECT_EQ(player->texts[L"uiMode"], L"none");
  EXPECT_EQ(player->numbers[L"enableContextMenu"], 0);
  EXPECT_EQ(player->numbers[L"windowlessVideo"], -1);
  EXPECT_EQ(player->numbers[L"stretchToFit"], -1);
  EXPECT_EQ(player->numbers[L"settings.volume"], 100);
  // Uses count because operator[] would insert an empty entry and could not tell a missing URL
  // from an empty one.
  EXPECT_EQ(player->texts.count(L"URL"), 0u);
  EXPECT_EQ(player->events.Data1, 0x6BF52A51u);
  EXPECT_EQ(GetParent(slot->host->window), m_host.window());
  EXPECT_TRUE(IsWindowVisible(slot->host->window));
  const RECT r = SqChildRect(slot->host->window);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right - r.left, r.bottom - r.top), std::make_tuple(5L, 16L, 100L, 50L));

  // With the slot opened above, these 31 fill the table of 32, so the next open has to fail.
  for (int i = 1; i < 32; ++i) ASSERT_NE(OpenPlayer(), nullptr) << i;
  EXPECT_EQ(OpenPlayer(), nullptr);
  R0MovieClose(slot);
  EXPECT_EQ(OpenPlayer(), slot) << "a closed slot opens again";
}

TEST_F(R0MovieSlotTest, AFileGivesThePlayerItsFullPathAndOneThatDoesNotResolveGivesNoPlayer) {
  UtString name(MovieName().c_str(), R0_STRING_ANSI);
  R0MovieSlot* slot = R0MovieOpen(0, 0, 0, 0, 9, 9, R0_LOC_APPLICATION_ID, name.GetRecord());
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(slot->host, nullptr);
  UtString path;
  R0MovieGetFilePath(slot, path.GetRecord());
  EXPECT_STREQ(path.GetCString(), m_movie.c_str());
  EXPECT_EQ(slot->host->player->texts[L"URL"], std::wstring(m_movie.begin(), m_movie.end()));

  UtString missing("no such movie.wmv", R0_STRING_ANSI);
  R0MovieSlot* bare = R0MovieOpen(0, 0, 0, 0, 9, 9, R0_LOC_APPLICATION_ID, missing.GetRecord());
  ASSERT_NE(bare, nullptr);
  // A file that does not resolve is no failure of the open: the slot is taken and returned, with a
  // null host and show state 2.
  EXPECT_EQ(bare->flags, 0x80000032u);
  EXPECT_EQ(bare->host, nullptr);
  // The 7 is a marker: both getters fail below and must leave the caller's variable as it was.
  int32_t volume = 7;
  for (int result : {R0MoviePlay(bare), R0MoviePause(bare), R0MovieStop(bare), R0MovieGetVolume(bare, &volume),
                     R0MovieSetVolume(bare, 9), R0MovieGetBalance(bare, &volume), R0MovieSetBalance(bare, 9)})
    EXPECT_EQ(result, -1);
  EXPECT_EQ(volume, 7);
  EXPECT_EQ(R0MovieSetShowState(bare, 1), 0);
  EXPECT_EQ(R0MovieGetShowState(bare), 2u) << "no player: the show state cannot change";
  EXPECT_EQ(R0MovieClose(bare), 0);
  // The slot can still be read after closing because it is an entry of the global table and not
  // freed memory. Only its in-use bit has to be gone for the next open to take it again.
  EXPECT_EQ(bare->flags & R0_MOVIE_IN_USE, 0u);
  EXPECT_EQ(R0MovieOpen(0, 0, 0, 0, 9, 9, R0_LOC_APPLICATION_ID, missing.GetRecord()), bare);
}

TEST_F(R0MovieSlotTest, WithoutAMainWindowThereIsNoPlayer) {
  // Takes back the main window that the fake host's scope has set, so an open without a parent
  // finds none.
  PR_SetWindow(nullptr, nullptr);
  R0MovieSlot* slot = OpenPlayer();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->flags, 0x80000032u);
  EXPECT_TRUE(SqFakeHost::Get().live.empty()) << "never the foreground window of another program";
  R0MediaHost* host = R0MediaCreate(m_host.window(), 0, 0, 0, 0, 9, 9, nullptr);
  ASSERT_NE(host, nullptr) << "a parent given still serves";
  R0MediaDestroy(host);
  EXPECT_TRUE(SqFakeHost::Get().live.empty());
}

TEST_F(R0MovieSlotTest, VolumeAndBalanceKeepTheEngineScale) {
  R0MovieSlot* slot = OpenPlayer();
  ASSERT_NE(slot, nullptr);
  // A reference into the fake player's own map, so it shows each later change without another
  // lookup.
  auto& numbers = slot->host->player->numbers;
  struct Row {
    bool balance;
    int32_t set, stored, player;
  };
  // Values are first limited to 0 to 255 for volume and -255 to 255 for balance, then scaled to
  // the player's hundred: 300 is stored as 255 and sent as 100, and a balance of 64 becomes 6400 /
  // 255 = 25. Reading gives the stored value and not the scaled one, so 128 does not drift to 127.
  for (const Row& row : {Row{false, 300, 255, 100}, Row{false, -5, 0, 0}, Row{false, 128, 128, 50},
                         Row{true, -255, -255, -100}, Row{true, 256, 255, 100}, Row{true, -300, -255, -100},
                         Row{true, 64, 64, 25}}) {
    int32_t read = 0;
    if (row.balance) {
      EXPECT_EQ(R0MovieSetBalance(slot, row.set), 0);
      EXPECT_EQ(numbers[L"settings.balance"], row.player) << row.set;
      EXPECT_EQ(R0MovieGetBalance(slot, &read), 0);
    } else {
      EXPECT_EQ(R0MovieSetVolume(slot, row.set), 0);
      EXPECT_EQ(numbers[L"settings.volume"], row.player) << row.set;
      EXPECT_EQ(R0MovieGetVolume(slot, &read), 0);
    }
    EXPECT_EQ(read, row.stored) << row.set << (row.balance ? " balance" : " volume");
  }
  numbers[L"settings.volume"] = 50;
  R0MovieSetVolume(slot, 200);
  numbers[L"settings.volume"] = 50;  // someone else turned the player down
  int32_t read = 0;
  R0MovieGetVolume(slot, &read);
  // Setting 200 sent 78 to the player, so the 50 found there no longer fits the remembered value.
  // The getter then converts what the player says: 50 * 255 / 100 is 127.5, cut to 127.
  EXPECT_EQ(read, 127);
}

TEST_F(R0MovieSlotTest, PlayerEventsReachTheCallbackAsEngineCodes) {
  R0MovieSlot* slot = OpenPlayer();
  ASSERT_NE(slot, nullptr);
  R0MovieSetCallback(slot, record, 77);
  EXPECT_EQ(R0MovieGetCallback(slot), record);
  EXPECT_EQ(R0MovieGetCallbackData(slot), 77u);
  struct Row {
    int32_t id;
    std::vector<int32_t> values;
    int code;  // -1: no event
    int32_t value;
  };
  // Events with four values carry x and y in the last two, packed with x in the high word and y in
  // the low one: 1 and 2 give 65538. In 5101 the value picks the code, and 8 there gives the same
  // code 4 as event 5201. The rows with -1 must not reach the callback at all.
  const Row rows[] = {
    {6505, {1, 0, 3, 4}, 0, 3 * 65536 + 4},
    {6505, {1, 0, 3, -1}, 0, 3 * 65536 + 0xFFFF},  // a negative y leaves x alone
    {6506, {1, 0, 640, 480}, 1, 640 * 65536 + 480},
    {6508, {65}, 2, 65},
    {5201, {0}, 4, 0},
    {5101, {1}, 5, 0},
    {5101, {2}, 6, 0},
    {5101, {3}, 7, 0},
    {5101, {8}, 4, 0},
    {5101, {9}, -1, 0},
    {5101, {0}, -1, 0},
    {6510, {1, 0, 1, 2}, 8, 65538},
    {6511, {0, 0, 1, 2}, 9, 65538},
    {6512, {1, 0, 1, 2}, 10, 65538},
    {6507, {1, 0, 1, 2}, -1, 0},
  };
  for (const Row& row : rows) {
    // Emptied for each row, so that a size of 1 proves this event was reported exactly once.
    g_seen.clear();
    slot->host->player->Raise(row.id, row.values);
    if (row.code < 0) {
      EXPECT_TRUE(g_seen.empty()) << row.id;
      continue;
    }
    ASSERT_EQ(g_seen.size(), 1u) << row.id;
    EXPECT_EQ(g_seen[0].slot, slot);
    EXPECT_EQ(g_seen[0].code, row.code) << row.id;
    EXPECT_EQ(g_seen[0].value, row.value) << row.id;
    EXPECT_EQ(g_seen[0].userData, 77u);
    // Shifting the packed value down must return x unchanged. For x 3 and y -1 the value is 3 *
    // 65536 + 65535, which still gives 3; without masking y to 16 bits, its sign would spoil the
    // high word.
    EXPECT_EQ(g_seen[0].value >> 16, row.values.size() == 4 ? row.values[2] : 0) << row.id;
  }
}

TEST_F(R0MovieSlotTest, TheBackgroundPausesOnlyPlayingWindowsAndTheForegroundPlaysThemAgain) {
  R0MovieSlot* playing = OpenPlayer();
  R0MovieSlot* paused = OpenPlayer();
  R0MovieSlot* ended = OpenPlayer();
  ASSERT_TRUE(playing && paused && ended);
  for (R0MovieSlot* slot : {playing, paused, ended}) {
    R0MovieSetCallback(slot, record, 0);
    // State 3 sets the playing flag, while state 2 and event 5201 below clear it. The flag follows
    // the player's events, not the calls made to it.
    slot->host->player->Raise(5101, {3});
    EXPECT_TRUE(slot->flags & R0_MOVIE_PLAYING);
  }
  paused->host->player->Raise(5101, {2});
  ended->host->player->Raise(5201, {0});
  EXPECT_FALSE(paused->flags & R0_MOVIE_PLAYING);
  EXPECT_FALSE(ended->flags & R0_MOVIE_PLAYING);

  // Only the slot with the playing flag is paused, and it is marked as paused by the background.
  // The resume below uses that mark, so a movie the user had paused or one that has ended does not
  // start by itself.
  R0SystemNotifyEventListeners(R0_EVENT_PAUSED);
  EXPECT_EQ(playing->host->player->calls, std::vector<std::wstring>{L"controls.pause"});
  EXPECT_TRUE(playing->flags & R0_MOVIE_PAUSED_INACTIVE);
  EXPECT_TRUE(paused->host->player->calls.empty());
  EXPECT_TRUE(ended->host->player->calls.empty());

  R0SystemNotifyEventListeners(R0_EVENT_RESUMED);
  EXPECT_EQ(playing->host->player->calls, (std::vector<std::wstring>{L"controls.pause", L"controls.play"}));
  EXPECT_FALSE(playing->flags & R0_MOVIE_PAUSED_INACTIVE);
  EXPECT_TRUE(paused->host->player->calls.empty());
  EXPECT_TRUE(ended->host->player->calls.empty());

  // Unlike the background event, this also sends a pause to a player that is not playing.
  R0MoviePauseAll();
  EXPECT_EQ(paused->host->player->calls, std::vector<std::wstring>{L"controls.pause"});
  EXPECT_EQ(paused->flags & R0_MOVIE_PAUSED_INACTIVE, 0u) << "pausing all leaves the flags alone";
}

TEST_F(R0MovieSlotTest, ShowStateVisibilityMovesAndHitTestReachTheWindow) {
  R0MovieSlot* slot = R0MovieOpen(10, 20, 0, 0, 99, 49, R0_LOC_APPLICATION_ID, nullptr);
  ASSERT_NE(slot, nullptr);
  HWND window = slot->host->window;
  R0MovieSetShowState(slot, 2);
  EXPECT_FALSE(IsWindowVisible(window));
  // 17 modulo 16 is 1, the shown state, and the getter returns the reduced value.
  R0MovieSetShowState(slot, 17);  // modulo 16
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(R0MovieGetShowState(slot), 1u);
  // Visibility is switched by its own flag, apart from the show state set above.
  R0MovieSetVisible(slot, false);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(slot->flags & R0_HOSTED_SHOWN, 0u);
  R0MovieSetVisible(slot, true);
  EXPECT_TRUE(IsWindowVisible(window));

  R0MovieMove(slot, 30, 40);
  RECT r = SqChildRect(window);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom), std::make_tuple(30L, 40L, 129L, 89L));
  // Drawing takes the position from the matrix and drops the fractions, so 60.7 and 70.2 become 60
  // and 70. Both the window and the slot's own x and y must follow.
  MpMatrix43 matrix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {60.7f, 70.2f, 0}};
  R0MovieDraw(slot, &matrix, nullptr);
  r = SqChildRect(window);
  EXPECT_EQ(std::make_tuple(r.left, r.top), std::make_tuple(60L, 70L)) << "drawing moves the window to the entry";
  EXPECT_EQ(std::make_tuple(slot->x, slot->y), std::make_tuple(60, 70));

  const MpVector3D scale = {2, 0.5f, 1};
  matrix.translation = {100, 50, 0};
  // The scale applies to the extents and not to the position: right is 100 + 99 * 2 = 298, and
  // bottom is 50 + 49 * 0.5 = 74.5, cut to 74.
  const R0HostedRect screen = R0MovieGetScreenRect(slot, &matrix, &scale);
  EXPECT_EQ(std::make_tuple(screen.left, screen.top, screen.right, screen.bottom), std::make_tuple(100, 50, 298, 74));
  struct Hit {
    int32_t x, y;
    bool hit;
  };
  // The right and bottom edges belong to the window, so (298, 74) hits and x 299 misses. Only the
  // low 16 bits of a coordinate count: 100 + 65536 is taken as 100 and hits, while 49 - 65536 is
  // taken as 49, one row above the top edge.
  for (const Hit& h : {Hit{100, 50, true}, Hit{298, 74, true}, Hit{299, 60, false}, Hit{150, 75, false},
                       Hit{100 + 65536, 50, true}, Hit{150, 49 - 65536, false}})
    EXPECT_EQ(R0MovieHitTest(slot, nullptr, h.x, h.y, &matrix, &scale), h.hit) << h.x << ", " << h.y;
}

}  // namespace
