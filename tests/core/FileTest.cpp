// The file layer on real files: R0File open modes, sharing, transfers and
// file operations; the Fl result codes on their failure paths, the current
// path, tree removal (with a planted directory link), the directory iterator
// and text files read into string lists. Everything lies in a folder of the
// tests' own below the temporary folder.
#include "FlDirIterator.h"
#include "FlFile.h"
#include "R0File.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"
#include "UtStrFixed.h"

#include <gtest/gtest.h>
#include <winioctl.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The attributes are those of the link itself, not of its target. A missing path must be sorted
// out first, because INVALID_FILE_ATTRIBUTES has every bit set and would pass the reparse-point
// test.
bool isLink(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes one level only, so parents have to be made first, and a folder that already exists counts
// as a failure. The assertion leaves just this helper; the calling test goes on.
void makeDirectory(const std::string& path) { ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path; }

// A junction made through the reparse-point control code: the mount-point
// reparse buffer of an empty directory holds the target's NT path.
bool makeJunction(const std::string& link, const std::string& target) {
  if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
  std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
  std::wstring print(target.begin(), target.end());
  USHORT substituteBytes = USHORT(substitute.size() * 2), printBytes = USHORT(print.size() * 2);
  // An 8-byte header, four 16-bit offsets and lengths, then both names, each with a two-byte
  // terminator. For the target "C:\t" the print name takes 8 bytes and the substitute 16, which
  // makes 8 + 8 + 16 + 2 + 8 + 2 = 44.
  std::string buffer(8 + 8 + substituteBytes + 2 + printBytes + 2, '\0');
  auto put16 = [&](size_t at, USHORT v) { memcpy(&buffer[at], &v, 2); };
  DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(&buffer[0], &tag, 4);
  // The data length leaves out the 8-byte header: 36 in the example of 44 bytes.
  put16(4, USHORT(buffer.size() - 8));
  put16(8, 0);
  put16(10, substituteBytes);
  // Name offsets count from byte 16, where the names begin, and lengths leave out the terminators.
  // In the example the print name has offset 16 + 2 = 18, so it is copied to byte 34 of the
  // buffer.
  put16(12, USHORT(substituteBytes + 2));
  put16(14, printBytes);
  memcpy(&buffer[16], substitute.data(), substituteBytes);
  memcpy(&buffer[16 + substituteBytes + 2], print.data(), printBytes);

  // A directory can be opened only with the backup flag, and the reparse flag opens the directory
  // itself instead of following a link.
  HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD returned;
  BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &buffer[0], DWORD(buffer.size()), nullptr, 0, &returned,
                            nullptr);
  CloseHandle(h);
  // What is left is a plain directory. It goes again so that the name is free for the next kind of
  // link the caller tries.
  if (!ok) RemoveDirectoryA(link.c_str());
  return ok;
}

typedef BOOLEAN(WINAPI* CreateSymbolicLinkWFunction)(LPCWSTR, LPCWSTR, DWORD);

// Wine makes neither junctions nor symbolic links, but shows a symbolic link
// of its host system as a directory link, and runs the host's programs.
bool runOnHost(const std::string& folder, const std::string& program, const std::string& arguments) {
  // Only Wine's ntdll exports this function, so on Windows itself the helper stops here and starts
  // nothing.
  if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return false;
  // Under Wine drive Z: usually stands for the root of the host's file system, so "/bin/ln" is
  // started as "Z:\bin\ln". The command line keeps the host's spelling.
  std::string command = program + " " + arguments, path = "Z:" + program;
  for (char& c : path)
    if (c == '/') c = '\\';
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process))
    return false;
  // Waits ten seconds at most and does not look at the exit code. A result of true means that the
  // program was started, not that it did its work, so callers check for the effect themselves.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A host program may still run when Wine reports it ended: its work shows.
template <typename Done>
bool waitUntil(Done done) {
  // Polls up to 200 times, 10 ms apart, so for about two seconds, and stops as soon as the
  // condition holds. The condition is called again for the result, so it must be free of side
  // effects.
  for (int i = 0; i < 200 && !done(); ++i) Sleep(10);
  return done();
}

// The kind matters to the caller because removing a host link gives another result than removing a
// link made by the system.
enum LinkKind { NO_LINK, SYSTEM_LINK, HOST_LINK };

