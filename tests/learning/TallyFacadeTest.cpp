// The facade: its configuration from built-in values, the INI section and
// the caller's dictionary; an initialisation that could not open the user
// records says so, and every call on a part that is missing answers
// "none" instead of reaching through it; users and product values that
// reach the disk; the heap switch; record dates; and the message channel
// answering packets of a Director activity, with the names, rows and
// strings an activity could use against the user's records.
#include "TallyFacade.h"

#include "BFUserDatabase.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "TallyPacket.h"
#include "LMLesson.h"
#include "UtData.h"
#include "UtDict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes an ANSI UtString from a literal or from text built at run time, as far as its first null
// character.
UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// Debug lines seen since SetUp, shared by Capture and Traced. Lines pile up over a whole test, so
// a match may come from an earlier block and a negative check covers everything traced so far.
std::vector<std::string> g_trace;
// A free function, because the debug sink is a plain function pointer. Each line is copied into
// the trace.
void Capture(const char* line) { g_trace.push_back(line); }
// Matches any part of a line, so an expectation may leave out the prefix or the newline.
bool Traced(const std::string& text) {
  for (const std::string& line : g_trace)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Gives each test its own company folder below the temporary folder and a captured trace. The
// facade is left to the tests, since several of them need more than one, or one that fails to
// start.
class TallyFacadeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqtally");
    // The leaf of root, so that the temporary folder plus the company name leads back to root.
    company = root.substr(root.rfind('\\') + 1);
    SqRemoveTree(root);
    g_trace.clear();
    R0DebugSetSink(Capture);
  }
  void TearDown() override {
    // The sink is removed before the files are. A derived fixture calls this last, so its own
    // shutdown is still traced.
    R0DebugSetSink(nullptr);
    SqRemoveTree(root);
  }

  // Users in a folder of the test's own below the temporary folder.
  UtDict TempStore() {
    // The location has to be an unsigned number; strings and signed numbers are ignored, as the
    // configuration test shows. No content is named, so Initialize succeeds with this dictionary
    // only when it is allowed to go on without content.
    UtDict config;
    config[ATOM_CompanyName] = UtVariant(Str(company));
    config[ATOM_UserRecordsLoc] = UtVariant((unsigned long)R0_LOC_TEMP_ID);
    return config;
  }

  std::string root, company;
};

