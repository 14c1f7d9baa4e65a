// Bindings to platform libraries: the wide-character table, ActiveX hosting
// and the absent inter-application library.
#include "R0ActiveX.h"
#include "R0MultiByte.h"
#include "Tandemlink.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformBindingTest, WideFunctionsBindFromTheSystemOnTheNtFamily) {
  ASSERT_TRUE(R0InitMultiByte());
  EXPECT_TRUE(R0InitMultiByte());  // once bound, at once
  // The table is read as a plain array of pointers, so this holds only while its first 25 members
  // are all function pointers.
  void* const* table = reinterpret_cast<void* const*>(&g_R0Wide);
  for (int i = 0; i < 25; ++i) EXPECT_NE(table[i], nullptr) << "entry " << i;
  EXPECT_EQ(g_R0Wide.MultiByteToWideChar, &::MultiByteToWideChar);

  wchar_t upper[4] = L"abc";
  // The count of 3 leaves the terminator alone, which the string comparison needs.
  g_R0Wide.CharUpperBuffW(upper, 3);
  EXPECT_STREQ(upper, L"ABC");
}

TEST(PlatformBindingTest, ActiveXInitRegistersTheHostWindowClass) {
  EXPECT_EQ(R0SystemActiveXInit(), 0);
  EXPECT_EQ(R0SystemActiveXInit(), 0);
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  // A window class can belong to the module that registered it, so a lookup without a module is
  // followed by one in the ATL library.
  bool found = GetClassInfoExA(nullptr, "AtlAxWin80", &info) ||
               GetClassInfoExA(GetModuleHandleA("atl80.dll"), "AtlAxWin80", &info);
  EXPECT_TRUE(found);
  // SetErrorMode returns the previous mode, so the mode is read by setting 0 and then put back.
  UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS);
}

TEST(PlatformBindingTest, TandemlinkFindsNoLibraryAndStaysUnbound) {
  EXPECT_EQ(TandemlinkLoad(), -1);
  EXPECT_EQ(g_Tandemlink.library, nullptr);
  EXPECT_EQ(g_Tandemlink.processMessage, nullptr);  // no window hook
  // With nothing bound, the calls answer -1, and unloading still succeeds.
  EXPECT_EQ(TandemlinkRegisterApplication(1, 0, 0, 0), -1);
  EXPECT_EQ(TandemlinkPostMessage(1, 2, 3), -1);
  EXPECT_EQ(TandemlinkUnregisterApplication(), -1);
  EXPECT_EQ(TandemlinkUnload(), 0);
  EXPECT_EQ(g_Tandemlink.registeredId, -1);
}

}  // namespace
