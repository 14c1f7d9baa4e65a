// The facade's curriculum: product packs, lesson packets and lessons of the
// lesson manager, and the activities that connect to the current lesson to
// run rounds and draw content. Every call answers "none" when the part it
// needs is missing (an initialisation that failed), instead of reaching
// through a null part.
#include "TallyFacade.h"

#include "ContentManager.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "CMMakeEquation.h"
#include "CMRecordField.h"
#include "LMLesson.h"
#include "LessonManager.h"
#include "RKRoundLog.h"
#include "TallyPacket.h"
#include "UtData.h"

#include <vector>

// Forwards curriculum questions and moves to the lesson manager, and carries an activity through
// its life: ConnectActivity ties it to the current lesson, BeginRound, the SetResult calls and
// EndRound feed that lesson's round, and DisconnectActivity logs, saves and may move on to a
// further lesson. The connection holds the lesson and the in-round flag between those calls. Calls
// out of order are traced, and some still go through. WriteLessonLog sums up a lesson's logged
// rounds, while RetrieveContent and GetEquation supply content and equations. Pack, packet and
// lesson numbers start at 1.
static void Empty(UtString* out) { out->Assign("", R0_STRING_ANSI); }

uint32_t TALLY::GetNumProductPacks() { return m_lessonManager ? m_lessonManager->GetNumProductPacks() : 0; }
uint32_t TALLY::GetCurrentProductPack() { return m_lessonManager ? m_lessonManager->GetCurrentProductPack() : 0; }
uint32_t TALLY::GetNumLessonPackets() { return m_lessonManager ? m_lessonManager->GetNumLessonPackets() : 0; }
uint32_t TALLY::GetCurrentLessonPacket() { return m_lessonManager ? m_lessonManager->GetCurrentLessonPacket() : 0; }
uint32_t TALLY::GetNumLessons() { return m_lessonManager ? m_lessonManager->GetNumLessons() : 0; }
uint32_t TALLY::GetLesson() { return m_lessonManager ? m_lessonManager->GetLesson() : 0; }

bool TALLY::SetCurrentProductPack(long n) {
  if (!m_lessonManager || n < 1) return false;
  TallyHeapScope heap(this);
  return m_lessonManager->SetCurrentProductPack(n);
}

bool TALLY::SetCurrentLessonPacket(long n) {
  if (!m_lessonManager || n < 1) return false;
  TallyHeapScope heap(this);
  return m_lessonManager->SetCurrentLessonPacket(n, false);
}

bool TALLY::SetCurrentLesson(long n) {
  if (!m_lessonManager || n < 1) return false;
  TallyHeapScope heap(this);
  return m_lessonManager->SetCurrentLesson(n);
}

void TALLY::GetLessonPacketDescription(long n, UtString* out) {
  if (!m_lessonManager || n < 1) return Empty(out);
  m_lessonManager->GetLessonPacketDescription(n, out);
}

void TALLY::GetLessonPacketDisplayName(long n, UtString* out) {
  if (!m_lessonManager) return Empty(out);
  TallyHeapScope heap(this);
  m_lessonManager->GetLessonPacketDisplayName(n, out);
}

void TALLY::GetLessonPacketDisplayNameContent(long n, UtData* out) {
  if (m_lessonManager) m_lessonManager->GetLessonPacketDisplayNameContent(n, out);
}

uint32_t TALLY::GetLessonPacketType(long n) {
  if (!m_lessonManager) return 0;
  TallyHeapScope heap(this);
  return m_lessonManager->GetLessonPacketType(n);
}

bool TALLY::IsLessonPacketComplete(long n) {
  if (!m_lessonManager) return false;
  TallyHeapScope heap(this);
  return m_lessonManager->IsLessonPacketComplete(n);
}

void TALLY::GetPacketInfo(UtData* out) {
  if (m_lessonManager) m_lessonManager->GetPacketInfo(out);
  else out->Reset();
}

void TALLY::GetLessonName(long n, UtString* out) {
  if (!m_lessonManager) return Empty(out);
  TallyHeapScope heap(this);
  m_lessonManager->GetLessonName(n, out);
}

void TALLY::GetLessonDisplayName(long n, UtString* out) {
  if (!m_lessonManager) return Empty(out);
  TallyHeapScope heap(this);
  m_lessonManager->GetLessonDisplayName(n, out);
}

void TALLY::GetLessonDisplayNameContent(long n, UtData* out) {
  if (m_lessonManager) m_lessonManager->GetLessonDisplayNameContent(n, out);
}