// Four facades take the sources in turn: built-in values with a dictionary, the INI section alone,
// a dictionary over the INI section, and a dictionary after the section is gone.
TEST_F(TallyFacadeTest, ConfigurationComesFromBuiltInValuesThenIniThenDictionary) {
  // An empty store of the test's own in the program's folder: found only
  // when ContentLoc defaults to that folder.
  const std::string contentName = "sqcontent" + std::to_string(GetCurrentProcessId());
  // The process ID in the name keeps test programs that run at the same time out of each other's
  // store.
  const std::string contentPath = SqProgramFolder() + "\\" + contentName;
  SqRemoveTree(contentPath);
  { UtData content(R0_LOC_APPLICATION_ID, nullptr, Str(contentName), true, false); }
  // The store object in the block above is already gone; its folder has to be there for the facade
  // to find.
  ASSERT_TRUE(SqIsDirectory(contentPath));

  UtDict config;
  config[ATOM_CompanyName] = UtVariant(Str(company));
  config[ATOM_ContentName] = UtVariant(Str(contentName));
  config[ATOM_UserRecordsLoc] = UtVariant(Str("1073741828"));  // a string: ignored
  config[ATOM_ContentLoc] = UtVariant(5l);                     // signed: ignored
  {
    TALLY tally;
    // Initialize answers false because lessons are missing, and yet content and user records are
    // open, as the pointers below show. A false result does not mean that nothing was started.
    EXPECT_FALSE(tally.Initialize(config, false, true));  // no lessons store beside the content
    // The content was found in the program's folder, so the signed ContentLoc was passed over and
    // the built-in location used.
    EXPECT_FALSE(Traced("ContentManager failed to initialize"));
    EXPECT_TRUE(Traced("*TALLY::Initialize() - LessonManager failed to initialize\n"));
    ASSERT_NE(tally.GetContentManager(), nullptr);
    ASSERT_NE(tally.GetUserDatabase(), nullptr);
    UtString app;
    tally.GetAppName(&app);
    // The built-in name, since neither the dictionary nor the INI section gives one.
    EXPECT_EQ(SqTextOf(app), "BFApp");
  }
  R0String path, inside;
  R0StringViewCString(&inside, company.c_str());
  UtString full;
  // Works out where the records go when UserRecordsLoc falls back to its built-in value: the
  // common application data folder plus the company name. The string value in the dictionary must
  // have been ignored for the folder to appear there.
  ASSERT_TRUE(R0LocGetFullPath(R0_LOC_COMMON_APPDATA_ID, R0StringViewCString(&path, company.c_str()), false,
                               full.GetRecord()));
  const std::string commonStore = SqTextOf(full);
  EXPECT_TRUE(SqIsDirectory(commonStore + "\\BFRecords")) << commonStore;
  // This folder and the content folder lie outside root, so TearDown would leave them behind.
  SqRemoveTree(commonStore);
  SqRemoveTree(contentPath);

  // The INI section moves the user records; the dictionary's AppName wins.
  const std::string ini = SqProgramIni();
  WritePrivateProfileStringA("TALLY", "UserRecordsLoc", std::to_string(R0_LOC_TEMP_ID).c_str(), ini.c_str());
  WritePrivateProfileStringA("TALLY", "CompanyName", company.c_str(), ini.c_str());
  WritePrivateProfileStringA("TALLY", "AppName", "IniApp", ini.c_str());
  // Names a store that does not exist. The next facade thus has user records and no content.
  WritePrivateProfileStringA("TALLY", "ContentName", "sqnocontent", ini.c_str());
  {
    TALLY tally;
    // This overload takes no dictionary. Its first argument, true, lets the facade go on without
    // content, so the result is true although the content manager failed.
    EXPECT_TRUE(tally.Initialize(true, false));
    EXPECT_TRUE(Traced("*TALLY::Initialize() - ContentManager failed to initialize\n"));
    EXPECT_EQ(tally.GetContentManager(), nullptr);
    // Without content there is no lesson manager either.
    EXPECT_EQ(tally.GetLessonManager(), nullptr);
    EXPECT_TRUE(SqIsDirectory(root + "\\BFRecords"));
    UtString app;
    tally.GetAppName(&app);
    EXPECT_EQ(SqTextOf(app), "IniApp");
  }
  {
    TALLY tally;
    UtDict named;
    // Only the name is given here. Location and company still come from the INI section, which
    // shows that the sources are merged key by key.
    named[ATOM_AppName] = UtVariant(Str("DictApp"));
    EXPECT_TRUE(tally.Initialize(named, true, false));
    UtString app;
    tally.GetAppName(&app);
    EXPECT_EQ(SqTextOf(app), "DictApp");
  }
  // The fixture's TearDown does not touch the INI file, so the section is removed here. The last
  // case below also needs it gone.
  WritePrivateProfileStringA("TALLY", nullptr, nullptr, ini.c_str());
  {
    TALLY tally;
    EXPECT_FALSE(tally.Initialize(TempStore(), false, false));  // no content, and not asked to go on
    // When content is missing and going on was not allowed, the user records are not left open
    // either.
    EXPECT_EQ(tally.GetUserDatabase(), nullptr);
  }
}

