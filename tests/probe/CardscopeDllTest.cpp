// The built Cardscope.dll as its users see it: the export table's names and
// ordinals, and every export called, its figures checked against what this
// machine's CPUID, DirectDraw and Direct3D 9 say when asked directly.
#include <windows.h>

#include <d3d9.h>
#include <ddraw.h>

#include <gtest/gtest.h>

#include <cpuid.h>

#include <cstring>
#include <string>

namespace {

// The names stand in ascending byte order, the order a PE name table must have for GetProcAddress
// to search it. The position is also the ordinal less one: kExports[4] must be ordinal 5. A new
// name therefore can't simply be put in its alphabetical place without moving the ordinals after
// it.
const char* const kExports[] = {
    "CSGetCPUBrand",       "CSGetCPUModel",       "CSGetCPUModelEx",      "CSGetCPUSpeed",
    "CSGetDestopSize",     "CSGetDeviceDesc",     "CSGetDeviceName",      "CSGetLocalVRAMFree",
    "CSGetLocalVRAMSize",  "CSGetMaxTextureHeight", "CSGetMaxTextureWidth", "CSGetTextureRAMFree",
    "CSGetTextureRAMSize", "CSGetTotalVRAMFree",  "CSGetTotalVRAMSize",   "CSIs3DHWEnabled",
    "CSIs3DHWExists",      "CSIs3DOnly",          "CSIsTextureAlphaOK",   "CSIsTriangleAlphaOK",
    "CSUpdateInfo",
};

// Builds a full path from the running program's own, so neither the working directory nor a DLL of
// the same name elsewhere on the search path decides what is loaded. Null means that the path or
// the load failed.
HMODULE LoadBesideProgram(const char* file) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that doesn't fit is cut and reported as the buffer size, so a length of MAX_PATH counts
  // as failure too.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  char* slash = strrchr(path, '\\');
  // The + 1 keeps the backslash: for C:\t\a.exe the slash is at index 4 and five characters,
  // C:\t\, are kept.
  std::string full = std::string(path, slash ? size_t(slash - path + 1) : 0) + file;
  return LoadLibraryA(full.c_str());
}

// The video figures of one probe.
struct Figures {
  DWORD desktop, totalSize, totalFree, localSize, localFree, textureSize, textureFree, maxWidth, maxHeight;
  BOOL exists, enabled, only3D, textureAlpha, triangleAlpha;
  std::string desc, name;
};

// One load of the DLL serves the whole suite, so what a probe stored in it carries over from test
// to test. A failed load is reported by SetUp, whose fatal assertion keeps the test body from
// running with a null handle.
class CardscopeTest : public testing::Test {
protected:
  static void SetUpTestSuite() { s_dll = LoadBesideProgram("Cardscope.dll"); }
  static void TearDownTestSuite() {
    if (s_dll) FreeLibrary(s_dll);
    s_dll = nullptr;
  }
  void SetUp() override { ASSERT_NE(s_dll, nullptr) << "Cardscope.dll did not load beside the test program"; }

  // Result can't be deduced and must be named by the caller; the compiler has no way to check it
  // against the export's real return type. A missing export fails the test but yields a zero
  // value, so the remaining checks still run.
  template <typename Result>
  static Result Call(const char* name) {
    FARPROC proc = GetProcAddress(s_dll, name);
    if (!proc) {
      ADD_FAILURE() << name << " is not exported";
      return Result{};
    }
    // The step through void (*)() is the form GCC accepts for a change of function type without
    // its cast warning.
    return reinterpret_cast<Result (*)()>(reinterpret_cast<void (*)()>(proc))();
  }
  static std::string Text(const char* name) {
    const char* text = Call<const char*>(name);
    return text ? text : "(null)";
  }

  // The values go into Figures by position, and most neighbours share a type, so a swapped pair
  // would compile unnoticed. Keep this list and the member order in step.
  static Figures Read() {
    return {Call<DWORD>("CSGetDestopSize"),      Call<DWORD>("CSGetTotalVRAMSize"),  Call<DWORD>("CSGetTotalVRAMFree"),
            Call<DWORD>("CSGetLocalVRAMSize"),   Call<DWORD>("CSGetLocalVRAMFree"),  Call<DWORD>("CSGetTextureRAMSize"),
            Call<DWORD>("CSGetTextureRAMFree"),  Call<DWORD>("CSGetMaxTextureWidth"), Call<DWORD>("CSGetMaxTextureHeight"),
            Call<BOOL>("CSIs3DHWExists"),        Call<BOOL>("CSIs3DHWEnabled"),      Call<BOOL>("CSIs3DOnly"),
            Call<BOOL>("CSIsTextureAlphaOK"),    Call<BOOL>("CSIsTriangleAlphaOK"),  Text("CSGetDeviceDesc"),
            Text("CSGetDeviceName")};
  }