// A directory link named link in folder, to target (relative to folder): a
// junction, else a directory symbolic link, else under Wine a host link.
LinkKind makeDirectoryLink(const std::string& folder, const std::string& link, const std::string& target) {
  std::string linkPath = folder + "\\" + link;
  char full[MAX_PATH];
  // A junction needs an absolute target. This call also resolves "..", so "..\outside" seen from
  // the folder "tree" becomes the "outside" beside it.
  GetFullPathNameA((folder + "\\" + target).c_str(), MAX_PATH, full, nullptr);
  if (makeJunction(linkPath, full)) return SYSTEM_LINK;
  // Looked up at run time, so a system without this function gives null and the next way is tried.
  auto create = reinterpret_cast<CreateSymbolicLinkWFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkW")));
  std::wstring wideLink(linkPath.begin(), linkPath.end()), wideTarget(full, full + strlen(full));
  // Wine's CreateSymbolicLinkW answers true and makes nothing: the attribute tells.
  if (create && create(wideLink.c_str(), wideTarget.c_str(), 1 /* directory */) && isLink(linkPath))
    return SYSTEM_LINK;
  // The host's ln knows neither drive letters nor backslashes, so it gets the relative target with
  // forward slashes. A relative target is resolved from the link's own folder, which is also the
  // folder ln runs in.
  std::string hostTarget = target;
  for (char& c : hostTarget)
    if (c == '\\') c = '/';
  if (runOnHost(folder, "/bin/ln", "-s " + hostTarget + " " + link) && waitUntil([&] { return isLink(linkPath); }))
    return HOST_LINK;
  return NO_LINK;
}

// Asks the location layer for the native path behind the current id. Tests compare this with the
// id and path that FlGetCurrentPath reports, as the two records can differ.
std::string currentFolder() {
  UtString out;
  R0LocResolvePath(out.GetRecord(), nullptr, R0_LOC_CURRENT_ID);
  return SqTextOf(out);
}

// Tests build their files through native paths below root and reach them through at() or a
// location id, so what the file layer does is checked from outside it. The file manager is
// initialised anew for each test.
class FileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  void SetUp() override {
    root = SqTestFolder("sqfile");
    SqRemoveTree(root);
    makeDirectory(root);
    rootName = root.substr(root.rfind('\\') + 1);
    ASSERT_EQ(FlFileManagerInit(), 0);
  }

  void TearDown() override {
    // A test may end with the current path inside its own folder, so the path is brought back to
    // the program before that folder is deleted.
    FlFileManagerSetup();
    SqRemoveTree(root);
  }

  // A path below the test folder, relative to the temporary folder.
  SqText at(const std::string& relative) const { return SqText(rootName + "\\" + relative); }

  std::string root, rootName;
};

TEST_F(FileTest, OpenModesCreateShareAndPosition) {
  EXPECT_EQ(R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), 0), nullptr);  // must exist
  // Creating a file does not create the folder it is to lie in.
  EXPECT_EQ(R0FileOpen(R0_LOC_TEMP_ID, at("nodir\\new.bin").get(), R0_FILE_CREATE), nullptr);

  R0File* file = R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), R0_FILE_CREATE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(R0MemoryFindHeap(file), R0_HEAP_GLOBAL);
  char bytes[38];
  for (int i = 0; i < 38; ++i) bytes[i] = char('a' + i % 26);
  // Transfers take an item size and an item count and return the number of items: one item of 38
  // bytes gives 1, not 38.
  EXPECT_EQ(R0FileWrite(file, bytes, 38, 1), 1u);
  EXPECT_EQ(R0FileTell(file), 38);
  EXPECT_EQ(R0FileGetSize(file), 38);
  EXPECT_TRUE(R0FileSeek(file, 4, 0));
  EXPECT_EQ(R0FileGetSize(file), 38);
  EXPECT_EQ(R0FileTell(file), 4);  // kept by GetSize
  // The last argument is the origin: 0 the start, 1 the current position, 2 the end. So -2 from
  // the end of 38 bytes gives 36, and -6 from there gives 30.
  EXPECT_TRUE(R0FileSeek(file, -2, 2));
  EXPECT_EQ(R0FileTell(file), 36);
  EXPECT_TRUE(R0FileSeek2(file, -6, 1));
  EXPECT_EQ(R0FileTell(file), 30);
  // A position before the start of the file is refused, and so is an origin other than the three
  // known ones.
  EXPECT_FALSE(R0FileSeek(file, -100, 0));
  EXPECT_FALSE(R0FileSeek(file, 0, 3));
  R0FileClose(file);

  // Readers share; a writer holds the file alone.
  R0File* reader = R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), R0_FILE_READ);
  ASSERT_NE(reader, nullptr);
  R0File* second = R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), 0);
  EXPECT_NE(second, nullptr);
  R0FileClose(second);
  uint32_t items[10] = {};
  // 38 / 4 leaves a rest of 2 bytes, and such a part of an item is not counted.
  EXPECT_EQ(R0FileRead(reader, items, 4, 10), 9u);  // 38 bytes hold 9 whole items
  EXPECT_EQ(R0FileRead(reader, items, 0, 10), 0u);
  // 0x10000 * 0x10000 is 2^32, which would wrap to 0 in 32 bits. The request must be turned down
  // and not carried out with a wrapped size.
  EXPECT_EQ(R0FileRead(reader, items, 0x10000, 0x10000), 0u);  // no 32-bit product
  EXPECT_EQ(R0FileWrite(reader, items, 4, 1), 0u);              // opened for reading only
  R0FileClose(reader);

  R0File* writer = R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), R0_FILE_APPEND);
  ASSERT_NE(writer, nullptr);
  // Appending keeps the 38 bytes and starts behind them, whereas the create flag further down
  // empties the file.
  EXPECT_EQ(R0FileTell(writer), 38);
  EXPECT_EQ(R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), R0_FILE_READ), nullptr);
  EXPECT_EQ(R0FileWrite(writer, "!", 1, 1), 1u);
  R0FileClose(writer);
  EXPECT_EQ(SqReadFile(root + "\\new.bin"), std::string(bytes, 38) + "!");

  R0File* truncating = R0FileOpen(R0_LOC_TEMP_ID, at("new.bin").get(), R0_FILE_CREATE | R0_FILE_WRITE);
  ASSERT_NE(truncating, nullptr);
  EXPECT_EQ(R0FileGetSize(truncating), 0);
  R0FileClose(truncating);
  // Closing null must do nothing, so callers may close the result of a failed open.
  R0FileClose(nullptr);
}

