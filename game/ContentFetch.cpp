// The content fetch and its four readers: multiple choice, equivalents,
// the cube puzzle's board and the create levels' questions.
#include "ContentFetch.h"

#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GenMCEquation.h"
#include "R0Cp1252.h"
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "R0SystemError.h"
#include "TallyAtoms.h"
#include "TallyFacade.h"
#include "UtData.h"
#include "UtDict.h"
#include "ZorbitTALLY.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

// Fills the shared question set from the content library when a mission starts.
// FetchMissionContent sets the order: slots cleared, a lesson chosen and made current, the
// activity connected, a round begun, and only then content requested and handed to the reader of
// its kind. The multiple choice and equivalents readers copy texts out of item rows, while the
// board and create readers take ranges and operators from named parameter rows and let a generator
// draw the problems. Results land in g_QuestionSet; OrbParameter and ObjectiveText beside it carry
// over from one fetch to the next.
int32_t OrbParameter = 0;
QuestionText ObjectiveText;

// FetchMissionContent has no step that clears these two, so a value from one mission stands until
// a later mission overwrites it or this runs.
void ContentFetchReset() {
  OrbParameter = 0;
  ObjectiveText.Assign("", R0_STRING_ANSI);
}

namespace {

constexpr uint32_t MC_MAX_QUESTIONS = 25;
constexpr uint32_t BOSS_QUESTIONS = 25;
constexpr uint32_t EXTRA_NUMBER_DRAWS = 10000;

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// A cell read as a signed number: 0 when it is none.
long NumberOf(UtData* data, UtDict* record, uint32_t key, long row) {
  UtVariant value;
  data->GetValue(record, key, value, row);
  // Only the two integer types count as numbers. A CorrectAnswer cell of another type therefore
  // reads as 0 and its answer is filed as a distracter.
  if (value.GetType() == UT_TYPE_SLONG) return value.GetS32();
  if (value.GetType() == UT_TYPE_ULONG) return long(value.GetU32());
  return 0;
}

// The fixed buffer bounds the result. It serves the debug trace and the lookup message only;
// question slots are filled from the original UtString.
std::string EightBit(const UtString& text) {
  char bytes[QUESTION_TEXT_BYTES + 1];
  R0StringExport1252(bytes, sizeof bytes, text.GetRecord());
  return bytes;
}

bool LeftShiftHeld() { return R0KeyboardKeyDown(VK_LSHIFT) != 0; }

// A null name means the mission's own name from g_GameGlobals is looked up instead.
struct LessonChoice {
  long packet;
  const char* name;
  long lesson;  // stands when no lesson of that name is found
};

// Left shift picks the second lesson number only in developer mode: a chase falls back on lesson
// 3, or on 8 with shift held. The number matters only when the name lookup fails.
LessonChoice DeveloperPreset(int kind) {
  bool shift = DeveloperMode && LeftShiftHeld();
  switch (kind) {
    case CONTENT_CHASE: return {4, "IceChaseA", shift ? 8 : 3};
    case CONTENT_THREE_AND_THREE: return {19, "StarwheelA", shift ? 11 : 9};
    case CONTENT_ONE_AND_THREE: return {19, "", shift ? 8 : 4};
    case CONTENT_CREATE: return {34, "IceCreateRoomA", 1};
    case CONTENT_BOARD: return {49, "BlockhuntA", 6};
    case CONTENT_COURSE: return {31, "StarwheelA", 7};
    case CONTENT_BOSS: return {3, "FinalBossBattle", 11};
    case CONTENT_RIDE: return {31, "EWBIceA", 4};
    default: return {0, "", 1};
  }
}

// The packet of the row (or the preset) made current and the lesson of
// its name looked up; outside the presets a failed lookup is reported and
// the packet's first lesson stands.
long SelectLesson(TALLY* tally, int kind) {
  LessonChoice choice = DeveloperJump ? DeveloperPreset(kind) : LessonChoice{PacketID, nullptr, 1};
  UtStrFixed<256> name;
  if (choice.name)
    name.Assign(choice.name, R0_STRING_ANSI);
  else
    name = g_GameGlobals.MissionName;
  tally->SetCurrentLessonPacket(choice.packet);
  tally->SetCurrentLesson(1);
  tally->GetCurrentLessonPacket();
  // Loaded with the fallback before the lookup, which writes the found number through the pointer.
  long lesson = choice.lesson;
  // The lookup comes first in the condition, so it runs for presets too; only the message is held
  // back for them.
  if (!tally->FindLessonByName(name, 1, &lesson) && !DeveloperJump) {
    char text[600];
    snprintf(text, sizeof text, "Can't Find Lesson ID from Content %d, lesson packet %d, Lesson Name - %s",
             int(g_GameGlobals.TrackIndex + 1), int(choice.packet), EightBit(name).c_str());
    UtString box(text, R0_STRING_ANSI);
    R0SystemMessageBox(1, box.GetRecord());
  }
  return lesson;
}

void ReadOrbParameter(const CMActivityInfo& info) {
  UtDict params;
  info.GetParams(&params);
  auto found = params.find(TallyAtom("OrbsParam"));
  // Leaving here keeps the value of an earlier mission, whereas a parameter that is present but no
  // integer sets 0.
  if (found == params.end()) return;
  const UtVariant& value = found->second;
  OrbParameter = value.GetType() == UT_TYPE_SLONG   ? int32_t(value.GetS32())
                 : value.GetType() == UT_TYPE_ULONG ? int32_t(value.GetU32())
                                                    : 0;
}

// The mission-start failure: the first item's skill and sublevel.
void RecordStartFailure(TALLY* tally, UtData* content, UtDict* items) {
  if (!items || !content->GetRowCount(items)) return;
  const UtString* skill = content->GetStringRef(items, TallyAtom("SkillAddress"), 0);
  long level = NumberOf(content, items, TallyAtom("Level"), 0);
  long subLevel = NumberOf(content, items, TallyAtom("SubLevelID"), 0);
  tally->SetResultFailure(g_QuestionSet.Connection, skill ? *skill : UtString(), level, uint32_t(subLevel));
}

// Walks all rows received, including those the readers later skip or cut off, so the trace can
// list more items than the mission asks. It writes nothing to the question set.
void TraceMCContent(UtData* content, UtDict* items) {
  uint32_t rows = items ? content->GetRowCount(items) : 0;
  for (uint32_t i = 0; i < rows; ++i) {
    R0DebugPrintf("MCContent %d:\n", int(i));
    R0DebugPrintf("    Base:\n");
    UtData* base = content->GetDataRef(items, TallyAtom("tsBase"), long(i));
    const UtString* question = base ? base->GetStringRef(nullptr, TallyAtom("Text"), 0) : nullptr;
    if (question) R0DebugPrintf("        %s\n", EightBit(*question).c_str());
    UtData* answers = content->GetDataRef(items, TallyAtom("tsAnswers"), long(i));
    uint32_t count = answers ? answers->GetRowCount(nullptr) : 0;
    for (uint32_t a = 0; a < count; ++a) {
      const UtString* answer = answers->GetStringRef(nullptr, TallyAtom("Text"), long(a));
      R0DebugPrintf("    Answer %d (%d): %s\n", int(a), int(NumberOf(answers, nullptr, TallyAtom("CorrectAnswer"), long(a))),
                    answer ? EightBit(*answer).c_str() : "");
    }
  }
}

UtDict* Items(UtData* content, const char* container) { return content->FindContainer(nullptr, Text(container)); }

uint32_t CorrectAnswersOf(UtData* answers) {
  uint32_t correct = 0;
  for (uint32_t a = 0; answers && a < answers->GetRowCount(nullptr); ++a)
    if (NumberOf(answers, nullptr, TallyAtom("CorrectAnswer"), long(a)) == 1) ++correct;
  return correct;
}

// Item i of the container into question slot q: its text, then its answer
// rows in order, correct ones (CorrectAnswer 1) and distracters apart, at
// most 5 and 7.
void StoreItem(UtData* content, UtDict* items, long i, uint32_t q) {
  QuestionSet& set = g_QuestionSet;
  UtData* base = content->GetDataRef(items, TallyAtom("tsBase"), i);
  const UtString* question = base ? base->GetStringRef(nullptr, TallyAtom("Text"), 0) : nullptr;
  // An item without text still stores an empty string, so the slot is written in every case.
  StoreQuestionText(&set.QuestionTexts[q], question ? *question : UtString());
  UtData* answers = content->GetDataRef(items, TallyAtom("tsAnswers"), i);
  uint32_t correct = 0, distracters = 0;
  for (uint32_t a = 0; answers && a < answers->GetRowCount(nullptr); ++a) {
    const UtString* text = answers->GetStringRef(nullptr, TallyAtom("Text"), long(a));
    UtString answer = text ? *text : UtString();
    if (NumberOf(answers, nullptr, TallyAtom("CorrectAnswer"), long(a)) == 1) {
      // The counter moves only when an answer is stored. Surplus answers are dropped, and the
      // counts saved below never exceed the room a question has.
      if (correct < QUESTION_MAX_CORRECT) StoreQuestionText(&set.CorrectAnswers[q * QUESTION_MAX_CORRECT + correct++], answer);
    } else if (distracters < QUESTION_MAX_DISTRACTERS) {
      StoreQuestionText(&set.Distracters[q * QUESTION_MAX_DISTRACTERS + distracters++], answer);
    }
  }
  set.CorrectCount[q] = correct;
  set.DistracterCount[q] = distracters;
}

// The parameter rows of the first item's tsBasicParams, looked up by name.
class BasicParams {
public:
  // Holds a pointer into the content's own rows, so the content must outlive this object. With no
  // items the pointer may be null; Find then gives -1 and the getters never touch it.
  explicit BasicParams(UtData* content) {
    UtDict* items = Items(content, "tsBasicContent");
    m_rows = items && content->GetRowCount(items) ? content->GetDataRef(items, TallyAtom("tsBasicParams"), 0) : nullptr;
  }
  // Leaves *out as it was when the row or its text is missing; the return value tells the two
  // cases apart.
  bool GetText(const char* name, UtString* out) {
    long row = Find(name);
    const UtString* value = row >= 0 ? m_rows->GetStringRef(nullptr, TallyAtom("ValueString"), row) : nullptr;
    if (value) *out = *value;
    return value != nullptr;
  }
  long GetNumber(const char* name, long fallback = 0) {
    long row = Find(name);
    // The fallback covers a missing row or a missing ValueNumber column. A cell that exists but
    // holds no integer gives 0, not the fallback.
    return row >= 0 && m_rows->HasKey(nullptr, TallyAtom("ValueNumber")) ? NumberOf(m_rows, nullptr, TallyAtom("ValueNumber"), row)
                                                                          : fallback;
  }

private:
  long Find(const char* name) {
    UtString wanted = Text(name);
    // The first matching row wins, so a later duplicate of a parameter has no effect.
    for (uint32_t row = 0; m_rows && row < m_rows->GetRowCount(nullptr); ++row) {
      const UtString* parameter = m_rows->GetStringRef(nullptr, TallyAtom("Parameter"), long(row));
      if (parameter && R0StringCompare(const_cast<R0String*>(parameter->GetRecord()), wanted.GetRecord(), 0) == 0)
        return long(row);
    }
    return -1;
  }
  UtData* m_rows;
};

struct EquationRanges {
  GenRange a, b, c;
  long aStep, bStep;
};

// Missing range ends read as 0, but missing steps read as 1.
EquationRanges RangesOf(BasicParams& params) {
  return {{params.GetNumber("ARangeBegin"), params.GetNumber("ARangeEnd")},
          {params.GetNumber("BRangeBegin"), params.GetNumber("BRangeEnd")},
          {params.GetNumber("CRangeBegin"), params.GetNumber("CRangeEnd")},
          params.GetNumber("Astep", 1),
          params.GetNumber("Bstep", 1)};
}

// A generator of the operator named, set up for "C" blanks of whole
// number equations; null when the name or the ranges admit none.
std::unique_ptr<GenMCEquation> MakeGenerator(UtString& op, const EquationRanges& ranges) {
  std::unique_ptr<GenMCEquation> generator(GenMCEquationCreate(op.GetHash(), false, ATOM_Equals));
  if (!generator) return nullptr;
  // Zeroed first, so that settings not named below have a defined value when SetupProblem reads
  // them.
  GenProblemSettings settings = {};
  settings.a = ranges.a;
  settings.b = ranges.b;
  settings.c = ranges.c;
  settings.aStep = ranges.aStep;
  settings.bStep = ranges.bStep;
  settings.blankAt = ATOM_C;
  settings.targetType = ATOM_Equation;
  settings.answerType = ATOM_Number;
  settings.comparison = ATOM_Equals;
  settings.regrouping = ATOM_RegroupAllow;
  if (!generator->SetupProblem(settings)) return nullptr;
  return generator;
}

// Maps to the numbering SignOf indexes by. Anything that is not add, subtract or multiply counts
// as division, 3.
uint32_t OperationOf(uint32_t op) {
  return op == ATOM_Add ? 0 : op == ATOM_Subtract ? 1 : op == ATOM_Multiply ? 2 : 3;
}

// A drawn problem as shown: (first, second, result), a subtraction or
// division turned round to (result, second, first).
struct Problem {
  long shown[3];
  uint32_t operation;
};

bool DrawProblem(GenMCEquation& generator, Problem* out) {
  long a = 0, b = 0, c = 0;
  uint32_t op = 0;
  if (!generator.GetNextProblem(&a, &b, &c, &op)) return false;
  out->operation = OperationOf(op);
  // A subtraction drawn as a = 3, b = 4, c = 7 is shown as 7, 4, 3 and so reads 7 - 4 = 3. Sums
  // and products keep their order.
  bool turned = out->operation == 1 || out->operation == 3;
  out->shown[0] = turned ? c : a;
  out->shown[1] = b;
  out->shown[2] = turned ? a : c;
  return true;
}

// Equation e owns the three board places from 3 * e, so equation 1 fills places 3, 4 and 5. Calls
// for two operators must cover separate ranges of e. Without a generator nothing is written.
void BuildEquations(UtString& op, const EquationRanges& ranges, uint32_t first, uint32_t count) {
  std::unique_ptr<GenMCEquation> generator = MakeGenerator(op, ranges);
  Problem problem;
  for (uint32_t e = first; generator && e < first + count; ++e) {
    if (!DrawProblem(*generator, &problem)) continue;
    std::copy(problem.shown, problem.shown + 3, g_QuestionSet.BoardNumbers + 3 * e);
    g_QuestionSet.EquationOperations[e] = problem.operation;
  }
}

// Extra numbers from DRangeBegin in DRangeStep steps up to DRangeEnd, each
// unlike every equation number; a place whose draws all fail keeps its value.
void DrawExtraNumbers(BasicParams& params, uint32_t equationNumbers, uint32_t extra) {
  // The 64-bit arithmetic keeps end - begin and the step products from overflowing for extreme
  // parameters.
  int64_t begin = params.GetNumber("DRangeBegin"), end = params.GetNumber("DRangeEnd");
  int64_t step = params.GetNumber("DRangeStep", 1);
  if (step < 1) step = 1;
  // Counts both ends: 1 to 10 in steps of 3 gives 9 / 3 + 1 = 4 candidates, namely 1, 4, 7 and 10.
  // A reversed range gives none.
  int64_t candidates = end >= begin ? (end - begin) / step + 1 : 0;
  if (candidates <= 0) return;
  int32_t* numbers = g_QuestionSet.BoardNumbers;
  for (uint32_t place = equationNumbers; place < equationNumbers + extra; ++place) {
    // The cap on draws ends the search when every candidate is already an equation number; an open
    // loop would hang there.
    for (uint32_t draw = 0; draw < EXTRA_NUMBER_DRAWS; ++draw) {
      int32_t value = int32_t(begin + step * RandomInt(int(std::min<int64_t>(candidates, INT32_MAX))));
      // Compares with the equation numbers alone, so two extras may be equal.
      if (std::find(numbers, numbers + equationNumbers, value) != numbers + equationNumbers) continue;
      numbers[place] = value;
      break;
    }
  }
}

void BuildBoardEquations(BasicParams& params) {
  QuestionSet& set = g_QuestionSet;
  uint32_t equations = EquationCount == 4 ? 4 : 2;
  if (DeveloperMode && LeftShiftHeld()) equations = 4;
  UtString op1, op2;
  params.GetText("Operator1", &op1);
  // An Operator2 row with empty text counts as no second operator.
  bool twoOperators = params.GetText("Operator2", &op2) && op2.GetByteLength() > 0;
  EquationRanges ranges = RangesOf(params);
  // With four equations and two operators, equations 0 and 1 use the first and 2 and 3 the second.
  // With one operator the first call builds them all.
  uint32_t firstHalf = twoOperators ? equations / 2 : equations;
  BuildEquations(op1, ranges, 0, firstHalf);
  if (twoOperators) BuildEquations(op2, ranges, firstHalf, equations - firstHalf);
  // The board holds 14 numbers: whatever the row asks, the extras fill at
  // most the places the equations leave.
  uint32_t equationNumbers = 3 * equations;
  // Four equations take 12 of the 14 places and leave 2 for extras; two equations take 6 and leave
  // 8. A negative request becomes 0.
  uint32_t extra = uint32_t(std::clamp<int32_t>(ExtraNumberCount, 0, int32_t(BOARD_MAX_NUMBERS - equationNumbers)));
  DrawExtraNumbers(params, equationNumbers, extra);
  set.BoardCount = equationNumbers + extra;
  // Two operator rows with the same name still count as one kind.
  set.OperationKinds = twoOperators && R0StringCompare(op1.GetRecord(), op2.GetRecord(), 0) != 0 ? 2 : 1;
  set.QuestionCount = equations;
  ShuffleBoardEquations();
}

const wchar_t* SignOf(uint32_t operation) {
  static const wchar_t* const signs[] = {L"+", L"-", L"\u00D7", L"\u00F7"};
  return signs[operation & 3];
}

uint32_t BuildCreateQuestions(BasicParams& params, uint32_t count) {
  QuestionSet& set = g_QuestionSet;
  UtString op;
  params.GetText("Operator", &op);
  std::unique_ptr<GenMCEquation> generator = MakeGenerator(op, RangesOf(params));
  uint32_t built = 0;
  Problem problem;
  // Stops at the first failed draw, so the filled slots are contiguous from 0 and the return value
  // is their exact number.
  for (; generator && built < count && DrawProblem(*generator, &problem); ++built) {
    QuestionText& text = set.QuestionTexts[built];
    // Started as UTF-16 because the multiplication and division signs are appended as wide text. A
    // drawn 7, 6, 42 becomes "7×6 = ", and 42 goes to NumericAnswers only.
    text.Assign(L"", R0_STRING_UTF16);
    text.AppendLong(problem.shown[0]);
    R0StringAppendCString(text.GetRecord(), SignOf(problem.operation), R0_STRING_UTF16);
    text.AppendLong(problem.shown[1]);
    text.AppendText(" = ");
    set.NumericAnswers[built] = int32_t(problem.shown[2]);
  }
  return built;
}

uint32_t RunReader(int kind, uint32_t count, UtData* content) {
  switch (kind) {
    case CONTENT_CREATE: return ReadCreateParams(count, content);
    case CONTENT_BOARD: return ReadBoardParams(count, content);
    case CONTENT_COURSE: {
      // A default, set before the read because ReadEquivalentQuestions replaces it when the
      // content brings its own prompt. A ride sets no default.
      ObjectiveText.Assign("Find the equivalents.", R0_STRING_ANSI);
      uint32_t read = ReadEquivalentQuestions(count, content);
      StripLongAnswerBlanks(11);
      return read;
    }
    case CONTENT_RIDE: return ReadEquivalentQuestions(count, content);
    case CONTENT_BOSS: {
      uint32_t read = ReadMCQuestions(count, content);
      StripLongAnswerBlanks(7);
      return read;
    }
    default: return ReadMCQuestions(count, content);
  }
}

// Replaces the counts StoreItem recorded with the fixed numbers each kind shows. Only the boss
// keeps the recorded ones.
void SetShownCounts(int kind) {
  QuestionSet& set = g_QuestionSet;
  if (kind == CONTENT_BOSS) return;
  uint32_t correct = kind == CONTENT_CHASE || kind == CONTENT_ONE_AND_THREE ? 1 : 3;
  uint32_t distracters = kind == CONTENT_CHASE ? 1 : 3;
  for (uint32_t q = 0; q < set.QuestionCount; ++q) {
    set.CorrectCount[q] = correct;
    set.DistracterCount[q] = distracters;
  }
}

// Looks at the first correct answer and first distracter of each question, the one pair a chase
// shows. Length is in bytes: 8 is still short, 9 is long.
void SetLongAnswers() {
  QuestionSet& set = g_QuestionSet;
  uint32_t longest = 0;
  for (uint32_t q = 0; q < set.QuestionCount; ++q)
    longest = std::max({longest, set.CorrectAnswers[q * QUESTION_MAX_CORRECT].GetByteLength(),
                        set.Distracters[q * QUESTION_MAX_DISTRACTERS].GetByteLength()});
  set.LongAnswers = longest > 8;
}

}  // namespace