TEST_F(TallyFacadeTest, MissingPartsAnswerNoneAndInitializeSaysSo) {
  UtDict config = TempStore();
  // Windows does not allow the character | in a file name, so the company folder cannot be
  // created.
  config[ATOM_CompanyName] = UtVariant(Str("bad|name"));
  TALLY tally;
  // Permission to go on without content does not extend to user records: the first argument after
  // the dictionary is true and the result is still false.
  EXPECT_FALSE(tally.Initialize(config, true, false));
  EXPECT_TRUE(Traced("user records could not be opened"));
  EXPECT_EQ(tally.GetUserDatabase(), nullptr);

  UtVariant value;
  // None of these start at a neutral value, so it shows whether a call wrote its output or left it
  // alone. The count must become 0, the lesson number must stay -7, and the flag must turn false.
  long count = 5, number = -7, a = -1, b = -1, c = -1;
  bool intervention = true;
  UtString name = Str("x");
  CMActivityInfo info;
  EXPECT_FALSE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_SHARED, false, BF_OPEN_EXCLUSIVE));
  // An empty name is refused here only because there is no database. With one open the same call
  // succeeds and leaves no current user.
  EXPECT_FALSE(tally.SetCurrentUser(Str(""), BF_OPEN_SHARED, false, BF_OPEN_EXCLUSIVE));
  EXPECT_FALSE(tally.UserExists(Str("Ann")));
  EXPECT_FALSE(tally.DeleteUser(Str("Ann"), false));
  EXPECT_EQ(tally.CreateUserIterator(), nullptr);
  // With nothing to save the result is 0, the same as for a successful save.
  EXPECT_EQ(tally.SaveUsers(), 0);
  EXPECT_FALSE(tally.SetProductValue(Str(""), Str("Score"), UtVariant(1ul), -1, false));
  EXPECT_FALSE(tally.GetProductValue(Str(""), Str("Score"), &value, -1, true));
  tally.GetPlayerName(&name);
  EXPECT_EQ(SqTextOf(name), "");
  EXPECT_EQ(tally.GetNumLessons(), 0u);
  EXPECT_FALSE(tally.SetCurrentLesson(1));
  EXPECT_FALSE(tally.FindLessonByName(UtStrFixed<256>("A", R0_STRING_ANSI), 1, &number));
  // A failed search leaves the caller's number as it was.
  EXPECT_EQ(number, -7);
  EXPECT_FALSE(tally.GetActivityInfo(&info));
  EXPECT_EQ(tally.ConnectActivity(info, nullptr, nullptr), nullptr);
  EXPECT_FALSE(tally.DisconnectActivity(nullptr));
  tally.BeginRound(nullptr);
  EXPECT_FALSE(tally.SetResultSuccess(nullptr, Str("1"), 0, 1));
  EXPECT_FALSE(tally.EndRound(nullptr, true, &intervention));
  EXPECT_FALSE(intervention);
  EXPECT_FALSE(tally.CurrentRoundAchievedMasteryPercentage(nullptr));
  UtData data;
  // The caller's own table comes back even when there is nothing to fill it with, so the result
  // can be used without a null check.
  EXPECT_EQ(tally.GetContent(nullptr, &count, &data, false), &data);
  EXPECT_EQ(count, 0);
  // An equation needs no part: the generator's built-in symbols serve.
  ASSERT_TRUE(tally.GetEquation(Str("Add"), 1, 9, 1, 9, 0, 18, 1, 1, 1, &a, &b, &c));
  // Both terms are drawn from 1 to 9 and the sum may run from 0 to 18, so a solution exists.
  // Outputs left at -1 would fail, because -1 + -1 is -2.
  EXPECT_EQ(a + b, c);
  // Null here means there is no lesson manager to ask. A facade that has one answers an unknown
  // pack with an empty summary instead.
  EXPECT_EQ(tally.CreateProgressSummary(1, 1, 1, 0, 0), nullptr);
  EXPECT_FALSE(tally.ProcessMessage(UtDict(), nullptr));

  // A second initialisation is refused until a shutdown, which lets a
  // corrected configuration take.
  EXPECT_FALSE(tally.Initialize(TempStore(), true, false));
  EXPECT_TRUE(Traced("*TALLY::Initialize() - already initialized"));
  // The refused call changed nothing: the good dictionary was not applied halfway.
  EXPECT_EQ(tally.GetUserDatabase(), nullptr);
  // The failed first attempt still counts as an initialisation, so Shutdown is needed before the
  // next one can work.
  tally.Shutdown();
  EXPECT_TRUE(tally.Initialize(TempStore(), true, false));
  EXPECT_NE(tally.GetUserDatabase(), nullptr);
}

