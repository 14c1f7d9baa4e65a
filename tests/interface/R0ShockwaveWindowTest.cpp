// Shockwave windows through the fake host: loading the movie, show state
// and visibility, scripts sent as UTF-16, the movie's strings reaching the
// callback, and windows without a player.
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0ShockwaveWindow.h"
#include "SqFakeHost.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

namespace {

// The defaults mark that nothing has arrived: a null window, and a code of -1 because 0 is a code
// the callback really receives.
struct Received {
  R0ShockwaveWindow* window = nullptr;
  int code = -1;
  std::wstring text;
  uint32_t encoding = 0;
  uint32_t userData = 0;
};
Received g_received;
int receive(R0ShockwaveWindow* window, int code, R0String* text, uint32_t userData) {
  uint32_t encoding = 0;
  // Braced initializers are evaluated from left to right, so the text call fills in encoding
  // before it is read two places later. The text is copied into the wstring, so it outlives the
  // call.
  g_received = {window, code, static_cast<const wchar_t*>(R0StringGetTextPtr(text, &encoding)), encoding, userData};
  return 0;
}

class R0ShockwaveWindowTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    g_received = {};
    // The file lies in the program's folder, where the application location looks, and the process
    // id keeps test runs side by side from sharing it.
    m_movie = SqProgramFolder() + "\\sqshock" + std::to_string(GetCurrentProcessId()) + ".dcr";
    SqWriteFile(m_movie, "not really a movie");
    // Only the part after the last backslash, so that opening has to resolve the name to the full
    // path itself.
    m_name = UtString(m_movie.substr(m_movie.rfind('\\') + 1).c_str(), R0_STRING_ANSI);
  }
  void TearDown() override { DeleteFileA(m_movie.c_str()); }
  // A null file passes a null record, which is not the same as an empty name. The UtString lives
  // until the call returns.
  R0ShockwaveWindow* Open(const char* file) {
    UtString name(file ? file : "", R0_STRING_ANSI);
    return R0ShockwaveOpen(10, 20, 0, 0, 79, 59, R0_LOC_APPLICATION_ID, file ? name.GetRecord() : nullptr);
  }

  SqFakeHostScope m_host;
  std::string m_movie;
  UtString m_name;
};

TEST_F(R0ShockwaveWindowTest, AMovieLoadsByItsFullPathAndTheWindowFollowsShowStateAndVisibility) {
  R0ShockwaveWindow* window = R0ShockwaveOpen(10, 20, 0, 0, 79, 59, R0_LOC_APPLICATION_ID, m_name.GetRecord());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->host, nullptr);
  R0HostControl* control = window->host->control;
  EXPECT_EQ(control->classId, L"{166B1BCA-3F9C-11CF-8075-444553540000}");
  // The path is widened byte by byte, which matches only while the folder's name is plain ASCII.
  EXPECT_EQ(control->texts[L"SRC"], std::wstring(m_movie.begin(), m_movie.end()));
  EXPECT_EQ(control->texts[L"swStretchStyle"], L"fill");
  EXPECT_EQ(control->events.Data1, 0x166B1BC9u);
  EXPECT_EQ(window->flags, 0u);
  HWND hosting = window->host->window;
  EXPECT_EQ(GetParent(hosting), m_host.window());
  RECT r = SqChildRect(hosting);
  // The rectangle's far edges are inclusive: 0 to 79 is 80 pixels and 0 to 59 is 60, so the corner
  // at 10, 20 leads to 90, 80.
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom), std::make_tuple(10L, 20L, 90L, 80L));
  UtString path;
  R0ShockwaveGetPath(window, path.GetRecord());
  EXPECT_STREQ(path.GetCString(), m_movie.c_str());

  // Hidden directly through the system, so that the next checks show which call brings the window
  // back. Show state 1 is not enough until the window is also made visible.
  ShowWindow(hosting, SW_HIDE);
  R0ShockwaveSetShowState(window, 1);
  EXPECT_FALSE(IsWindowVisible(hosting)) << "not shown yet";
  R0ShockwaveSetVisible(window, true);
  // 0x20 is the visible bit and the low bits hold the show state, here 1.
  EXPECT_EQ(window->flags, 0x21u);
  EXPECT_TRUE(IsWindowVisible(hosting));
  R0ShockwaveSetShowState(window, 2);
  EXPECT_FALSE(IsWindowVisible(hosting));
  R0ShockwaveSetShowState(window, 1);
  R0ShockwaveMove(window, 100, 5);
  r = SqChildRect(hosting);
  // After a move the far edges are the new corner plus 79 and 59: 100 + 79 = 179 and 5 + 59 = 64.
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom), std::make_tuple(100L, 5L, 179L, 64L));

  UtString other("other.dcr", R0_STRING_ANSI);
  R0ShockwaveLoadMovie(window, R0_LOC_APPLICATION_ID, other.GetRecord());
  EXPECT_EQ(control->texts[L"SRC"], std::wstring(m_movie.begin(), m_movie.end())) << "a name that does not resolve";
  EXPECT_EQ(R0ShockwaveClose(window), 0);
  EXPECT_TRUE(SqFakeHost::Get().live.empty());
  EXPECT_EQ(R0ShockwaveClose(nullptr), 0);
}

