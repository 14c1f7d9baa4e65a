// sqroad: walks one question's road through the learning library and prints
// each step, so that the library can be watched at work without the game.
//   sqroad CONTENT USERS [USER]
// CONTENT holds the lessons and content stores; the user records are kept in
// USERS\BFRecords (the folder is made when missing). The road: the facade
// set up over both folders, the user ("Player" unless named), lesson 1 of
// packet 1, a multiple-choice activity connected, one round with one item
// answered wrongly, the game's own save, the activity disconnected; then a
// new facade over the same folders shows the round, the place and the save.
#include "BFUser.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RKProgressSummary.h"
#include "TallyAtoms.h"
#include "TallyFacade.h"
#include "UtData.h"
#include "UtDict.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The places the road uses: the first lesson of the first packet, and the
// game's save naming the first row of the first track.
constexpr long kPacket = 1, kLesson = 1, kItems = 3;
const std::pair<const char*, long> kGameSave[] = {{"contentIndex", 1}, {"levelIndex", 1}};

UtString Text(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

std::string TextOf(const UtString* s) {
  if (!s) return "";
  UtString copy(*s);
  return copy.GetCString();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One step's line: the call, its result and what it gave.
void Step(const std::string& call, long result, const std::string& gave = "") {
  printf("%s -> %ld%s%s\n", call.c_str(), result, gave.empty() ? "" : ": ", gave.c_str());
  fflush(stdout);
}

// A step that went wrong ends the road.
int Failed(const std::string& call, long result, const std::string& why = "") {
  fflush(stdout);
  fprintf(stderr, "sqroad: %s failed with %ld%s%s\n", call.c_str(), result, why.empty() ? "" : ": ", why.c_str());
  return 1;
}

// The full path of a folder, without a closing separator; empty when the
// system cannot make one.
std::string FullPath(const char* path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return "";
  std::string folder(full, n);
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The facade's settings: the content folder taken as a native path, the
// user records at the current location, which is moved to the records
// folder, with no company folder between.
UtDict Settings(const std::string& content) {
  UtDict settings;
  settings[ATOM_ContentLoc] = UtVariant((unsigned long)R0_LOC_NATIVEPATH_ID);
  settings[ATOM_ContentSubPath] = UtVariant(Text(content));
  settings[ATOM_UserRecordsLoc] = UtVariant((unsigned long)R0_LOC_CURRENT_ID);
  settings[ATOM_CompanyName] = UtVariant(Text(""));
  return settings;
}

// A multiple-choice activity, as the game's chase missions connect.
CMActivityInfo ChoiceActivity() {
  UtData row;
  row.SetValue(nullptr, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
  CMActivityInfo info;
  info.Load(&row, nullptr, 0);
  return info;
}

// The first item of a content answer, as the game reads it.
struct Item {
  std::string prompt, correct, wrong, answers, skill;
  unsigned long level = 0, subLevel = 0;
};

bool ReadFirstItem(UtData& content, Item* item) {
  UtDict* questions = content.FindContainer(nullptr, Text("tsMCContent"));
  UtData* base = questions ? content.GetDataRef(questions, ATOM_tsBase, 0) : nullptr;
  UtData* answers = questions ? content.GetDataRef(questions, ATOM_tsAnswers, 0) : nullptr;
  const UtString* skill = questions ? content.GetStringRef(questions, ATOM_SkillAddress, 0) : nullptr;
  const unsigned long* level = questions ? content.GetU32Ref(questions, ATOM_Level, 0) : nullptr;
  const unsigned long* subLevel = questions ? content.GetU32Ref(questions, ATOM_SubLevelID, 0) : nullptr;
  if (!base || !answers || !skill || !subLevel) return false;
  item->prompt = TextOf(base->GetStringRef(nullptr, ATOM_Text, 0));
  item->skill = TextOf(skill);
  item->level = level ? *level : 0;
  item->subLevel = *subLevel;
  for (uint32_t row = 0; row < answers->GetRowCount(nullptr); ++row) {
    UtVariant flag;
    answers->GetValue(nullptr, ATOM_CorrectAnswer, flag, long(row));
    bool correct = flag.GetType() == UT_TYPE_ULONG && flag.GetU32() != 0;
    std::string text = TextOf(answers->GetStringRef(nullptr, ATOM_Text, long(row)));
    std::string& first = correct ? item->correct : item->wrong;
    if (first.empty()) first = text;
    item->answers += (item->answers.empty() ? "" : ", ") + Quoted(text) + (correct ? " (correct)" : "");
  }
  return true;
}

// The road up to the disconnection; 0, or 1 after the failing step's error.
int PlayRound(const std::string& content, const UtString& user) {
  TALLY tally;
  bool ready = tally.Initialize(Settings(content), false, false);
  UtString app;
  tally.GetAppName(&app);
  if (!ready) return Failed("Initialize", ready, "no lessons or content in " + content + ", or no user records");
  Step("Initialize", ready, "application " + Quoted(TextOf(&app)));

  const std::string who = "SetCurrentUser(" + Quoted(TextOf(&user)) + ")";
  bool done = tally.SetCurrentUser(user, BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE);
  if (!done) return Failed(who, done);
  Step(who, done);
  const std::string packet = "SetCurrentLessonPacket(" + std::to_string(kPacket) + ")";
  done = tally.SetCurrentLessonPacket(kPacket);
  if (!done) return Failed(packet, done);
  UtString description;
  tally.GetLessonPacketDescription(kPacket, &description);
  Step(packet, done, Quoted(TextOf(&description)));
  const std::string lesson = "SetCurrentLesson(" + std::to_string(kLesson) + ")";
  done = tally.SetCurrentLesson(kLesson);
  if (!done) return Failed(lesson, done);
  UtString name;
  tally.GetLessonName(kLesson, &name);
  Step(lesson, done, Quoted(TextOf(&name)));

  CMActivityConnection* activity = tally.ConnectActivity(ChoiceActivity(), nullptr, nullptr);
  if (!activity) return Failed("ConnectActivity", 0);
  Step("ConnectActivity(multiple choice)", 1);
  tally.BeginRound(activity);
  Step("BeginRound", 1);

  long count = kItems;
  UtData items;
  tally.GetContent(activity, &count, &items, false);
  const std::string get = "GetContent(" + std::to_string(kItems) + ")";
  Item item;
  if (count < 1) return Failed(get, count, "no items");
  if (!ReadFirstItem(items, &item)) return Failed(get, count, "the first item holds no multiple-choice question");
  Step(get, count, "first question " + Quoted(item.prompt) + ", answers " + item.answers);

  // The player picks a wrong answer: the first item's skill and sublevel fail.
  const std::string fail = "SetResultFailure(" + Quoted(item.skill) + ", level " + std::to_string(item.level) +
                           ", sublevel " + std::to_string(item.subLevel) + ")";
  done = tally.SetResultFailure(activity, Text(item.skill), long(item.level), uint32_t(item.subLevel));
  if (!done) return Failed(fail, done);
  Step(fail, done, "picked " + (item.wrong.empty() ? std::string("no answer") : Quoted(item.wrong)));
  bool intervention = false;
  bool mastered = tally.EndRound(activity, false, &intervention);
  Step("EndRound(not completed)", mastered,
       std::string(mastered ? "lesson completed" : "lesson not completed") +
           (intervention ? ", intervention needed" : ", no intervention"));

  for (const auto& [key, value] : kGameSave) {
    const std::string set = "SetProductValue(\"GameSave\", " + Quoted(key) + ", " + std::to_string(value) + ")";
    done = tally.SetProductValue(Text("GameSave"), Text(key), UtVariant(value), -1, false);
    if (!done) return Failed(set, done);
    Step(set, done);
  }
  // Disconnecting saves the users; its answer is always false.
  Step("DisconnectActivity", tally.DisconnectActivity(activity), "users saved");
  return 0;
}

// A new facade over the same folders finds the place, the save and the round.
int Reopen(const std::string& content, const UtString& user) {
  printf("reopen\n");
  TALLY tally;
  bool ready = tally.Initialize(Settings(content), false, false);
  if (!ready) return Failed("Initialize", ready);
  Step("Initialize", ready);
  const std::string who = "SetCurrentUser(" + Quoted(TextOf(&user)) + ")";
  bool done = tally.SetCurrentUser(user, BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE);
  if (!done) return Failed(who, done);
  Step(who, done);

  const uint32_t pack = tally.GetCurrentProductPack(), packet = tally.GetCurrentLessonPacket(),
                 lesson = tally.GetLesson();
  Step("GetCurrentLessonPacket", long(packet),
       "product pack " + std::to_string(pack) + ", packet " + std::to_string(packet) + ", lesson " +
           std::to_string(lesson));
  if (packet != kPacket || lesson != kLesson)
    return Failed("GetCurrentLessonPacket", long(packet), "the place was not kept");

  for (const auto& [key, value] : kGameSave) {
    const std::string get = "GetProductValue(\"GameSave\", " + Quoted(key) + ")";
    UtVariant read;
    done = tally.GetProductValue(Text("GameSave"), Text(key), &read, -1, false);
    if (!done) return Failed(get, done);
    if (read.GetType() != UT_TYPE_SLONG || read.GetS32() != value)
      return Failed(get, done, "not the value saved, " + std::to_string(value));
    Step(get, done, std::to_string(read.GetS32()));
  }

  RKProgressSummary* summary = tally.CreateProgressSummary(pack, packet, lesson, 0, 0);
  const uint32_t rounds = summary ? summary->GetNumEntries() : 0;
  RKProgressEntry* last = rounds ? summary->GetEntry(rounds) : nullptr;
  std::string round;
  if (last)
    round = std::to_string(last->GetSuccesses()) + " right, " + std::to_string(last->GetFailures()) + " wrong, " +
            std::to_string(last->GetRoundPercent()) + " percent, " +
            (last->GetRoundCompleted() ? "completed" : "not completed");
  delete summary;
  if (!last) return Failed("CreateProgressSummary", long(rounds), "the round was not kept");
  Step("CreateProgressSummary", long(rounds), "last round " + round);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: sqroad CONTENT USERS [USER]\n");
    return 2;
  }
  const std::string content = FullPath(argv[1]), users = FullPath(argv[2]);
  const UtString user = Text(argc > 3 ? argv[3] : "Player");
  if (!IsFolder(content)) {
    fprintf(stderr, "sqroad: the content folder %s does not exist\n", argv[1]);
    return 1;
  }
  if (users.empty() || (!IsFolder(users) && !CreateDirectoryA(users.c_str(), nullptr))) {
    fprintf(stderr, "sqroad: the user records folder %s cannot be made\n", argv[2]);
    return 1;
  }
  R0String usersPath;
  if (!R0InitMultiByte() || !R0LocationsStaticInit() ||
      !R0LocSetCurrentPath(R0_LOC_NATIVEPATH_ID, R0StringViewCString(&usersPath, users.c_str()))) {
    fprintf(stderr, "sqroad: the locations cannot be set up\n");
    return 1;
  }
  int result = PlayRound(content, user);
  if (result == 0) result = Reopen(content, user);
  if (result == 0) printf("road complete\n");
  R0LocationsShutdown();
  return result;
}
