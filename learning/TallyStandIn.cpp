// Stand-ins for the parts of the learning library that the facade calls
// but that do not exist yet: each gives the answer of a part that has
// nothing to offer (an error, nothing found, nothing written).
#include "TallyStandIn.h"

#include "ContentManager.h"
#include "R0Debug.h"
#include "TallyFacade.h"
#include "UtData.h"

// Stands in until the lessons and rounds exist: holds the activity, counts nothing.
LMLesson::LMLesson(TALLY* facade, UtData*, long, const UtString&) : m_facade(facade) {}
LMLesson::~LMLesson() {}
void LMLesson::SetActivityInfo(const CMActivityInfo& info) { m_activityInfo.CopyFrom(info); }
const CMActivityInfo& LMLesson::GetActivityInfo() const { return m_activityInfo; }
void LMLesson::OpenRoundLog(bool) {}
void LMLesson::CloseSkillLevels() {}
void LMLesson::BeginRound() {}
void LMLesson::SetResultSuccess(const UtString&, uint32_t) {}
void LMLesson::SetResultFailure(const UtString&, uint32_t) {}
void LMLesson::SetResultExposure() {}
bool LMLesson::RoundAchievedMastery() { return false; }
bool LMLesson::Mastered(bool) { return false; }
void LMLesson::LogRound(bool, bool) {}
bool LMLesson::IsComplete(bool) { return false; }
bool LMLesson::Validate() { return true; }
bool LMLesson::InterventionNeeded(int32_t, int32_t) { return false; }
uint32_t LMLesson::GetMinQuestionsPerRound() const { return 0; }
uint32_t LMLesson::GetLessonNumber() const { return 0; }

// Stands in until the lesson manager exists: its store never loads.
LessonManager::LessonManager(TALLY* facade) : m_facade(facade) {}
LessonManager::~LessonManager() {}
int LessonManager::Initialize(uint32_t, const UtString*, const UtString&, uint32_t*, UtString*) { return -1; }
uint32_t LessonManager::GetNumProductPacks() { return 0; }
bool LessonManager::SetCurrentProductPack(long) { return false; }
uint32_t LessonManager::GetCurrentProductPack() { return 0; }
uint32_t LessonManager::GetNumLessonPackets() { return 0; }
bool LessonManager::SetCurrentLessonPacket(long, bool) { return false; }
uint32_t LessonManager::GetCurrentLessonPacket() { return 0; }
uint32_t LessonManager::GetNumLessons() { return 0; }
bool LessonManager::SetCurrentLesson(long) { return false; }
uint32_t LessonManager::GetLesson() { return 0; }
LMLesson* LessonManager::GetCurrentLesson() { return nullptr; }
bool LessonManager::NextLesson() { return false; }
bool LessonManager::IsLessonComplete(bool) { return false; }
bool LessonManager::IsLessonPacketComplete(long) { return false; }
void LessonManager::GetLessonName(long, UtString* out) { out->Assign("", R0_STRING_ANSI); }
void LessonManager::GetLessonDisplayName(long, UtString* out) { out->Assign("", R0_STRING_ANSI); }
void LessonManager::GetLessonDisplayNameContent(long, UtData*) {}
void LessonManager::GetLessonPacketDescription(long, UtString* out) { out->Assign("", R0_STRING_ANSI); }
void LessonManager::GetLessonPacketDisplayName(long, UtString* out) { out->Assign("", R0_STRING_ANSI); }
void LessonManager::GetLessonPacketDisplayNameContent(long, UtData*) {}
uint32_t LessonManager::GetLessonPacketType(long) { return 0; }
void LessonManager::GetPacketInfo(UtData* out) { out->Reset(); }
bool LessonManager::RestoreState() { return false; }
bool LessonManager::SaveState() { return false; }

// Stands in until the content draw exists: no items.
int ContentManager::GetContent(CMContentRequest*) { return 0; }

// Stands in until the generators' symbol table exists: nothing to copy into.
void TALLY::SetGeneratorStrings(const UtDict&) {}

// Stands in until the product packs' activity tables exist: no activity row.
bool TALLY::GetActivityInfo(CMActivityInfo*) { return false; }

// Stands in until the progress summaries exist: no summary.
RKProgressSummary* TALLY::CreateProgressSummary(long, long, long, R0CalendarTime, R0CalendarTime) { return nullptr; }

// Stands in until the lesson log exists: nothing is written.
void TALLY::WriteLessonLog(long) {}