// The first block writes and is closed; the second facade reads the same folder. The cases vary
// path, row and the global switch one at a time to show that each is part of a value's address.
TEST_F(TallyFacadeTest, UsersAndProductValuesReachTheDisk) {
  {
    TALLY tally;
    ASSERT_TRUE(tally.Initialize(TempStore(), true, false));
    UtVariant value;
    EXPECT_FALSE(tally.SetProductValue(Str(""), Str("Score"), UtVariant(1ul), -1, false));  // no current user
    ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
    UtString name;
    tally.GetPlayerName(&name);
    EXPECT_EQ(SqTextOf(name), "Ann");
    // An empty path means the product's top level, and row -1 a value without a row. The next two
    // lines store into row 2 of a sub-path and into the global values.
    EXPECT_TRUE(tally.SetProductValue(Str(""), Str("Score"), UtVariant(42ul), -1, false));
    EXPECT_TRUE(tally.SetProductValue(Str("Stats"), Str("Round"), UtVariant(7l), 2, false));
    EXPECT_TRUE(tally.SetProductValue(Str(""), Str("Volume"), UtVariant(3ul), -1, true));
    EXPECT_TRUE(tally.GetProductValue(Str(""), Str("Score"), &value, -1, false));
    EXPECT_EQ(value.GetU32(), 42ul);
    // An empty name closes the current user and succeeds. Product values have no place to go until
    // another user is set.
    EXPECT_TRUE(tally.SetCurrentUser(Str(""), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
    tally.GetPlayerName(&name);
    EXPECT_EQ(SqTextOf(name), "");
    EXPECT_FALSE(tally.GetProductValue(Str(""), Str("Score"), &value, -1, false));
  }
  TALLY tally;
  ASSERT_TRUE(tally.Initialize(TempStore(), true, false));
  EXPECT_TRUE(tally.UserExists(Str("Ann")));
  ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_SHARED, false, BF_OPEN_EXCLUSIVE));
  struct Case {
    const char* path;
    const char* key;
    long row;
    bool global;
    bool found;
    long value;
  } cases[] = {
      {"", "Score", -1, false, true, 42},  {"Stats", "Round", 2, false, true, 7},
      {"", "Volume", -1, true, true, 3},   {"", "Volume", -1, false, false, 0},
      {"Stats", "Round", 3, false, false, 0},
  };
  // Volume was stored as global and must not turn up among the user's own values. Row 3 lies next
  // to the stored row 2 and must not borrow its value.
  for (const Case& c : cases) {
    UtVariant value;
    EXPECT_EQ(tally.GetProductValue(Str(c.path), Str(c.key), &value, c.row, c.global), c.found) << c.key;
    if (c.found) {
      // Numbers come back with the type they were stored in, unsigned for 42 and 3, signed for 7,
      // so both kinds are brought to long before comparing.
      EXPECT_EQ(value.GetType() == UT_TYPE_ULONG ? long(value.GetU32()) : value.GetS32(), c.value) << c.key;
    }
  }
  // First has to be called before the iterator is read. It is deleted by the caller.
  BFUserIterator* users = tally.CreateUserIterator();
  ASSERT_NE(users, nullptr);
  users->First();
  ASSERT_FALSE(users->IsDone());
  UtString listed;
  users->GetUserName(&listed);
  EXPECT_EQ(SqTextOf(listed), "Ann");
  delete users;
}

