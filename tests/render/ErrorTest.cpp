// Failure reporting of the 3D library: the handler, the fatal exit and the
// names of Direct3D results.
#include "PR_Error.h"
#include "SqQuietBoxes.h"
#include "R0SystemError.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdio>
#include <string>

namespace {

// Records what the library's failure callbacks receive, so that tests can check which route an
// error took. The callbacks are plain functions without a context argument, so they write to
// function-local statics that SetUp resets before each ErrorTest. An error goes to the error
// handler if one is set and otherwise to the fatal handler; the death test leaves out both and
// follows the fatal path to its message box and exit.
struct Seen {
  static int& code() { static int c = 0; return c; }
  static int& boxes() { static int b = 0; return b; }
  static std::string& text() { static std::string t; return t; }
};

void RecordCode(int code) { Seen::code() = code; }
// Returns IDOK as if the user had dismissed the box, so nothing waits for input.
int CountBox(int, const char*, const char*) { return ++Seen::boxes(), IDOK; }
void RecordFatal(const char* text, const char*) { Seen::text() = text; }

class ErrorTest : public ::testing::Test {
protected:
  void SetUp() override {
    Seen::code() = 0;
    Seen::boxes() = 0;
    Seen::text().clear();
    R0SystemSetMessageBoxHook(CountBox);
  }
  void TearDown() override {
    // The handlers are global to the library and would stay active in later tests.
    PR_SetErrorHandler(nullptr);
    PR_SetFatalHandler(nullptr);
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
  }
};

TEST_F(ErrorTest, DirectResultsHaveTheirNames) {
  const struct {
    HRESULT result;
    const char* name;
  } cases[] = {
    {0, "DD_OK"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {E_OUTOFMEMORY, "Unknown Error Code"},
    {1, "Unknown Error Code"},
  };
  // Codes outside the table share one fallback text, even a valid HRESULT such as E_OUTOFMEMORY.
  for (const auto& c : cases) EXPECT_STREQ(PR_GetErrorString(c.result), c.name) << std::hex << c.result;
}

TEST_F(ErrorTest, AHandlerGetsTheCodeAndNoBoxIsShown) {
  PR_SetErrorHandler(RecordCode);
  PR_Error(PR_ERROR_CREATE_DEVICE, "D3DERR_INVALIDCALL", "CreateDevice Failed");
  EXPECT_EQ(Seen::code(), -4);
  EXPECT_EQ(Seen::boxes(), 0);
}

TEST_F(ErrorTest, WithoutAHandlerTheFatalPathTakesTheText) {
  PR_SetFatalHandler(RecordFatal);
  PR_Error(PR_ERROR_NO_MODES, "Could not find the video mode you requested.", "PR_SetMode");
  EXPECT_EQ(Seen::text(), "Could not find the video mode you requested.");
  EXPECT_EQ(Seen::boxes(), 0);
}

// The library's own fatal path, with the box going where the application
// sends it: the text and caption reach the hook, and the process ends with 1.
TEST(ErrorDeathTest, TheFatalBoxGoesThroughTheLibrarysHookAndTheProcessEnds) {
  // The statement runs in a child process, so neither the hook nor the exit touches the test
  // program.
  EXPECT_EXIT(
      {
        PR_SetMessageBoxHook([](int, const char* text, const char* caption) {
          // The expected pattern is matched against the child's stderr, hence the print and the
          // flush before the process ends.
          fprintf(stderr, "library box: %s: %s\n", caption, text);
          fflush(stderr);
          return IDOK;
        });
        PR_FatalError("Lock failed while loading surface.", "PR_Texture");
      },
      ::testing::ExitedWithCode(1), "library box: PR_Texture: Lock failed while loading surface\\.");
}

}  // namespace