bool TALLY::GetLessonCompleted(bool everCompleted) {
  if (!m_lessonManager) return false;
  TallyHeapScope heap(this);
  return m_lessonManager->IsLessonComplete(everCompleted);
}

bool TALLY::FindLessonByName(UtStrFixed<256> name, long occurrence, long* number) {
  const uint32_t count = GetNumLessons();
  for (uint32_t n = 1; n <= count; ++n) {
    UtString lessonName;
    GetLessonName(long(n), &lessonName);
    if (R0StringCompare(lessonName.GetRecord(), name.GetRecord(), 0) != 0) continue;
    // Counts the matches down: for occurrence 2 the first match leaves 1 and is passed over, the
    // second leaves 0 and is taken. An occurrence of 0 or less takes the first match, as 1 does.
    if (--occurrence > 0) continue;
    *number = long(n);
    return true;
  }
  return false;
}

// The activity row of the current lesson's activity id: the first pack
// from the current one on that lists it, the last such row of that pack.
bool TALLY::GetActivityInfo(CMActivityInfo* out) {
  LMLesson* lesson = m_lessonManager ? m_lessonManager->GetCurrentLesson() : nullptr;
  if (!lesson || !out) return false;
  const unsigned long id = lesson->GetDefaultActivityID();
  // A current pack of 0 ends the search before it starts. Otherwise the number climbs until
  // FindProductPack knows no such pack; a pack without an activity table is passed over.
  for (uint32_t number = GetCurrentProductPack(); number != 0; ++number) {
    LMProductPack* pack = m_lessonManager->FindProductPack(int32_t(number));
    if (!pack) break;
    UtData* activities = pack->GetActivities();
    if (!activities) continue;
    long match = -1;
    const long rows = long(activities->GetRowCount(nullptr));
    // The scan does not stop at a hit: with the id in rows 2 and 5, match ends as 5. It starts at
    // -1 because 0 is a valid row.
    for (long row = 0; row < rows; ++row)
      if (CMU32FieldOrZero(activities, nullptr, ATOM_lsActivityID, row) == id) match = row;
    if (match < 0) continue;
    out->Load(activities, nullptr, match);
    return true;
  }
  return false;
}

// The lesson's line of the lesson log, summed up from its logged rounds:
// completed as its last round says, the percentage of right answers over
// all its rounds.
void TALLY::WriteLessonLog(long lessonNumber) {
  if (!m_lessonManager || !m_currentUser || lessonNumber < 1) return;
  TallyHeapScope heap(this);
  LMLesson* lesson = m_lessonManager->MakeLesson(uint32_t(lessonNumber));
  if (!lesson) return;
  {
    // The log is given the lesson, which this method must delete itself, so the inner block ends
    // the log's life before the lesson goes.
    RKRoundLog log(m_currentUser, lesson, m_appName, m_masteryPercentage, m_recordDate);
    RKEntryMap entries;
    const uint32_t count = log.MakeEntries(0, 0, &entries);
    uint32_t successes = 0, attempts = 0;
    for (const auto& [number, entry] : entries) {
      successes += log.GetEntrySuccesses(entry.GetDayRow(), entry.GetElement());
      attempts += log.GetEntryAttempts(entry.GetDayRow(), entry.GetElement());
    }
    bool complete = false;
    // The entry whose key equals count is the last round. With no rounds there is no such key and
    // at() would throw, so complete stays false.
    if (count) {
      const RKProgressEntry& last = entries.at(count);
      complete = log.GetEntryLessonCompleted(last.GetDayRow(), last.GetElement());
    }
    // The percentage is cut, not rounded: 7 right of 9 give 700 / 9 = 77. No attempts give 0
    // instead of a division by zero. Pack and packet are the current ones, so the line must be
    // written before the lesson manager moves on.
    WriteLessonLogEntry(m_appName, GetCurrentProductPack(), GetCurrentLessonPacket(), uint32_t(lessonNumber),
                        lesson->GetLessonID(), complete ? 1 : 0, attempts ? successes * 100 / attempts : 0,
                        m_currentUser);
  }
  delete lesson;
}

// The lesson of a connection, or null (traced) when there is none.
LMLesson* TALLY::LessonOf(CMActivityConnection* connection, const char* operation) {
  LMLesson* lesson = connection ? connection->GetLesson() : nullptr;
  if (!lesson) R0DebugPrintf("*TALLY - %s() without a connected lesson\n", operation);
  return lesson;
}