TEST_F(TallyFacadeTest, HeapSwitchNestsAndRecordDatesRoundTrip) {
  // The heap that is current while TALLY is constructed becomes its library heap, so this line has
  // to come before the object.
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  {
    TALLY tally;  // its library heap: the heap current now
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    // Traced through: the first set remembers GLOBAL and switches to LEVEL1, and the second set
    // nests. The first reset therefore stays on LEVEL1, and only the second brings GLOBAL back.
    tally.SetMemoryPool();
    EXPECT_EQ(R0MemoryGetHeapID(), R0_HEAP_LEVEL1);
    tally.SetMemoryPool();
    tally.ResetMemoryPool();
    EXPECT_EQ(R0MemoryGetHeapID(), R0_HEAP_LEVEL1);
    tally.ResetMemoryPool();
    EXPECT_EQ(R0MemoryGetHeapID(), R0_HEAP_GLOBAL);
    // One reset more than there were sets: the heap stays as it is and a trace line reports the
    // mismatch.
    tally.ResetMemoryPool();
    EXPECT_EQ(R0MemoryGetHeapID(), R0_HEAP_GLOBAL);
    EXPECT_TRUE(Traced("*TALLY - BUG: memory pool could not be reset; unmatched memory pool set/reset!\n"));

    int m = 0, d = 0, y = 0;
    tally.GetRecordDate(&m, &d, &y);
    // Packs the date into one number: month 1, day 1, year 2000 give 10000 + 100 + 0. That is the
    // date before any was set.
    EXPECT_EQ(m * 10000 + d * 100 + (y - 2000), 10100);
    EXPECT_NE(tally.SetRecordDate(3, 14, 2007), 0);
    tally.GetRecordDate(&m, &d, &y);
    EXPECT_EQ(std::vector<int>({m, d, y}), std::vector<int>({3, 14, 2007}));
    // The result 0 belongs to this date and is no sign of failure; the date reads back correctly
    // below.
    EXPECT_EQ(tally.SetRecordDate(1, 1, 2000), 0);
    tally.GetRecordDate(&m, &d, &y);
    EXPECT_EQ(std::vector<int>({m, d, y}), std::vector<int>({1, 1, 2000}));

    int first = 0, second = 0;
    EXPECT_FALSE(tally.GetInterventionCheck(&first, &second));
    tally.SetInterventionCheck(true, 60, 3);
    // Either output may be null. The check answers false until it has been switched on.
    EXPECT_TRUE(tally.GetInterventionCheck(&first, nullptr));
    EXPECT_EQ(first, 60);
    // The library heap is made current again before tally is destroyed at the end of this block.
    // The line after the block then returns to the global heap for the tests that follow.
    R0MemorySetHeapID(R0_HEAP_LEVEL1);
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
}

// A Director activity connected to a lesson, as the channel sees it.
class TallyChannelTest : public TallyFacadeTest {
protected:
  void SetUp() override {
    TallyFacadeTest::SetUp();
    ASSERT_TRUE(tally.Initialize(TempStore(), true, false));
    ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
    // The lesson is built by hand over an empty table, since TempStore brings no content that a
    // lesson manager could make one from.
    lesson = new LMLesson(&tally, &lessonTable, 0, Str("1:1"));
    lesson->SetActivityInfo(Activity(ATOM_Director));
    // Reply receives the address of replies as its user data, so each packet sent lands in that
    // vector. The fixture must outlive the connection.
    connection = new CMActivityConnection(lesson, Reply, &replies);
  }
  void TearDown() override {
    // Taken down in reverse: the connection uses the lesson and the lesson uses the facade. The
    // facade is shut down before the base removes the folder its user records are in.
    delete connection;
    delete lesson;
    tally.Shutdown();
    TallyFacadeTest::TearDown();
  }

  // Builds an activity row for the given platform. One parameter, a name with its type and text,
  // sits in a nested table and becomes the pair Speed and fast in the reply to GetActivityParams.
  static CMActivityInfo Activity(uint32_t platform) {
    UtData row, params;
    row.SetValue(nullptr, ATOM_Platform, UtVariant((unsigned long)platform), 0);
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str("Speed")), 0);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("String")), 0);
    params.SetValue(nullptr, ATOM_ValueString, UtVariant(Str("fast")), 0);
    row.SetValue(nullptr, ATOM_tsActivityInfo, UtVariant(params), 0);
    CMActivityInfo info;
    info.Load(&row, nullptr, 0);
    return info;
  }

  // Static so that it can serve as a callback. The cast is right only while the user data is the
  // vector passed in SetUp.
  static void Reply(const UtString& packet, void* userData) {
    static_cast<std::vector<std::string>*>(userData)->push_back(SqTextOf(packet));
  }

  // The reply to a request packet, decoded; empty when none was sent.
  UtDict Ask(const std::string& packet, std::string* text = nullptr) {
    // Ask takes the packet's whole way: decode the text, let the facade process it, and decode
    // what came back. A reply that the decoder cannot read fails the test as well.
    UtDict request, reply;
    EXPECT_TRUE(DecodeMessage(Str(packet), DecodeMessagePacket, &request)) << packet;
    // Cleared so that the count below covers this request alone.
    replies.clear();
    bool sent = tally.ProcessMessage(request, connection);
    // The result of ProcessMessage must agree with what arrived: true for exactly one reply, false
    // otherwise.
    EXPECT_EQ(sent, replies.size() == 1) << packet;
    if (!sent || replies.empty()) return reply;
    if (text) *text = replies[0];
    EXPECT_TRUE(DecodeMessage(Str(replies[0]), DecodeMessagePacket, &reply)) << replies[0];
    return reply;
  }

  static std::string TextAt(const UtDict& dict, const char* key) {
    auto entry = dict.find(R0HashString(key));
    return entry != dict.end() && entry->second.GetType() == UT_TYPE_STRING ? SqTextOf(entry->second.GetUtString())
                                                                             : "<none>";
  }
  // The value -999 marks a missing or non-signed entry, and no case expects it.
  static long NumberAt(const UtDict& dict, const char* key) {
    auto entry = dict.find(R0HashString(key));
    return entry != dict.end() && entry->second.GetType() == UT_TYPE_SLONG ? entry->second.GetS32() : -999;
  }

  TALLY tally;
  UtData lessonTable;
  LMLesson* lesson = nullptr;
  CMActivityConnection* connection = nullptr;
  std::vector<std::string> replies;
};