// Ignores the count asked and stores up to 25 items; FetchMissionContent lowers QuestionCount to
// the smaller number afterwards.
uint32_t ReadMCQuestions(uint32_t, UtData* content) {
  UtDict* items = Items(content, "tsMCContent");
  uint32_t read = items ? std::min(content->GetRowCount(items), MC_MAX_QUESTIONS) : 0;
  for (uint32_t i = 0; i < read; ++i) StoreItem(content, items, long(i), i);
  return read;
}

uint32_t ReadEquivalentQuestions(uint32_t count, UtData* content) {
  UtDict* items = Items(content, "tsMCContent");
  uint32_t rows = items ? content->GetRowCount(items) : 0;
  if (rows) {
    UtData* prompts = content->GetDataRef(items, TallyAtom("tsContentPrompts"), 0);
    UtData* visual = prompts ? prompts->GetDataRef(nullptr, TallyAtom("tsVisualPrompt"), 0) : nullptr;
    UtData* item = visual ? visual->GetDataRef(nullptr, TallyAtom("tsPromptItem"), 0) : nullptr;
    if (const UtString* text = item ? item->GetStringRef(nullptr, TallyAtom("Text"), 0) : nullptr)
      StoreQuestionText(&ObjectiveText, *text);
  }
  // Capped before it is tripled, which bounds both the slots written and the product below.
  count = std::min(count, QUESTION_SLOTS);
  uint32_t items3 = std::min(rows, 3 * count), filled = 0, previous = 2;
  for (uint32_t k = 0; k < items3 && filled < count; ++k) {
    uint32_t correct = CorrectAnswersOf(content->GetDataRef(items, TallyAtom("tsAnswers"), long(k)));
    // An item with fewer than three correct answers is taken only right after an accepted item
    // with exactly three, or once no more rows remain than count. With count 2 and six rows whose
    // correct counts begin 1, 3, 1, row 0 is passed over and rows 1 and 2 are stored.
    bool accepted = correct >= 3 || previous == 3 || items3 - k <= count;
    if (!accepted) continue;
    StoreItem(content, items, long(k), filled++);
    previous = correct;
  }
  return filled;
}