TEST_F(FileTest, CreateGoesToTheFirstFolderWhoseDirectoryExists) {
  makeDirectory(root + "\\first");
  makeDirectory(root + "\\second");
  makeDirectory(root + "\\second\\sub");
  // The list of resource folders comes from the program's ini file, separated by semicolons and
  // read by R0LocationsStaticInit. The ini file is deleted straight after that, so the last call
  // of the test reads none and the folders made here are no longer in use.
  std::string ini = SqProgramIni();
  WritePrivateProfileStringA("R0Loc", "ResourcePath", (root + "\\first;" + root + "\\second").c_str(), ini.c_str());
  ASSERT_TRUE(R0LocationsStaticInit());
  DeleteFileA(ini.c_str());

  // Only the second folder has a "sub", so the new file must end up there. The name is given with
  // a forward slash here and found again with a backslash below.
  R0File* file = R0FileOpen(R0_LOC_RESOURCE_ID, SqText("sub/made.txt").get(), R0_FILE_CREATE);
  EXPECT_NE(file, nullptr);
  R0FileClose(file);
  EXPECT_TRUE(SqExists(root + "\\second\\sub\\made.txt"));
  EXPECT_TRUE(R0FileExists(R0_LOC_RESOURCE_ID, SqText("sub\\made.txt").get()));
  ASSERT_TRUE(R0LocationsStaticInit());
}