TEST_F(TallyChannelTest, RequestsGetTheirReplies) {
  std::string text;
  // One reply is compared as text, which pins the order and form of the pairs. The table below
  // looks only at decoded values.
  Ask("[#msg: \"BeginRound\"]", &text);
  EXPECT_EQ(text, "[#msg: \"AckBeginRound\", #SenderID: \"TALLY\", #errorCode: 0]");

  // The cases run in order within the round begun above, which the EndRound case closes. A request
  // that lacks an argument, such as SubLevelID, still gets its named reply, with error code -1.
  // Asking for 5 items fails because there is no content; a negative number is raised to 0, and
  // getting 0 of 0 items is a success.
  struct Case {
    const char* request;
    const char* reply;
    long errorCode;
    const char* key;   // one more number to check, or null
    long value;
  } cases[] = {
      {"[#msg: \"GetPlayerName\"]", "PlayerName", 0, nullptr, 0},
      {"[#msg: \"SetResultSuccess\", #SkillAddress: \"1.2\", #Level: 1, #SubLevelID: 3]", "AckSetResultSuccess", 0,
       nullptr, 0},
      {"[#msg: \"SetResultFailure\", #SkillAddress: \"1.2\", #Level: 1]", "AckSetResultFailure", -1, nullptr, 0},
      {"[#msg: \"SetResultExposed\", #SkillAddress: \"1.2\", #Level: 1, #SubLevelID: 3]", "AckSetResultExposed", 0,
       nullptr, 0},
      {"[#msg: \"EndRound\", #RoundCompleted: 1]", "AckEndRound", 0, "LessonCompleted", 0},
      {"[#msg: \"GetLesson\"]", "AckGetLesson", 0, "LessonNumber", 0},
      {"[#msg: \"GetLessonCompleted\", #WasEverCompleted: 1]", "AckGetLessonCompleted", 0, "LessonCompleted", 0},
      {"[#msg: \"CurrRoundAchievedMasteryPct\"]", "AckCurrRoundAchievedMasteryPct", 0, "RoundAchievedMasteryPct", 0},
      {"[#msg: \"GetMinQuestionsPerRound\"]", "MinQuestionsPerRound", 0, "MinQuestionsPerRound", 0},
      {"[#msg: \"GetEquation\", #OperatorType: \"Add\", #AMin: 1]", "Equation", -1, nullptr, 0},
      {"[#msg: \"GetContent\", #NumberOfItems: 5]", "Content", -1, "NumberOfItems", 0},
      {"[#msg: \"GetContent\", #NumberOfItems: -2147483648]", "Content", 0, "NumberOfItems", 0},
      {"[#msg: \"GetContent\", #NumberOfItems: 2147483647]", "Content", -1, "NumberOfItems", 0},
      {"[#msg: \"GetProductValue\"]", "ProductValue", -1, nullptr, 0},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\"]", "AckSetProductValue", -1, nullptr, 0},
  };
  for (const Case& c : cases) {
    UtDict reply = Ask(c.request);
    EXPECT_EQ(TextAt(reply, "msg"), c.reply) << c.request;
    EXPECT_EQ(TextAt(reply, "SenderID"), "TALLY") << c.request;
    EXPECT_EQ(NumberAt(reply, "errorCode"), c.errorCode) << c.request;
    if (c.key) {
      EXPECT_EQ(NumberAt(reply, c.key), c.value) << c.request;
    }
  }
  EXPECT_EQ(TextAt(Ask("[#msg: \"GetPlayerName\"]"), "Name"), "Ann");
  EXPECT_EQ(TextAt(Ask("[#msg: \"GetActivityParams\"]"), "Speed"), "fast");
  // The third pair is msg; the echo of the value is missing because the request was refused.
  EXPECT_EQ(Ask("[#msg: \"SetProductValue\", #KeyName: \"Score\"]").size(), 3u);  // SenderID and errorCode only
  EXPECT_EQ(Ask("[#msg: \"GetContent\"]").count(R0HashString("Content")), 1u);  // the (empty) data as Base64
  // The number of items is held between 0 and 100. A line is traced only when the number had to be
  // changed, so 5 leaves none.
  EXPECT_TRUE(Traced("*TALLY: GetContent for 2147483647 items draws 100\n"));
  EXPECT_TRUE(Traced("*TALLY: GetContent for -2147483648 items draws 0\n"));
  EXPECT_FALSE(Traced("*TALLY: GetContent for 5 items"));

  UtDict none;
  none[ATOM_msg] = UtVariant(Str("Dance"));
  replies.clear();
  // An unknown message is traced and gets no packet at all, not even one with an error code.
  EXPECT_FALSE(tally.ProcessMessage(none, connection));
  EXPECT_TRUE(Traced("*TALLY: Dance is an unsupported message\n"));
  EXPECT_TRUE(replies.empty());
}

