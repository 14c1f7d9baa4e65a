// The real program under Wine, through the program runner: its window, a
// second instance, the frame loop and a close request; the resource box
// read and answered from outside or by the scripted input's rule; and a
// level of the test's own whose script edits a field in an edit box over
// the device window, typed into by the scripted input, its frame saved.
#include "ArcForms.h"
#include "ArcSceneLevel.h"
#include "AsmAssembler.h"
#include "ObBase.h"
#include "RsObjectData.h"
#include "SqPngFile.h"
#include "SqProgramRunner.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const DWORD PATIENCE = SqProgramRunner::PATIENCE;

// Lines the program's frame profile holds so far: one a frame.
size_t profileLines(const std::string& path) {
  const std::string text = SqProgramRunner::ReadShared(path);
  return size_t(std::count(text.begin(), text.end(), '\n'));
}

std::string boxTexts(const SqProgramRunner& program) {
  std::string all;
  for (const std::string& text : program.BoxTexts()) all += " [" + text + "]";
  return all.empty() ? "; no message box" : "; message box:" + all;
}

std::string bytesOf(const ArcChunk& top) {
  ArcBytes bytes;
  std::string error;
  EXPECT_TRUE(ArcBuild(top, &bytes, nullptr, &error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

// The smallest global archive, typed from the archive's layout: one
// big-endian level table whose only level is the start and the global
// level and lists no files.
std::string globalArchive() {
  const uint8_t bytes[] = {
    'F', 'O', 'R', 'M', 0, 0, 0, 80, 'L', 'v', 'F', 'm',                   // chunk: 4 + 20 + 56 bytes
    'L', 'v', 'F', 'm', 0, 0, 0, 0, 0x10, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 56,  // form head: version 2.0, pool 1
    'L', 'v', 'F', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 20,     // table head, one entry at 20
    0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          // start and global; channels; graphics
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // colour; no files
  };
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The edit level's script: its object's init makes the level's interface,
// puts it in layer 0 and starts editing its field (item 2).
const char kEditScript[] = R"(
.public started
.native UiInterfaceCreate
.native GrGraphicsManagerAddIntr
.native UiInterfaceGetItem
.native UiItemSetState
.data
ui: .cell 0
.code
started: proc
         push.c 0
         push.c 0                ; the level's first interface
         push.c 8
         sysreq.c UiInterfaceCreate
         stack 12
         stor.pri ui
         push.pri
         push.c 0
         push.c 8
         sysreq.c GrGraphicsManagerAddIntr
         stack 12
         push.c 2
         load.pri ui
         push.pri
         push.c 8
         sysreq.c UiInterfaceGetItem
         stack 12
         push.c 1
         push.pri
         push.c 8
         sysreq.c UiItemSetState
         stack 12
         retn
)";

const int FIELD_X = 200, FIELD_Y = 400;

// The start level: a red box before a camera that clears the whole window
// to dark blue, a light, and the scripted object; the field's interface.
std::string editLevel() {
  std::vector<uint8_t> script;
  std::string error;
  EXPECT_TRUE(AsmAssemble(kEditScript, AsmOptions{}, &script, &error)) << error;
  ArcInstance scripted{0x40000000, 300, RS_INSTANCE_HAS_DATA, 0, 0, OB_BASE};  // a built-in base object
  scripted.scripts = {0, -1, -1};
  ArcChunk scene = ArcSceneLevel({ArcBoxObject(0x5101, 1, 1, 1, {255, 0, 0, 255})},
                                 {ArcSceneWorld(10), ArcSceneCamera(11, {0, 0, -10}, 1, {0, 0, 0.25f}),
                                  ArcSceneLight(13), ArcSceneDrawn(0, 20, {0, 0, 0}), scripted});
  ArcUiItem field;
  field.kind = 2, field.type = 2, field.x = FIELD_X, field.y = FIELD_Y, field.rect = {0, 23, 0, 199};
  ArcUi ui;
  ui.items = {field};
  ArcChunk interfaces = ArcMakeTable("IfFm", false, 8, 0, {ArcInterface(ui)});
  interfaces.version = ArcVersion(2, 0);
  return bytesOf(ArcMakeCat({scene, ArcMakeBlock("ScFm", true, 8, ArcData().Raw(script)), interfaces}));
}

// The global level, and the start level in the file Edit.bfr.
std::string editGlobalArchive() {
  return bytesOf(ArcMakeCat({ArcLevelTable({ArcLevelEntry(2), ArcLevelEntry(1, {"Edit.bfr"})})}));
}

// The texts of the edit windows among a window's children.
std::vector<std::string> editTexts(HWND window) {
  std::vector<std::string> texts = SqProgramRunner::ChildTexts(window, "Edit");
  for (const std::string& text : SqProgramRunner::ChildTexts(window, "BfEDIT")) texts.push_back(text);
  return texts;
}

// With a global archive beside it, which it loads with the progress display.
TEST(ProgramTest, ItOpensOneWindowRunsItsFramesRefusesASecondInstanceAndEndsOnACloseRequest) {
  SqProgramRunner program;
  program.WriteIni();
  SqWriteFile(program.Path("BFResource.bfr"), globalArchive());
  // The first instance writes a line to this file at the end of every frame.
  const std::string profile = program.Path("frames.txt");
  program.SetVariable("SQ_FRAME_PROFILE", profile);
  PROCESS_INFORMATION first = program.Start();
  HWND window = program.MainWindow();
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_EQ(SqProgramRunner::TextOf(window), program.Name());
  DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN), DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
  RECT client = {};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // The program carries its icon as resource 102.
  HMODULE image = LoadLibraryExA(program.Exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(FindResourceA(image, MAKEINTRESOURCEA(102), MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
  FreeLibrary(image);

  PROCESS_INFORMATION second = program.Start();
  EXPECT_EQ(program.ExitCode(second), 0u);
  std::vector<HWND> engines = SqProgramRunner::TopWindows(0, "BF Engine");
  EXPECT_EQ(std::count_if(engines.begin(), engines.end(),
                          [&](HWND w) { return SqProgramRunner::TextOf(w) == program.Name(); }),
            1);
  EXPECT_TRUE(SqProgramRunner::TopWindows(second.dwProcessId, "#32770").empty());

  size_t frames = 0;
  for (DWORD waited = 0; waited < PATIENCE && (frames = profileLines(profile)) < 100; waited += 100) Sleep(100);
  EXPECT_GE(frames, 100u) << "the frame loop does not run" << boxTexts(program);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(first), 0u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_GE(profileLines(profile), frames);
  EXPECT_EQ(program.TraceLines().back(), "ShutDown -- Exit code 0") << program.TraceTail();
}

TEST(ProgramTest, ARequiredGlobalArchiveThatIsMissingShowsTheResourceBoxAndEndsWithOne) {
  SqProgramRunner program;
  program.WriteIni("RequireResources=1\r\n");
  program.Start();
  HWND box = program.WaitForWindow("#32770");
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(SqProgramRunner::TextOf(box), program.Name());
  const std::vector<std::string> texts = program.BoxTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Resource I/O error."), texts.end()) << boxTexts(program);
  HWND owner = GetWindow(box, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  char ownerClass[64] = "";
  GetClassNameA(owner, ownerClass, sizeof ownerClass);
  EXPECT_STREQ(ownerClass, "BF Engine");
  EXPECT_TRUE(program.Traced("Box -- Resource I/O error."));

  EXPECT_TRUE(program.AnswerBox("Resource I/O error."));
  EXPECT_EQ(program.ExitCode(), 1u);
  EXPECT_FALSE(IsWindow(owner));
}

// The rule stands from the start, before any frame runs; the box is never shown.
TEST(ProgramTest, TheScriptedInputAnswersTheResourceBoxByItsText) {
  SqProgramRunner program;
  program.WriteIni("RequireResources=1\r\n");
  program.WriteScript("answer Resource I/O error.\r\n");
  program.Start();
  EXPECT_EQ(program.ExitCode(), 1u) << boxTexts(program);
  const std::vector<std::string> lines = program.TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Box -- Resource I/O error."), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Box -- answered 1"), lines.end());
  EXPECT_EQ(lines.back(), "ShutDown -- Exit code 1");
}

// The field's box lives on the device window, so the shutdown must destroy
// it before the device stops: a process that dies of it under Wine still
// reports 0, which is why the last trace line is checked as well.
TEST(ProgramTest, TextTypedIntoAnEditBoxOverTheDeviceWindowIsReadBackAndTheFrameSaved) {
  SqProgramRunner program;
  program.WriteIni();
  SqWriteFile(program.Path("BFResource.bfr"), editGlobalArchive());
  SqWriteFile(program.Path("Edit.bfr"), editLevel());
  program.WriteScript(
      "# the start level's object starts editing at its first update\n"
      "wait line Loading the start level\n"
      "wait line Level activation complete\n"
      "wait frames 10\n"
      "type Hello \xC3\xA9t\xC3\xA9\n"
      "wait frames 2\n"
      "save frame.png\n");
  program.Start();
  ASSERT_TRUE(program.WaitForTrace("Input -- save frame.png")) << boxTexts(program) << program.TraceTail();
  HWND window = program.MainWindow();
  ASSERT_NE(window, nullptr);
  const std::vector<std::string> texts = editTexts(window);
  ASSERT_EQ(texts.size(), 1u) << "no edit box over the device window" << program.TraceTail();
  EXPECT_EQ(texts[0], "Hello \xC3\xA9t\xC3\xA9");

  // The scene as presented: the camera's clear colour about the red box in the middle.
  const SqPngPixels frame = SqReadPngFile(program.Path("frame.png"));
  CopyFileA(program.Path("frame.png").c_str(), (SqProgramFolder() + "\\ProgramEditFrame.png").c_str(), FALSE);  // to look at
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  const uint32_t corner = frame.At(5, 5), middle = frame.At(320, 240);
  EXPECT_TRUE((corner & 0xF0F000) == 0 && (corner & 0xFF) >= 0x30 && (corner & 0xFF) <= 0x50) << std::hex << corner;
  EXPECT_TRUE((middle >> 16) > 0x40 && (middle & 0xF0F0) == 0) << std::hex << middle;

  EXPECT_TRUE(program.Close());
  EXPECT_EQ(program.ExitCode(), 0u);
  const std::vector<std::string> lines = program.TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ShutDown -- Exit code 0") << program.TraceTail(80);
}

}  // namespace