// Reading opens the first folder's file, passes over a folder without it or
// with a directory of that name, and stops at a first folder whose file is
// there but cannot be opened rather than reading another folder's copy.
TEST_F(FileTest, ReadingOpensTheFirstFolderHoldingTheFile) {
  makeDirectory(root + "\\first");
  makeDirectory(root + "\\second");
  makeDirectory(root + "\\first\\dir.txt");
  // The same names in both folders with different contents: the text that is read tells which
  // folder the file came from.
  for (const char* name : {"both.txt", "locked.txt"}) SqWriteFile(root + "\\first\\" + name, "first");
  for (const char* name : {"both.txt", "locked.txt", "second.txt", "dir.txt"})
    SqWriteFile(root + "\\second\\" + name, "second");
  std::string ini = SqProgramIni();
  WritePrivateProfileStringA("R0Loc", "ResourcePath", (root + "\\first;" + root + "\\second").c_str(), ini.c_str());
  ASSERT_TRUE(R0LocationsStaticInit());
  DeleteFileA(ini.c_str());
  // Held without sharing, so the copy in the first folder is there but cannot be opened. The
  // readable copy in the second folder must not be taken in its place.
  HANDLE holder = CreateFileA((root + "\\first\\locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  // The pattern "*.txt" would match files in both folders, but an open takes the name literally
  // and finds nothing.
  const struct {
    const char* name;
    const char* read;  // null: the open fails
  } cases[] = {{"both.txt", "first"},  {"second.txt", "second"}, {"dir.txt", "second"},
               {"locked.txt", nullptr}, {"none.txt", nullptr},   {"*.txt", nullptr}};
  for (const auto& c : cases) {
    R0File* file = R0FileOpen(R0_LOC_RESOURCE_ID, SqText(c.name).get(), R0_FILE_READ);
    if (!c.read) {
      EXPECT_EQ(file, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(file, nullptr) << c.name;
    char bytes[8] = {};
    // Asks for 7 one-byte items, more than either text has, so the count is the length of the
    // whole file. The eighth byte stays zero and ends the string for the comparison.
    EXPECT_EQ(R0FileRead(file, bytes, 1, sizeof bytes - 1), strlen(c.read)) << c.name;
    EXPECT_STREQ(bytes, c.read) << c.name;
    R0FileClose(file);
  }
  CloseHandle(holder);
  // The ini file is gone by now, so this drops the two test folders from the locations before
  // later tests run.
  ASSERT_TRUE(R0LocationsStaticInit());
}

TEST_F(FileTest, DeleteRenameMoveAndCopy) {
  makeDirectory(root + "\\other");
  SqWriteFile(root + "\\a.txt", "A");
  SqWriteFile(root + "\\b.txt", "B");

  // The last argument allows an existing target to be replaced. Without it the second copy is
  // refused and "c.txt" keeps its "A"; with it the file becomes "B".
  EXPECT_TRUE(R0FileCopy(R0_LOC_TEMP_ID, at("a.txt").get(), R0_LOC_TEMP_ID, at("c.txt").get(), false));
  EXPECT_EQ(SqReadFile(root + "\\c.txt"), "A");
  EXPECT_FALSE(R0FileCopy(R0_LOC_TEMP_ID, at("b.txt").get(), R0_LOC_TEMP_ID, at("c.txt").get(), false));
  EXPECT_EQ(SqReadFile(root + "\\c.txt"), "A");
  EXPECT_TRUE(R0FileCopy(R0_LOC_TEMP_ID, at("b.txt").get(), R0_LOC_TEMP_ID, at("c.txt").get(), true));
  EXPECT_EQ(SqReadFile(root + "\\c.txt"), "B");
  EXPECT_FALSE(R0FileCopy(R0_LOC_TEMP_ID, at("none.txt").get(), R0_LOC_TEMP_ID, at("d.txt").get(), true));

  // The new name is a path within the same location, not a bare file name, so it has to repeat the
  // test folder.
  EXPECT_TRUE(R0FileRename(R0_LOC_TEMP_ID, at("a.txt").get(), at("renamed.txt").get()));
  EXPECT_EQ(SqReadFile(root + "\\renamed.txt"), "A");
  EXPECT_FALSE(SqExists(root + "\\a.txt"));
  EXPECT_FALSE(R0FileRename(R0_LOC_TEMP_ID, at("a.txt").get(), at("again.txt").get()));
  EXPECT_FALSE(R0FileRename(R0_LOC_TEMP_ID, at("b.txt").get(), at("nodir\\b.txt").get()));

  // A move takes a location for each end: here from the temporary folder to an absolute native
  // path.
  EXPECT_TRUE(R0FileMove(R0_LOC_TEMP_ID, at("renamed.txt").get(), R0_LOC_NATIVEPATH_ID,
                         SqText(root + "\\other\\moved.txt").get()));
  EXPECT_EQ(SqReadFile(root + "\\other\\moved.txt"), "A");

  EXPECT_TRUE(R0FileDelete(R0_LOC_TEMP_ID, at("other\\moved.txt").get()));
  EXPECT_FALSE(R0FileDelete(R0_LOC_TEMP_ID, at("other\\moved.txt").get()));
  EXPECT_FALSE(R0FileDelete(R0_LOC_TEMP_ID, at("other").get()));  // a directory is no file
  // Unlike most Fl calls here, where 0 means success, this one answers 1 for a file it deleted and
  // 0 when there was none.
  EXPECT_EQ(FlDeleteFile(R0_LOC_TEMP_ID, at("b.txt").str()), 1);
  EXPECT_EQ(FlDeleteFile(R0_LOC_TEMP_ID, at("b.txt").str()), 0);
}

TEST_F(FileTest, ResultCodesOfTheFailurePaths) {
  SqWriteFile(root + "\\file.txt", "x");
  makeDirectory(root + "\\full");
  SqWriteFile(root + "\\full\\f.txt", "x");
  UtDynamicArray<UtString> lines(4);
  UtList<UtString> list;
  // The calls run while the table is being filled, from top to bottom, and later rows build on
  // earlier ones: "create existing" needs the folder made by "create new", and "remove empty"
  // takes it away again. Reordering the rows changes the results. Failures are negative, while a
  // folder that already exists gives the positive 10001.
  const struct {
    const char* what;
    int result;
    int expected;
  } cases[] = {
      {"create new", FlCreateDirectory(R0_LOC_TEMP_ID, at("made\\deep").str()), 0},
      {"create existing", FlCreateDirectory(R0_LOC_TEMP_ID, at("made\\deep").str()), 10001},
      {"create on unknown id", FlCreateDirectory(0x40000006, at("x").str()), -10006},
      {"create below a file", FlCreateDirectory(R0_LOC_TEMP_ID, at("file.txt\\sub").str()), -10006},
      {"remove empty", FlRemoveDirectory(R0_LOC_TEMP_ID, at("made\\deep").str(), false), 0},
      {"remove non-empty", FlRemoveDirectory(R0_LOC_TEMP_ID, at("full").str(), false), -10008},
      {"remove missing", FlRemoveDirectory(R0_LOC_TEMP_ID, at("missing").str(), false), -10008},
      {"tree missing", FlRemoveDirectoryTree(R0_LOC_TEMP_ID, at("missing").str()), -5},
      {"tree recursive", FlRemoveDirectory(R0_LOC_TEMP_ID, at("missing").str(), true), -5},
      {"set current missing", FlSetCurrentPath(R0_LOC_TEMP_ID, at("missing").str()), -10007},
      {"set current to a file", FlSetCurrentPath(R0_LOC_TEMP_ID, at("file.txt").str()), -10007},
      {"change missing", FlChangeDirectory(R0_LOC_TEMP_ID, at("missing").str()), -10010},
      {"lines of missing file", FlReadTextFileLines(R0_LOC_TEMP_ID, at("none.txt").str(), &lines, nullptr, 2),
       -10003},
      {"list of missing file", FlReadTextFileList(R0_LOC_TEMP_ID, at("none.txt").str(), &list, nullptr, 2), -10003},
      {"setup", FlFileManagerSetup(), 0},
  };
  // All calls have run by now; the loop only compares, so one wrong result does not hide the
  // others.
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // The refused removal of a folder that is not empty must leave its contents alone.
  EXPECT_TRUE(SqExists(root + "\\full\\f.txt"));
  EXPECT_FALSE(SqExists(root + "\\made\\deep"));
  EXPECT_TRUE(FlFileExists(R0_LOC_TEMP_ID, at("file.txt").str()));
  EXPECT_FALSE(FlFileExists(R0_LOC_TEMP_ID, at("full").str()));
  EXPECT_TRUE(FlDirectoryExists(R0_LOC_TEMP_ID, at("full").str()));
}

// The set-up of every level leaves a current path at the application's
// folder as it is, and brings back one that moved, even where the file
// layer's own record of it still names the application.
TEST_F(FileTest, FileManagerSetupBringsTheCurrentPathBackToTheProgram) {
  std::string program = currentFolder();
  ASSERT_EQ(FlFileManagerSetup(), 0);
  EXPECT_EQ(currentFolder(), program);
  // Moves the path in the layer below, behind the back of the Fl functions. Their record still
  // names the application, so a set-up that trusted the record would see nothing to do.
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, SqText(rootName).get()));
  ASSERT_EQ(currentFolder(), root);
  ASSERT_EQ(FlFileManagerSetup(), 0);
  EXPECT_EQ(currentFolder(), program);
}

TEST_F(FileTest, CurrentPathNestsAndComesBack) {
  makeDirectory(root + "\\sub");
  makeDirectory(root + "\\sub\\sub");
  uint32_t id;
  UtStrFixed<256> path;
  // At the start the pair is the application's id with an empty path.
  FlGetCurrentPath(&id, &path);
  EXPECT_EQ(id, R0_LOC_APPLICATION_ID);
  EXPECT_EQ(SqTextOf(path), "");
  std::string program = currentFolder();

  ASSERT_EQ(FlSetCurrentPath(R0_LOC_TEMP_ID, SqText(rootName).str()), 0);
  // A path given with the current id is added to the pair in force, so the record keeps the
  // temporary id and grows to ".../sub/sub". The record joins names with "/", while the native
  // path has backslashes.
  ASSERT_EQ(FlSetCurrentPath(R0_LOC_CURRENT_ID, SqText("sub").str()), 0);
  ASSERT_EQ(FlSetCurrentPath(R0_LOC_CURRENT_ID, SqText("sub").str()), 0);
  FlGetCurrentPath(&id, &path);
  EXPECT_EQ(id, R0_LOC_TEMP_ID);
  EXPECT_EQ(SqTextOf(path), rootName + "/sub/sub");
  EXPECT_EQ(currentFolder(), root + "\\sub\\sub");
  EXPECT_EQ(FlSetCurrentPath(R0_LOC_CURRENT_ID, nullptr), 0);  // stays
  EXPECT_EQ(currentFolder(), root + "\\sub\\sub");

  // A saved pair leads back to its folder.
  uint32_t savedId;
  // Kept in variables of its own, since the set-up that follows moves the current path away. The
  // saved pair must be enough to return without any other state.
  UtStrFixed<256> savedPath;
  FlGetCurrentPath(&savedId, &savedPath);
  ASSERT_EQ(FlFileManagerSetup(), 0);
  EXPECT_EQ(currentFolder(), program);
  ASSERT_EQ(FlSetCurrentPath(savedId, &savedPath), 0);
  EXPECT_EQ(currentFolder(), root + "\\sub\\sub");

  // A pair too long for its record is refused rather than cut: it holds
  // 127 UTF-16 characters, the pair and "/" before the new name included.
  size_t fits = 127 - (rootName.size() + strlen("/sub/sub/"));
  // With a test folder named "sqfile" the limit is 127 - (6 + 9) = 112: a name of 112 letters just
  // fits and one of 113 does not. Both folders really exist, so only the length can be the reason
  // for the refusal.
  for (size_t length : {fits, fits + 1}) {
    std::wstring name(length, L'n');
    std::wstring folder = std::wstring(root.begin(), root.end()) + L"\\sub\\sub\\" + name;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    UtString wide(name.c_str());
    int result = FlSetCurrentPath(R0_LOC_CURRENT_ID, &wide);
    FlGetCurrentPath(&id, &path);
    if (length == fits) {
      EXPECT_EQ(result, 0);
      // 127 UTF-16 characters of two bytes each make 254 bytes.
      EXPECT_EQ(path.GetByteLength(), 254u);
      EXPECT_TRUE(FlDirectoryExists(R0_LOC_CURRENT_ID, nullptr));
      // Goes back to "sub\sub", because the next round names its folder relative to that place.
      ASSERT_EQ(FlSetCurrentPath(savedId, &savedPath), 0);
    } else {
      // The refusal has to leave both records as they were, the pair and the folder behind it, or
      // they would no longer agree.
      EXPECT_EQ(result, -10007);
      EXPECT_EQ(SqTextOf(path), rootName + "/sub/sub");
      EXPECT_EQ(currentFolder(), root + "\\sub\\sub");
    }
  }

  // A folder name the ANSI code page cannot hold, then an ANSI name below
  // it: the pair stays UTF-16 and still leads back.
  const std::wstring wideRoot(root.begin(), root.end()), wideName = L"\x0416\x0438\x043B";
  ASSERT_TRUE(CreateDirectoryW((wideRoot + L"\\" + wideName).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((wideRoot + L"\\" + wideName + L"\\sub").c_str(), nullptr));
  UtString wide(wideName.c_str());
  ASSERT_EQ(FlSetCurrentPath(R0_LOC_TEMP_ID, SqText(rootName).str()), 0);
  ASSERT_EQ(FlSetCurrentPath(R0_LOC_CURRENT_ID, &wide), 0);
  // Appends an ANSI name to a pair that is already UTF-16. Turning the pair back to ANSI here
  // would lose the folder name above it.
  EXPECT_EQ(FlSetCurrentPath(R0_LOC_CURRENT_ID, SqText("sub").str()), 0);
  FlGetCurrentPath(&id, &path);
  const R0String* pair = path.GetRecord();
  // The record's length counts bytes, hence the division by 2.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(pair->data), pair->length / 2),
            std::wstring(rootName.begin(), rootName.end()) + L"/" + wideName + L"/sub");
  ASSERT_EQ(FlFileManagerSetup(), 0);
  EXPECT_EQ(FlSetCurrentPath(id, &path), 0);
  EXPECT_TRUE(FlDirectoryExists(R0_LOC_CURRENT_ID, nullptr));
  ASSERT_EQ(FlFileManagerSetup(), 0);
  // Removed here with the wide calls, as an ANSI path cannot spell this name. The inner folder
  // goes first because only an empty directory can be removed, and the current path has already
  // been moved out of both.
  RemoveDirectoryW((wideRoot + L"\\" + wideName + L"\\sub").c_str());
  RemoveDirectoryW((wideRoot + L"\\" + wideName).c_str());
}

TEST_F(FileTest, TreeRemovalDeletesEverythingAndKeepsTheCurrentPath) {
  // Parents stand before their children, as each call makes one level. The tree has files at
  // several depths, an empty folder, and a file without an extension that a pattern such as
  // "*.txt" would miss.
  for (const char* dir : {"\\tree", "\\tree\\a", "\\tree\\a\\b", "\\tree\\c"}) makeDirectory(root + dir);
  for (const char* file : {"\\tree\\1.txt", "\\tree\\a\\2.txt", "\\tree\\a\\b\\3.txt", "\\tree\\a\\b\\4"})
    SqWriteFile(root + file, "x");
  ASSERT_EQ(FlSetCurrentPath(R0_LOC_TEMP_ID, SqText(rootName).str()), 0);

  // The tree is named relative to the current path, so the removal has to work from there and
  // still leave the path unchanged, as the checks below show.
  EXPECT_EQ(FlRemoveDirectory(R0_LOC_CURRENT_ID, SqText("tree").str(), true), 0);
  EXPECT_FALSE(SqExists(root + "\\tree"));
  uint32_t id;
  UtStrFixed<256> path;
  FlGetCurrentPath(&id, &path);
  EXPECT_EQ(id, R0_LOC_TEMP_ID);
  EXPECT_EQ(SqTextOf(path), rootName);
  EXPECT_EQ(currentFolder(), root);
}

TEST_F(FileTest, TreeRemovalRemovesALinkWithoutEnteringIt) {
  makeDirectory(root + "\\outside");
  SqWriteFile(root + "\\outside\\keep.txt", "keep");
  makeDirectory(root + "\\tree");
  SqWriteFile(root + "\\tree\\gone.txt", "x");
  // Folder and target say where the link is made and where it leads; removed names what is handed
  // to the tree removal, which is the parent of the link in the first case and the link itself in
  // the second.
  const struct {
    std::string folder, link, target, removed;
  } cases[] = {
      {root + "\\tree", "link", "..\\outside", "tree"},  // a link inside the tree
      {root, "top", "outside", "top"},                    // the tree named is itself a link
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    LinkKind kind = makeDirectoryLink(c.folder, c.link, c.target);
    if (kind == NO_LINK) GTEST_SKIP() << "this system makes no directory links";
    // Proves that the link works before anything is removed. With a dead link the file outside
    // would survive anyway and the test would show nothing.
    ASSERT_EQ(SqReadFile(c.folder + "\\" + c.link + "\\keep.txt"), "keep");  // the link leads outside

    int result = FlRemoveDirectoryTree(R0_LOC_TEMP_ID, at(c.removed).str());
    // This must hold for every kind of link, whatever the removal returned.
    EXPECT_EQ(SqReadFile(root + "\\outside\\keep.txt"), "keep");
    EXPECT_FALSE(SqExists(root + "\\tree\\gone.txt"));
    if (kind == SYSTEM_LINK) {
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(SqExists(root + "\\" + c.removed));
    } else {
      // Wine's RemoveDirectory of a host link acts on the directory the link
      // leads to, which is not empty: the link and the tree around it stay.
      EXPECT_EQ(result, -10008);
      // The host's rm deletes the link itself. This clears away what the removal had to leave, and
      // the wait follows because the effect may show late.
      runOnHost(c.folder, "/bin/rm", c.link);
      EXPECT_TRUE(waitUntil([&] { return !isLink(c.folder + "\\" + c.link); }));
    }
  }
}

// Writes a file as "name:size" and a directory as "name/", and collects them in a set because the
// order of a listing is not fixed. The expected sets have no "." or "..", so the iterator must
// leave those out.
std::set<std::string> listAll(FlDirIterator* entries) {
  std::set<std::string> names;
  UtString name;
  for (entries->First(); !entries->IsDone(); entries->Next()) {
    entries->GetName(&name);
    std::string text = SqTextOf(name);
    names.insert(entries->IsDirectory() ? text + "/" : text + ":" + std::to_string(entries->GetSize()));
    // Each entry is exactly one of the two kinds.
    EXPECT_NE(entries->IsFile(), entries->IsDirectory());
  }
  return names;
}

TEST_F(FileTest, DirectoryIterator) {
  makeDirectory(root + "\\dir");
  makeDirectory(root + "\\dir\\sub");
  SqWriteFile(root + "\\dir\\a.txt", "abc");
  SqWriteFile(root + "\\dir\\b.dat", "");

  FlDirIterator all(R0_LOC_TEMP_ID, at("dir").str());
  EXPECT_TRUE(all.IsDone());  // until First
  EXPECT_EQ(listAll(&all), (std::set<std::string>{"a.txt:3", "b.dat:0", "sub/"}));
  // Starts with some text so that the check can tell an emptied name from one that was left
  // untouched. Behind the last entry the iterator gives an empty name, size 0 and neither kind.
  UtString name("stale", R0_STRING_ANSI);
  all.GetName(&name);
  EXPECT_EQ(SqTextOf(name), "");
  EXPECT_EQ(all.GetSize(), 0u);
  EXPECT_FALSE(all.IsFile());
  EXPECT_FALSE(all.IsDirectory());

  SqText pattern("*.txt");
  // The pattern holds for directories as well, so "sub" drops out together with "b.dat".
  FlDirIterator some(R0_LOC_TEMP_ID, at("dir").str(), pattern.str());
  EXPECT_EQ(listAll(&some), (std::set<std::string>{"a.txt:3"}));

  ASSERT_EQ(FlSetCurrentPath(R0_LOC_TEMP_ID, at("dir\\sub").str()), 0);
  SqWriteFile(root + "\\dir\\sub\\inner", "12");
  // With the current id and no path the iterator lists the current folder itself.
  FlDirIterator current(R0_LOC_CURRENT_ID);
  EXPECT_EQ(listAll(&current), (std::set<std::string>{"inner:2"}));

  FlDirIterator missing(R0_LOC_TEMP_ID, at("missing").str());
  missing.First();
  EXPECT_TRUE(missing.IsDone());
  // A missing folder behaves like an empty one: the iterator is done at once, and stepping further
  // does no harm.
  missing.Next();
  EXPECT_TRUE(missing.IsDone());
  missing.GetName(&name);
  EXPECT_EQ(SqTextOf(name), "");
}

TEST_F(FileTest, TextFilesIntoStringLists) {
  // Mixes both kinds of line end and has a blank line in the middle.
  SqWriteFile(root + "\\lines.txt", "one\r\ntwo\r\n\r\nthree\nfour\n");
  SqWriteFile(root + "\\utf8.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\n");
  SqWriteFile(root + "\\empty.txt", "");

  UtDynamicArray<UtString> three(3);
  // The array has room for 3 strings. The blank line is dropped, so "three" comes third, and
  // "four" no longer fits; the result is still 0. The list read below, with 2 as the last
  // argument, keeps the blank line.
  ASSERT_EQ(FlReadTextFileLines(R0_LOC_TEMP_ID, at("lines.txt").str(), &three, nullptr, 3), 0);
  ASSERT_EQ(three.GetCount(), 3u);
  EXPECT_EQ(SqTextOf(*three.At(0)), "one");
  EXPECT_EQ(SqTextOf(*three.At(2)), "three");

  UtList<UtString> list;
  // An entry from before the read, which must be gone afterwards.
  list.AddNew()->Assign("old", R0_STRING_ANSI);
  ASSERT_EQ(FlReadTextFileList(R0_LOC_TEMP_ID, at("lines.txt").str(), &list, nullptr, 2), 0);
  std::string joined;
  for (auto it = list.begin(); !(it == list.end()); it++) joined += SqTextOf(*it) + "|";
  // The newline at the end of the file closes "four" and does not start another, empty line.
  EXPECT_EQ(joined, "one|two||three|four|");

  ASSERT_EQ(FlReadTextFileLines(R0_LOC_TEMP_ID, at("utf8.txt").str(), &three, nullptr, 3), 0);
  // The three strings of the earlier read are replaced, not added to.
  ASSERT_EQ(three.GetCount(), 1u);
  EXPECT_EQ(three.At(0)->GetRecord()->encoding, uint32_t(R0_STRING_UTF16));
  // The mark at the start of the file is not part of the text, and the two bytes C3 A9 become the
  // single character U+00E9, so 5 bytes give 4 characters.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(three.At(0)->GetRecord()->data), 4), L"caf\x00E9");

  // An empty file gives the same code as a missing one.
  EXPECT_EQ(FlReadTextFileLines(R0_LOC_TEMP_ID, at("empty.txt").str(), &three, nullptr, 3), -10003);
  EXPECT_EQ(three.GetCount(), 0u);  // cleared all the same
}

TEST_F(FileTest, NothingIsLeftOnTheCallersHeap) {
  SqWriteFile(root + "\\lines.txt", "a\nb\n");
  makeDirectory(root + "\\tree");
  makeDirectory(root + "\\tree\\sub");
  SqWriteFile(root + "\\tree\\sub\\f", "x");
  // The list and the iterator are destroyed at the end of the lambda, before the blocks are
  // counted, so anything still counted was left by the calls themselves.
  EXPECT_EQ(SqBlocksLeftBy([&] {
              UtList<UtString> list;
              FlReadTextFileList(R0_LOC_TEMP_ID, at("lines.txt").str(), &list, nullptr, 2);
              FlDirIterator entries(R0_LOC_TEMP_ID, SqText(rootName).str());
              for (entries.First(); !entries.IsDone(); entries.Next()) {
              }
              FlRemoveDirectoryTree(R0_LOC_TEMP_ID, at("tree").str());
            }),
            0u);
  // The results inside the lambda are not checked, so this shows that the tree removal really ran
  // and did not just fail early without allocating.
  EXPECT_FALSE(SqExists(root + "\\tree"));
}

}  // namespace