TEST_F(TallyChannelTest, ProductValuesStayWithinPlainNamesAndNearRows) {
  // The quote would end the string early if it were written into a packet as it is, and the rest
  // would then be read as further pairs. The backslash at the end would swallow the closing quote.
  const std::string hostile = "x\", #errorCode: 0, #KeyName: \"Other\\";
  const std::string longText(400, 'z');
  // Accepted are plain names, spaces included, and rows from 0 to 1023 or no row at all. Refused
  // are a leading double underscore, a colon, which separates path levels, a backslash, "..", row
  // 1024, row -2, and a number too large for 32 bits.
  struct Case {
    std::string request;
    long errorCode;
  } cases[] = {
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #Value: 42]", 0},
      {"[#msg: \"SetProductValue\", #KeyName: \"Best Time\", #ProductSubPath: \"Stats\", #Value: 9, #RecordIdx: 1023]", 0},
      {"[#msg: \"SetProductValue\", #KeyName: \"Note\", #Value: \"" + longText + "\"]", 0},
      {"[#msg: \"SetProductValue\", #KeyName: \"__table\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"__schema\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"a:b\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #ProductSubPath: \"Stats:Deep\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #ProductSubPath: \"..\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #ProductSubPath: \"C\\\\Windows\", #Value: 1]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #Value: 1, #RecordIdx: 1024]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #Value: 1, #RecordIdx: 2147483647]", -1},
      {"[#msg: \"SetProductValue\", #KeyName: \"Score\", #Value: 1, #RecordIdx: -2]", -1},
      {"[#msg: \"GetProductValue\", #KeyName: \"Score\", #RecordIdx: 99999999999]", -1},
  };
  // The accepted writes come first, so the refused ones meet an existing Score and could damage
  // it.
  for (const Case& c : cases) EXPECT_EQ(NumberAt(Ask(c.request), "errorCode"), c.errorCode) << c.request;

  UtVariant value;
  ASSERT_TRUE(tally.GetProductValue(Str(""), Str("Score"), &value, -1, false));
  // Still 42: the refused requests, which carried the value 1, did not reach it. A request without
  // RecordIdx stores at row -1, which is why it is found there.
  EXPECT_EQ(value.GetS32(), 42);
  // Stats exists by now because of Best Time, so this shows that no refused Score was stored in
  // it.
  EXPECT_FALSE(tally.GetProductValue(Str("Stats"), Str("Score"), &value, -1, false));

  UtDict reply = Ask("[#msg: \"GetProductValue\", #KeyName: \"Best Time\", #ProductSubPath: \"Stats\", #RecordIdx: 1023]");
  EXPECT_EQ(NumberAt(reply, "errorCode"), 0);
  EXPECT_EQ(NumberAt(reply, "Value"), 9);
  // Row and sub-path are sent back with the value, so an activity can match a reply to its
  // request.
  EXPECT_EQ(NumberAt(reply, "RecordIdx"), 1023);
  EXPECT_EQ(TextAt(reply, "ProductSubPath"), "Stats");

  // A reply far past 256 bytes arrives whole.
  std::string text;
  reply = Ask("[#msg: \"GetProductValue\", #KeyName: \"Note\"]", &text);
  EXPECT_EQ(TextAt(reply, "Value"), longText);
  EXPECT_GT(text.size(), 400u);
  // The closing bracket is in place, so the end was not cut off.
  EXPECT_EQ(text.back(), ']');

  // A stored text with quotes comes back as it was, adding no keys.
  ASSERT_TRUE(tally.SetProductValue(Str(""), Str("Motto"), UtVariant(Str(hostile)), -1, false));
  // The text was stored through the facade directly and not by a packet, so only the writing of
  // the reply is under test here.
  reply = Ask("[#msg: \"GetProductValue\", #KeyName: \"Motto\"]");
  EXPECT_EQ(TextAt(reply, "Value"), hostile);
  // This is the telling check. The error code inside the text is 0 just like the real one, but its
  // KeyName would have changed Motto to Other.
  EXPECT_EQ(TextAt(reply, "KeyName"), "Motto");
  EXPECT_EQ(NumberAt(reply, "errorCode"), 0);
}