// The count asked plays no part: BuildBoardEquations sets QuestionCount from its own equation
// number, and that is returned.
uint32_t ReadBoardParams(uint32_t, UtData* content) {
  BasicParams params(content);
  BuildBoardEquations(params);
  return g_QuestionSet.QuestionCount;
}

uint32_t ReadCreateParams(uint32_t count, UtData* content) {
  BasicParams params(content);
  for (uint32_t v = 0; v < ORB_VALUE_SLOTS; ++v) {
    char name[16];
    snprintf(name, sizeof name, "OrbValue%u", unsigned(v + 1));
    // The present value is the fallback, so a missing OrbValue row leaves its slot unchanged.
    g_QuestionSet.OrbValues[v] = int32_t(params.GetNumber(name, g_QuestionSet.OrbValues[v]));
  }
  // Relies on ReadOrbParameter having run earlier in the same fetch.
  g_QuestionSet.OrbValueCount = uint32_t(OrbParameter);
  return BuildCreateQuestions(params, std::min(count, QUESTION_SLOTS));
}

void FetchMissionContent(int, int kind, int count) {
  QuestionSet& set = g_QuestionSet;
  set.CurrentQuestion = 0;
  set.OrbsReady = false;
  set.QuestionCount = 0;
  QuestionSetClearSlots(0);
  TALLY* tally = GameTALLY();
  if (!tally) return;  // no library: a mission without questions
  long lesson = SelectLesson(tally, kind);
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number.
  uint32_t asked = uint32_t(std::max(count, 0));
  set.QuestionCount = std::min(kind == CONTENT_BOSS ? BOSS_QUESTIONS : asked, QUESTION_SLOTS);

  // Must precede GetActivityInfo, since SelectLesson leaves lesson 1 current and only returns the
  // chosen number.
  tally->SetCurrentLesson(lesson);
  CMActivityInfo info;
  tally->GetActivityInfo(&info);
  set.Connection = ZorbitTALLYPointer->Connect(info);
  tally->BeginRound(set.Connection);
  ReadOrbParameter(info);
  set.RoundOpen = true;

  // The equivalents reader chooses among up to three rows per question, so 10 questions ask for 30
  // items.
  long items = kind == CONTENT_COURSE || kind == CONTENT_RIDE ? 3 * long(asked) : long(asked);
  UtData content;
  tally->GetContent(set.Connection, &items, &content, false);
  bool basic = kind == CONTENT_CREATE || kind == CONTENT_BOARD;
  RecordStartFailure(tally, &content, Items(&content, basic ? "tsBasicContent" : "tsMCContent"));
  TraceMCContent(&content, Items(&content, "tsMCContent"));

  uint32_t read = RunReader(kind, set.QuestionCount, &content);
  // Fewer items than asked: the mission asks only what was read, and no
  // slot shows an earlier mission's texts.
  set.QuestionCount = std::min(set.QuestionCount, read);
  QuestionSetClearSlots(read);
  // Needs the final QuestionCount and must follow the reader, whose StoreItem calls write the same
  // counts.
  SetShownCounts(kind);
  if (kind == CONTENT_CHASE) SetLongAnswers();
}