CMActivityConnection* TALLY::ConnectActivity(const CMActivityInfo& info, CMSendCallback callback, void* userData) {
  CMActivityConnection* connection = nullptr;
  {
    // The switch covers the making of the connection and its list entry and ends with the block,
    // so the message below is built in the heap that was current before.
    TallyHeapScope heap(this);
    LMLesson* lesson = m_lessonManager ? m_lessonManager->GetCurrentLesson() : nullptr;
    if (!lesson) {
      R0DebugPrintf("*TALLY::ConnectActivity() - no current lesson to connect to\n");
      return nullptr;
    }
    lesson->SetActivityInfo(info);
    lesson->OpenRoundLog(true);
    connection = new CMActivityConnection(lesson, callback, userData);
    CMActivityConnection** slot = connection ? m_connections.AddNew() : nullptr;
    if (!slot) {
      delete connection;
      return nullptr;
    }
    *slot = connection;
  }
  TallyMessageDict message;
  message.Set("SenderID", UtVariant(UtString("TALLY", R0_STRING_ANSI)));
  SendMsgToLA(connection, UtString("TALLYConnected", R0_STRING_ANSI), message);
  return connection;
}

bool TALLY::DisconnectActivity(CMActivityConnection* connection) {
  if (!connection) return false;
  TallyHeapScope heap(this);
  // The connection is removed by rebuilding the list: the others are gathered in order, the list
  // is cleared, and they are added again. The connection itself lives until the end, since its
  // lesson is still needed.
  std::vector<CMActivityConnection*> others;
  for (auto it = m_connections.begin(); !(it == m_connections.end()); it++)
    if (*it != connection) others.push_back(*it);
  m_connections.Clear();
  for (CMActivityConnection* c : others)
    if (CMActivityConnection** slot = m_connections.AddNew()) *slot = c;
  if (LMLesson* lesson = connection->GetLesson()) {
    lesson->CloseSkillLevels();
    // Written before the lesson manager may move on below, because WriteLessonLog reads the
    // current pack and packet.
    if (m_writeLessonLog) WriteLessonLog(long(lesson->GetLessonNumber()));
    SaveUsers();
    // NextLesson moves the manager, so it stands last in the condition: it runs only with skipping
    // on and the lesson complete.
    if (m_skipMastered && m_lessonManager && lesson->IsComplete(false) && m_lessonManager->NextLesson()) {
      // After that first step the loop moves on past lessons that fail Validate. It stops at a
      // valid one, when there is no current lesson, or when NextLesson answers false.
      for (;;) {
        LMLesson* current = m_lessonManager->GetCurrentLesson();
        if (!current || current->Validate() || !m_lessonManager->NextLesson()) break;
      }
    }
  } else {
    SaveUsers();
  }
  delete connection;
  return false;
}

void TALLY::BeginRound(CMActivityConnection* connection) {
  LMLesson* lesson = LessonOf(connection, "BeginRound");
  if (!lesson) return;
  // A second BeginRound is traced but not refused: the lesson begins a round again, and the
  // earlier one is not logged here.
  if (connection->IsInRound()) R0DebugPrintf("*TALLY - BeginRound() before getting an EndRound()\n");
  connection->SetInRound(true);
  lesson->BeginRound();
}

bool TALLY::SetResultSuccess(CMActivityConnection* connection, const UtString& skillAddress, long, uint32_t subLevelId) {
  LMLesson* lesson = LessonOf(connection, "SetResultSuccess");
  if (!lesson) return false;
  TallyHeapScope heap(this);
  // A result outside a round is traced and still passed to the lesson, so true only means that
  // there was a lesson. The level parameter is ignored.
  if (!connection->IsInRound()) R0DebugPrintf("*TALLY - SetResultSuccess() before getting a BeginRound()\n");
  lesson->SetResultSuccess(skillAddress, subLevelId);
  return true;
}

bool TALLY::SetResultFailure(CMActivityConnection* connection, const UtString& skillAddress, long, uint32_t subLevelId) {
  LMLesson* lesson = LessonOf(connection, "SetResultFailure");
  if (!lesson) return false;
  TallyHeapScope heap(this);
  if (!connection->IsInRound()) R0DebugPrintf("*TALLY - SetResultFailure() before getting a BeginRound()\n");
  lesson->SetResultFailure(skillAddress, subLevelId);
  return true;
}

bool TALLY::SetResultExposure(CMActivityConnection* connection, const UtString&, long, uint32_t) {
  LMLesson* lesson = LessonOf(connection, "SetResultExposure");
  if (!lesson) return false;
  TallyHeapScope heap(this);
  if (!connection->IsInRound()) R0DebugPrintf("*TALLY - SetResultExposure() before getting a BeginRound()\n");
  // The lesson is told of an exposure without its skill: address, level and sub-level are all
  // ignored.
  lesson->SetResultExposure();
  return true;
}