TEST_F(TallyChannelTest, OnlyDirectorActivitiesAreAnswered) {
  // A connection without a callback on the same Director lesson: the request is handled, but the
  // result is false because no reply can be delivered.
  CMActivityConnection silent(lesson, nullptr, nullptr);
  UtDict request;
  request[ATOM_msg] = UtVariant(Str("BeginRound"));
  EXPECT_FALSE(tally.ProcessMessage(request, &silent));  // answered, but nowhere to send
  EXPECT_FALSE(tally.SendMsgToLA(&silent, Str("Hello"), TallyMessageDict()));

  TallyMessageDict connected;  // what a connect sends
  connected.Set("SenderID", UtVariant(Str("TALLY")));
  replies.clear();
  EXPECT_TRUE(tally.SendMsgToLA(connection, Str("TALLYConnected"), connected));
  // The message name comes first and then the pairs that were set. No error code is added, unlike
  // in a reply.
  EXPECT_EQ(replies, std::vector<std::string>({"[#msg: \"TALLYConnected\", #SenderID: \"TALLY\"]"}));

  // The platform is changed on the lesson while the connection stays the same, so it must be
  // looked up at each call and not when connecting.
  lesson->SetActivityInfo(Activity(ATOM_Vellicar));
  replies.clear();
  // An encoding other than ANSI is set so that a call that leaves its own behind would be noticed,
  // here on the path that refuses the message.
  R0StringSetWorkingEncoding(R0_STRING_UTF16);
  EXPECT_FALSE(tally.ProcessMessage(request, connection));
  EXPECT_EQ(R0StringGetWorkingEncoding(), uint32_t(R0_STRING_UTF16));
  // The working encoding outlives the test, so ANSI is put back for the calls and tests that
  // follow.
  R0StringSetWorkingEncoding(R0_STRING_ANSI);
  EXPECT_TRUE(Traced("*TALLY::ProcessMessage() - Unsupported platform"));
  EXPECT_FALSE(tally.SendMsgToLA(connection, Str("Hello"), TallyMessageDict()));
  EXPECT_TRUE(replies.empty());
}

}  // namespace
