// sqroad: walks one question's road through the learning library and prints
// each step, so that the library can be watched at work without the game.
//   sqroad CONTENT USERS [USER]
// CONTENT holds the lessons and content stores; the user records are kept in
// USERS\BFRecords (the folder is made when missing). The two folders reach
// the library as locations of its own, through the program's INI for the
// moment of start-up. The road: the facade set up over both folders, the
// user ("Player" unless named), lesson 1 of packet 1, a multiple-choice
// activity connected, one round with one item answered wrongly, the game's
// own save, the activity disconnected; then a new facade over the same
// folders shows the round, the place and the save.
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

// One step: its line (the call, its result and what it gave) when it went
// well, else its error, which ends the road; whether it went well.
bool Step(bool well, const std::string& call, long result, const std::string& gave = "", const std::string& why = "") {
  if (well) printf("%s -> %ld%s%s\n", call.c_str(), result, gave.empty() ? "" : ": ", gave.c_str());
  else fprintf(stderr, "sqroad: %s failed with %ld%s%s\n", call.c_str(), result, why.empty() ? "" : ": ", why.c_str());
  fflush(well ? stdout : stderr);
  return well;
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

// The two folders are the dynamic locations 0 and 1; the facade finds the
// stores right in them, with no sub path or company folder between.
constexpr uint32_t kContentLoc = R0_LOC_DYNAMIC_ID, kUsersLoc = R0_LOC_DYNAMIC_ID + 1;

UtDict Settings() {
  UtDict settings;
  settings[ATOM_ContentLoc] = UtVariant((unsigned long)kContentLoc);
  settings[ATOM_ContentSubPath] = UtVariant(Text(""));
  settings[ATOM_UserRecordsLoc] = UtVariant((unsigned long)kUsersLoc);
  settings[ATOM_CompanyName] = UtVariant(Text(""));
  return settings;
}

// The INI file beside the program, which the locations' set-up reads.
std::string ProgramIni() {
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  std::string path(module, n);
  size_t dot = path.rfind('.');
  return (dot == std::string::npos || dot < path.rfind('\\') ? path : path.substr(0, dot)) + ".ini";
}

// Sets the locations up with the folders as the dynamic paths, which the
// set-up reads only from the program's INI: the keys are written for it and
// the INI put back as it was right after, so that nothing of a run stays.
bool SetUpLocations(const std::string& content, const std::string& users) {
  const std::string ini = ProgramIni();
  if (ini.empty()) return false;
  const bool existed = GetFileAttributesA(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
  struct Key {
    const char* name;
    std::string value, old;
    bool had;
  } keys[] = {{"DynamicPath0", content, "", false}, {"DynamicPath1", users, "", false}};
  bool written = true;
  for (Key& key : keys) {
    char old[MAX_PATH + 1];
    GetPrivateProfileStringA("R0Loc", key.name, "\x01", old, sizeof old, ini.c_str());
    key.had = std::string(old) != "\x01";
    key.old = old;
    written = written && WritePrivateProfileStringA("R0Loc", key.name, key.value.c_str(), ini.c_str());
  }
  const bool ready = written && R0InitMultiByte() && R0LocationsStaticInit() &&
                     R0LocDirectoryExists(kContentLoc, nullptr) && R0LocDirectoryExists(kUsersLoc, nullptr);
  for (const Key& key : keys)
    WritePrivateProfileStringA("R0Loc", key.name, key.had ? key.old.c_str() : nullptr, ini.c_str());
  if (!existed) DeleteFileA(ini.c_str());
  return ready;
}

// A multiple-choice activity, as the game's chase missions connect: each
// gate shows a correct answer and a distracter, so at least one of each.
CMActivityInfo ChoiceActivity() {
  UtData row;
  row.SetValue(nullptr, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
  row.SetValue(nullptr, ATOM_MinDistractors, UtVariant(1ul), 0);
  CMActivityInfo info;
  info.Load(&row, nullptr, 0);
  return info;
}

// The first item of a content answer, as the game reads it.
struct Item {
  std::string prompt, wrong, answers, skill;  // wrong: the first distracter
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
    if (!correct && item->wrong.empty()) item->wrong = text;
    item->answers += (item->answers.empty() ? "" : ", ") + Quoted(text) + (correct ? " (correct)" : "");
  }
  return true;
}

// A facade over the two folders with the user current; false after the
// failing step's error.
bool Open(TALLY& tally, const UtString& user) {
  bool ready = tally.Initialize(Settings(), false, false);
  UtString app;
  tally.GetAppName(&app);
  if (!Step(ready, "Initialize", ready, "application " + Quoted(TextOf(&app)),
            "no lessons and content in the content folder, or no user records"))
    return false;
  bool done = tally.SetCurrentUser(user, BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE);
  return Step(done, "SetCurrentUser(" + Quoted(TextOf(&user)) + ")", done);
}

// The road up to the disconnection; 0, or 1 after the failing step's error.
int PlayRound(const UtString& user) {
  TALLY tally;
  if (!Open(tally, user)) return 1;
  bool done = tally.SetCurrentLessonPacket(kPacket);
  UtString description, name;
  tally.GetLessonPacketDescription(kPacket, &description);
  if (!Step(done, "SetCurrentLessonPacket(" + std::to_string(kPacket) + ")", done, Quoted(TextOf(&description))))
    return 1;
  done = tally.SetCurrentLesson(kLesson);
  tally.GetLessonName(kLesson, &name);
  if (!Step(done, "SetCurrentLesson(" + std::to_string(kLesson) + ")", done, Quoted(TextOf(&name)))) return 1;

  CMActivityConnection* activity = tally.ConnectActivity(ChoiceActivity(), nullptr, nullptr);
  if (!Step(activity, "ConnectActivity(multiple choice)", activity != nullptr)) return 1;
  tally.BeginRound(activity);
  printf("BeginRound (no result): round begun\n");

  long count = kItems;
  UtData items;
  tally.GetContent(activity, &count, &items, false);
  Item item;
  const bool read = count > 0 && ReadFirstItem(items, &item);
  if (!Step(read, "GetContent(" + std::to_string(kItems) + ")", count,
            "first question " + Quoted(item.prompt) + ", answers " + item.answers,
            count > 0 ? "the first item holds no multiple-choice question" : "no items"))
    return 1;

  // The player picks a wrong answer: the first item's skill and sublevel fail.
  done = tally.SetResultFailure(activity, Text(item.skill), long(item.level), uint32_t(item.subLevel));
  if (!Step(done,
            "SetResultFailure(" + Quoted(item.skill) + ", level " + std::to_string(item.level) + ", sublevel " +
                std::to_string(item.subLevel) + ")",
            done, "picked " + (item.wrong.empty() ? std::string("no answer") : Quoted(item.wrong))))
    return 1;
  bool intervention = false;
  bool mastered = tally.EndRound(activity, false, &intervention);
  Step(true, "EndRound(not completed)", mastered,
       std::string(mastered ? "lesson completed" : "lesson not completed") +
           (intervention ? ", intervention needed" : ", no intervention"));

  for (const auto& [key, value] : kGameSave) {
    done = tally.SetProductValue(Text("GameSave"), Text(key), UtVariant(value), -1, false);
    if (!Step(done, "SetProductValue(\"GameSave\", " + Quoted(key) + ", " + std::to_string(value) + ")", done))
      return 1;
  }
  // Disconnecting saves the users; its answer is always false.
  Step(true, "DisconnectActivity", tally.DisconnectActivity(activity), "users saved");
  return 0;
}

// A new facade over the same folders finds the place, the save and the round.
int Reopen(const UtString& user) {
  printf("reopen\n");
  TALLY tally;
  if (!Open(tally, user)) return 1;
  const uint32_t pack = tally.GetCurrentProductPack(), packet = tally.GetCurrentLessonPacket(),
                 lesson = tally.GetLesson();
  if (!Step(packet == kPacket && lesson == kLesson, "GetCurrentLessonPacket", long(packet),
            "product pack " + std::to_string(pack) + ", packet " + std::to_string(packet) + ", lesson " +
                std::to_string(lesson),
            "the place was not kept"))
    return 1;

  for (const auto& [key, value] : kGameSave) {
    UtVariant read;
    bool done = tally.GetProductValue(Text("GameSave"), Text(key), &read, -1, false);
    const bool same = done && read.GetType() == UT_TYPE_SLONG && read.GetS32() == value;
    if (!Step(same, "GetProductValue(\"GameSave\", " + Quoted(key) + ")", done,
              same ? std::to_string(value) : "", "not the value saved, " + std::to_string(value)))
      return 1;
  }

  RKProgressSummary* summary = tally.CreateProgressSummary(pack, packet, lesson, 0, 0);
  const uint32_t rounds = summary ? summary->GetNumEntries() : 0;
  RKProgressEntry* last = rounds ? summary->GetEntry(rounds) : nullptr;
  std::string round;
  if (last)
    round = "last round " + std::to_string(last->GetSuccesses()) + " right, " + std::to_string(last->GetFailures()) +
            " wrong, " + std::to_string(last->GetRoundPercent()) + " percent, " +
            (last->GetRoundCompleted() ? "completed" : "not completed");
  delete summary;
  return Step(last, "CreateProgressSummary", long(rounds), round, "the round was not kept") ? 0 : 1;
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
  if (!SetUpLocations(content, users)) {
    fprintf(stderr, "sqroad: the folders cannot be set up as locations (through %s)\n", ProgramIni().c_str());
    return 1;
  }
  int result = PlayRound(user);
  if (result == 0) result = Reopen(user);
  if (result == 0) printf("road complete\n");
  R0LocationsShutdown();
  return result;
}