bool TALLY::EndRound(CMActivityConnection* connection, bool roundCompleted, bool* interventionNeeded) {
  if (interventionNeeded) *interventionNeeded = false;
  LMLesson* lesson = LessonOf(connection, "EndRound");
  if (!lesson) return false;
  TallyHeapScope heap(this);
  bool lessonCompleted = false;
  // Without an open round nothing is logged, the lesson is not asked about mastery or
  // intervention, and the answer stays false.
  if (connection->IsInRound()) {
    // Mastered is asked before the round is logged, because LogRound takes its verdict.
    lessonCompleted = lesson->Mastered(roundCompleted);
    lesson->LogRound(roundCompleted, lessonCompleted);
    if (interventionNeeded && m_interventionEnabled && roundCompleted)
      *interventionNeeded = lesson->InterventionNeeded(m_interventionFirst, m_interventionSecond);
  } else {
    R0DebugPrintf("*TALLY - EndRound() before getting a BeginRound()\n");
  }
  connection->SetInRound(false);
  return lessonCompleted;
}

bool TALLY::EndRoundWithResult(CMActivityConnection* connection, bool lessonCompleted) {
  LMLesson* lesson = LessonOf(connection, "EndRoundWithResult");
  if (!lesson) return lessonCompleted;
  TallyHeapScope heap(this);
  // The round is logged as completed, with the caller's verdict in place of Mastered. Whether a
  // round was open is not checked.
  lesson->LogRound(true, lessonCompleted);
  connection->SetInRound(false);
  return lessonCompleted;
}

bool TALLY::CurrentRoundAchievedMasteryPercentage(CMActivityConnection* connection) {
  LMLesson* lesson = connection ? connection->GetLesson() : nullptr;
  return lesson && connection->IsInRound() && lesson->RoundAchievedMastery();
}

uint32_t TALLY::GetMinQuestionsPerRound(CMActivityConnection* connection) {
  LMLesson* lesson = LessonOf(connection, "GetMinQuestionsPerRound");
  return lesson ? lesson->GetMinQuestionsPerRound() : 0;
}

bool TALLY::GetActivityParams(CMActivityConnection* connection, TallyMessageDict* out) {
  LMLesson* lesson = connection ? connection->GetLesson() : nullptr;
  if (!lesson) return false;
  const UtList<CMParam*>& params = lesson->GetActivityInfo().GetParamList();
  // Parameters are added to what the dictionary already holds: a name already there gets the new
  // value, and other entries stay.
  for (auto it = params.begin(); !(it == params.end()); it++) out->Set((*it)->GetName(), (*it)->GetValue());
  return true;
}

UtData* TALLY::RetrieveContent(CMActivityConnection* connection, long* count, UtData* out, bool unique,
                               bool itemsInCallerHeap) {
  TallyHeapScope heap(this);
  LMLesson* lesson = LessonOf(connection, "RetrieveContent");
  if (!lesson || !m_contentManager || !out) {
    if (!m_contentManager) R0DebugPrintf("*TALLY::RetrieveContent() - no content\n");
    *count = 0;
    return out;
  }
  // The count works both ways: it brings the number of items wanted and leaves with the number the
  // content manager answers. OutermostHeap is needed for the caller's heap, since the scope above
  // has already switched the current one.
  CMContentRequest request = {lesson, int32_t(*count), uint8_t(unique), out,
                              itemsInCallerHeap ? OutermostHeap() : m_libraryHeap};
  *count = m_contentManager->GetContent(request);
  return out;
}

UtData* TALLY::GetContent(CMActivityConnection* connection, long* count, UtData* out, bool unique) {
  return RetrieveContent(connection, count, out, unique, true);
}

bool TALLY::GetEquation(const UtString& operatorType, long aMin, long aMax, long bMin, long bMax, long cMin,
                        long cMax, long aStep, long bStep, long regrouping, long* a, long* b, long* c) {
  TallyHeapScope heap(this);
  // A regrouping of 0 selects RegroupNo and 2 selects RegroupOnly; other numbers, such as 1 or 5,
  // select RegroupAllow.
  const uint32_t mode = regrouping == 0 ? ATOM_RegroupNo : regrouping == 2 ? ATOM_RegroupOnly : ATOM_RegroupAllow;
  return MakeEquation(operatorType, aMin, aMax, bMin, bMax, cMin, cMax, aStep, bStep, mode, a, b, c);
}