  static HMODULE s_dll;
};

HMODULE CardscopeTest::s_dll = nullptr;

TEST_F(CardscopeTest, ExportsTheTwentyOneNamesAtOrdinalsOneToTwentyOne) {
  // A module handle is the address the image is mapped at, and the addresses in its headers are
  // offsets from there. The 32-bit header type below fits a 32-bit DLL; the 64-bit header has its
  // data directories at another offset.
  const uint8_t* base = reinterpret_cast<const uint8_t*>(s_dll);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(entry.VirtualAddress, 0u);
  const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + directory->Name), "Cardscope.dll");
  EXPECT_EQ(directory->Base, 1u);
  // Fatal, because the loop reads 21 elements from both tables. Equal counts also rule out an
  // export that has an ordinal but no name.
  ASSERT_EQ(directory->NumberOfFunctions, 21u);
  ASSERT_EQ(directory->NumberOfNames, 21u);

  const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  const auto* indices = reinterpret_cast<const WORD*>(base + directory->AddressOfNameOrdinals);
  for (WORD i = 0; i < 21; ++i) {
    const char* name = reinterpret_cast<const char*>(base + names[i]);
    EXPECT_STREQ(name, kExports[i]);
    // The table holds zero-based function indices, not ordinals; index 0 plus Base 1 is ordinal 1.
    EXPECT_EQ(indices[i] + directory->Base, i + 1u) << name;
    FARPROC byName = GetProcAddress(s_dll, kExports[i]);
    EXPECT_NE(byName, nullptr) << kExports[i];
    EXPECT_EQ(GetProcAddress(s_dll, MAKEINTRESOURCEA(i + 1)), byName) << kExports[i];
  }
}

TEST_F(CardscopeTest, ProcessorExportsAnswerAsTheProcessorDoes) {
  unsigned int a, b, c, d;
  ASSERT_TRUE(__get_cpuid(0, &a, &b, &c, &d));
  char vendor[13] = {};
  // Leaf 0 spells the vendor in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The thirteenth
  // byte stays zero and ends the string.
  memcpy(vendor, &b, 4);
  memcpy(vendor + 4, &d, 4);
  memcpy(vendor + 8, &c, 4);
  const char* maker = Call<const char*>("CSGetCPUBrand");
  EXPECT_EQ(Call<const char*>("CSGetCPUBrand"), maker) << "the maker name moved";
  if (strcmp(vendor, "GenuineIntel") == 0) EXPECT_STREQ(maker, "Intel Corporation");
  else if (strcmp(vendor, "AuthenticAMD") == 0) EXPECT_STREQ(maker, "Advanced Micro Devices");
  else EXPECT_STRNE(maker, "");

  ASSERT_TRUE(__get_cpuid(1, &a, &b, &c, &d));
  int speed = Call<int>("CSGetCPUSpeed");
  // EDX bit 4 of leaf 1 reports the time stamp counter. Without it the export must answer -1; with
  // it the speed is a measurement, so a wide range is checked instead of a value.
  if (d & (1u << 4)) {
    EXPECT_GT(speed, 0);
    EXPECT_LT(speed, 100000);
  } else {
    EXPECT_EQ(speed, -1);
  }

  // The model name and the brand string share one text; either comes back
  // after the other.
  const char* model = Call<const char*>("CSGetCPUModel");
  // The copy must be taken before CSGetCPUModelEx overwrites the shared text; comparing through
  // the pointer would compare the buffer with itself.
  const std::string modelText = model;
  EXPECT_FALSE(modelText.empty());
  const std::string brand = Text("CSGetCPUModelEx");
  EXPECT_EQ(Text("CSGetCPUModel"), modelText);
  EXPECT_EQ(Call<const char*>("CSGetCPUModel"), model) << "the name text moved";
  EXPECT_EQ(Text("CSGetCPUModelEx"), brand);
  if (!brand.empty()) {
    // Three leaves of 16 bytes fill 48, and the last byte ends the string even when the brand uses
    // all of them.
    char raw[49] = {};
    for (unsigned int i = 0; i < 3; ++i) {
      ASSERT_TRUE(__get_cpuid(0x80000002 + i, &a, &b, &c, &d));
      unsigned int regs[4] = {a, b, c, d};
      memcpy(raw + 16 * i, regs, 16);
    }
    std::string expected = raw;
    // Intel pads some brand strings with leading blanks, which the export is expected to drop for
    // that vendor alone. If the text is all blanks the search gives npos, and erase(0, npos)
    // empties it.
    if (strcmp(vendor, "GenuineIntel") == 0) expected.erase(0, expected.find_first_not_of(' '));
    EXPECT_EQ(brand, expected);
  }
}