TEST_F(R0ShockwaveWindowTest, ScriptsGoOutAsUtf16AndTheMoviesStringsReachTheCallback) {
  R0ShockwaveWindow* window = R0ShockwaveOpen(0, 0, 0, 0, 9, 9, R0_LOC_APPLICATION_ID, m_name.GetRecord());
  ASSERT_TRUE(window && window->host);
  UtString script("go to frame 3", R0_STRING_DEFAULT);
  R0ShockwaveEvalScript(window, script.GetRecord());
  // The script is converted in place, so the caller's own string changes its encoding.
  EXPECT_EQ(R0StringGetEncoding(script.GetRecord()), uint32_t(R0_STRING_UTF16));
  EXPECT_EQ(window->host->control->calls, std::vector<std::wstring>{L"EvalScript(go to frame 3)"});

  window->host->control->Raise(1, {}, L"score 10");
  EXPECT_EQ(g_received.window, nullptr) << "no callback yet";
  R0ShockwaveSetCallback(window, receive, 42);
  EXPECT_EQ(R0ShockwaveGetCallback(window), receive);
  EXPECT_EQ(R0ShockwaveGetCallbackData(window), 42u);
  // Only event 1 carries the movie's strings to the callback; event 2 is dropped even with a
  // callback set.
  window->host->control->Raise(2, {}, L"other event");
  EXPECT_EQ(g_received.window, nullptr);
  window->host->control->Raise(1, {}, L"score 10");
  EXPECT_EQ(g_received.window, window);
  // The callback gets code 0, not the event's number 1.
  EXPECT_EQ(g_received.code, 0);
  EXPECT_EQ(g_received.text, L"score 10");
  EXPECT_EQ(g_received.encoding, uint32_t(R0_STRING_UTF16));
  EXPECT_EQ(g_received.userData, 42u);
  R0ShockwaveClose(window);
}

TEST_F(R0ShockwaveWindowTest, AWindowWithoutAPlayerKeepsItsShowStateAndIgnoresPlayerOperations) {
  SqFakeHost::Get().missingClasses = {L"{166B1BCA-3F9C-11CF-8075-444553540000}"};
  // Three ways to end up without a player: a name that does not resolve, no name, and a good name
  // whose player class is missing. The list is built first, so all three windows are open together
  // while each is tested and closed.
  for (R0ShockwaveWindow* window : {Open("no such movie.dcr"), Open(nullptr),
                                    R0ShockwaveOpen(0, 0, 0, 0, 9, 9, R0_LOC_APPLICATION_ID, m_name.GetRecord())}) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->host, nullptr);
    // 0x20 for visible, 0x10, which the window with a player did not have, and show state 2.
    // Below, visibility still switches 0x20, while setting the show state changes nothing.
    EXPECT_EQ(window->flags, 0x32u);
    R0ShockwaveSetShowState(window, 1);
    EXPECT_EQ(R0ShockwaveGetShowState(window), 2u);
    R0ShockwaveSetVisible(window, false);
    EXPECT_EQ(window->flags, 0x12u);
    R0ShockwaveSetVisible(window, true);
    EXPECT_EQ(window->flags, 0x32u);
    UtString script("go", R0_STRING_ANSI);
    EXPECT_EQ(R0ShockwaveEvalScript(window, script.GetRecord()), 0);
    EXPECT_EQ(R0ShockwaveSetCallback(window, receive, 1), 0);
    EXPECT_EQ(R0ShockwaveGetCallback(window), nullptr);
    EXPECT_EQ(R0ShockwaveLoadMovie(window, R0_LOC_APPLICATION_ID, m_name.GetRecord()), 0);
    // Read from the window because the three are opened at different positions. The move must
    // leave it as it was.
    const int32_t x = window->x;
    EXPECT_EQ(R0ShockwaveMove(window, x + 5, 5), 0);
    EXPECT_EQ(window->x, x);
    EXPECT_EQ(R0ShockwaveClose(window), 0);
  }
  EXPECT_EQ(GetWindow(m_host.window(), GW_CHILD), nullptr) << "no hosting window is left behind";
}

}  // namespace