TEST_F(CardscopeTest, VideoExportsAnswerAsDirect3DAndDirectDrawDo) {
  Figures f = Read();
  EXPECT_EQ(f.only3D, FALSE);
  // A BOOL may hold any nonzero value, so this insists on exactly 0 or 1.
  for (BOOL flag : {f.exists, f.enabled, f.textureAlpha, f.triangleAlpha}) EXPECT_TRUE(flag == 0 || flag == 1);

  IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(direct3D, nullptr);
  D3DADAPTER_IDENTIFIER9 identifier = {};
  ASSERT_EQ(direct3D->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
  EXPECT_EQ(f.desc, identifier.Description);
  EXPECT_EQ(f.name, identifier.DeviceName);
  D3DCAPS9 caps = {};
  if (direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps) == D3D_OK) {
    EXPECT_EQ(f.exists, TRUE);
    EXPECT_EQ(f.enabled, TRUE);
    EXPECT_EQ(f.maxWidth, caps.MaxTextureWidth);
    EXPECT_EQ(f.maxHeight, caps.MaxTextureHeight);
    // The mask leaves the capability bit's own value, not 1, so it is folded to TRUE or FALSE
    // before the comparison.
    EXPECT_EQ(f.textureAlpha, (caps.TextureCaps & D3DPTEXTURECAPS_ALPHA) ? TRUE : FALSE);
    EXPECT_EQ(f.triangleAlpha, (caps.ShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) ? TRUE : FALSE);
    EXPECT_GE(f.maxWidth, 256u);
  }
  direct3D->Release();

  // The desktop is pitch x height bytes of the current display mode.
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  // The row in bytes without padding: 1920 pixels at 32 bits give 7680. A driver may pad its rows,
  // so the pitch recovered from the desktop size may be anything from 7680 to 8703.
  const DWORD row = mode.dmPelsWidth * mode.dmBitsPerPel / 8;
  EXPECT_EQ(f.desktop % mode.dmPelsHeight, 0u);
  EXPECT_GE(f.desktop / mode.dmPelsHeight, row);
  EXPECT_LT(f.desktop / mode.dmPelsHeight, row + 1024);

  IDirectDraw* directDraw = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
  DDCAPS_DX7 driverCaps = {};
  driverCaps.dwSize = sizeof driverCaps;
  ASSERT_EQ(directDraw->GetCaps(&driverCaps, nullptr), DD_OK);
  if (driverCaps.dwCaps & DDCAPS_3D) {
    EXPECT_EQ(f.localSize, driverCaps.dwVidMemTotal);
    EXPECT_GT(f.localSize, 0u);
    EXPECT_GT(f.totalSize, 0u);
    EXPECT_GT(f.textureSize, 0u);
  }
  directDraw->Release();
  // Free memory changes while other programs run, so it is held against its total and not against
  // a second reading.
  EXPECT_LE(f.totalFree, f.totalSize);
  EXPECT_LE(f.localFree, f.localSize);
  EXPECT_LE(f.textureFree, f.textureSize);
}

// A probe again gives the figures of the same machine, "enabled" among them
// (without clearing, the second probe's DirectDraw step would enable 3D).
TEST_F(CardscopeTest, UpdateInfoProbesAgainToTheSameFigures) {
  // The address is kept to show at the end that a new probe reuses the same buffer; the texts in
  // Figures are copies and can't show that.
  const char* desc = Call<const char*>("CSGetDeviceDesc");
  Figures before = Read();
  EXPECT_EQ(Call<int>("CSUpdateInfo"), 0);
  Figures after = Read();
  EXPECT_EQ(after.exists, before.exists);
  EXPECT_EQ(after.enabled, before.enabled);
  EXPECT_EQ(after.textureAlpha, before.textureAlpha);
  EXPECT_EQ(after.triangleAlpha, before.triangleAlpha);
  EXPECT_EQ(after.only3D, FALSE);
  EXPECT_EQ(after.desktop, before.desktop);
  // The totals are compared but the free figures are left out, as they may differ between two
  // readings.
  EXPECT_EQ(after.totalSize, before.totalSize);
  EXPECT_EQ(after.localSize, before.localSize);
  EXPECT_EQ(after.textureSize, before.textureSize);
  EXPECT_EQ(after.maxWidth, before.maxWidth);
  EXPECT_EQ(after.maxHeight, before.maxHeight);
  EXPECT_EQ(after.desc, before.desc);
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(Call<const char*>("CSGetDeviceDesc"), desc) << "the description moved";
}

}  // namespace
