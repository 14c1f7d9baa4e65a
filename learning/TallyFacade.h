// TALLY: the one object through which a program uses the learning library.
// It owns the content manager, the lesson manager, the user database with
// the current and the global user, and the connections of the activities;
// it configures them from the INI section "TALLY", and answers the
// activities' requests on the message channel. Operations that build or
// change library state run in the library heap (the heap that was current
// when the facade was made); queries run in the caller's.
#pragma once
#include "CMActivity.h"
#include "R0Memory.h"
#include "R0Time.h"
#include "UtList.h"
#include "UtStrFixed.h"

#include <cstdint>

class BFUser;
class BFUserDatabase;
class BFUserIterator;
class ContentManager;
class LessonManager;
class RKProgressSummary;
class TallyMessageDict;
class UtData;
class UtDict;

class TALLY {
public:
  TALLY();
  virtual ~TALLY();
  TALLY(const TALLY&) = delete;
  TALLY& operator=(const TALLY&) = delete;

  // Construction and configuration.
  bool Initialize(const UtDict& config, bool openStoreAnyway, bool loadOnly);
  bool Initialize(bool openStoreAnyway, bool loadOnly);
  void Shutdown();
  void SetMemoryPool();
  void ResetMemoryPool();
  void SetSkipMastered(bool on) { m_skipMastered = on; }
  void SetInterventionCheck(bool enabled, int first, int second);
  bool GetInterventionCheck(int* first, int* second) const;
  void SetMasteryPercentage(uint32_t percentage) { m_masteryPercentage = percentage; }
  uint32_t GetMasteryPercentage() const { return m_masteryPercentage; }
  R0CalendarTime SetRecordDate(int month, int day, int year);
  void GetRecordDate(int* month, int* day, int* year) const;
  R0CalendarTime GetRecordTime() const { return m_recordDate; }
  void GetAppName(UtString* out) const { *out = m_appName; }
  void GetCurriculumName(UtString* out) const { *out = m_curriculumName; }
  void SetGeneratorStrings(const UtDict& strings);
  bool GetMasteryHistory() const { return m_masteryHistory != 0; }

  // Curriculum navigation.
  uint32_t GetNumProductPacks();
  uint32_t GetCurrentProductPack();
  bool SetCurrentProductPack(long n);
  uint32_t GetNumLessonPackets();
  uint32_t GetCurrentLessonPacket();
  bool SetCurrentLessonPacket(long n);
  void GetLessonPacketDescription(long n, UtString* out);
  void GetLessonPacketDisplayName(long n, UtString* out);
  void GetLessonPacketDisplayNameContent(long n, UtData* out);
  uint32_t GetLessonPacketType(long n);
  bool IsLessonPacketComplete(long n);
  void GetPacketInfo(UtData* out);
  uint32_t GetNumLessons();
  uint32_t GetLesson();
  bool SetCurrentLesson(long n);
  void GetLessonName(long n, UtString* out);
  void GetLessonDisplayName(long n, UtString* out);
  void GetLessonDisplayNameContent(long n, UtData* out);
  bool GetLessonCompleted(bool everCompleted);
  bool FindLessonByName(UtStrFixed<256> name, long occurrence, long* number);
  bool GetActivityInfo(CMActivityInfo* out);

  // Users.
  bool SetCurrentUser(const UtString& name, uint8_t globalMode, bool keepOnError, uint8_t userMode);
  void GetPlayerName(UtString* out);
  void GetPlayerDataName(UtString* out);
  bool UserExists(const UtString& name);
  bool DeleteUser(const UtString& name, bool skipExclusiveCheck);
  int SaveUsers();
  BFUserIterator* CreateUserIterator();

  // Activities, rounds and content.
  CMActivityConnection* ConnectActivity(const CMActivityInfo& info, CMSendCallback callback, void* userData);
  bool DisconnectActivity(CMActivityConnection* connection);
  void BeginRound(CMActivityConnection* connection);
  bool SetResultSuccess(CMActivityConnection* connection, const UtString& skillAddress, long level,
                        uint32_t subLevelId);
  bool SetResultFailure(CMActivityConnection* connection, const UtString& skillAddress, long level,
                        uint32_t subLevelId);
  bool SetResultExposure(CMActivityConnection* connection, const UtString& skillAddress, long level,
                         uint32_t subLevelId);
  bool EndRound(CMActivityConnection* connection, bool roundCompleted, bool* interventionNeeded);
  bool EndRoundWithResult(CMActivityConnection* connection, bool lessonCompleted);
  bool CurrentRoundAchievedMasteryPercentage(CMActivityConnection* connection);
  uint32_t GetMinQuestionsPerRound(CMActivityConnection* connection);
  bool GetActivityParams(CMActivityConnection* connection, TallyMessageDict* out);
  UtData* GetContent(CMActivityConnection* connection, long* count, UtData* out, bool unique);
  UtData* RetrieveContent(CMActivityConnection* connection, long* count, UtData* out, bool unique,
                          bool itemsInCallerHeap);
  bool GetEquation(const UtString& operatorType, long aMin, long aMax, long bMin, long bMax, long cMin, long cMax,
                   long aStep, long bStep, long regrouping, long* a, long* b, long* c);
  bool SendMsgToLA(CMActivityConnection* connection, const UtString& name, const TallyMessageDict& dict);
  bool ProcessMessage(const UtDict& request, CMActivityConnection* connection);

  // Product values and records.
  bool GetProductValue(const UtString& subPath, const UtString& keyName, UtVariant* out, long recordIndex,
                       bool fromGlobalUser);
  bool SetProductValue(const UtString& subPath, const UtString& keyName, const UtVariant& value, long recordIndex,
                       bool toGlobalUser);
  RKProgressSummary* CreateProgressSummary(long productPack, long lessonPacket, long lesson, R0CalendarTime from,
                                           R0CalendarTime to);
  void WriteLessonLog(long lessonNumber);

  // The parts, for the lessons and records that read them; each may be null.
  ContentManager* GetContentManager() { return m_contentManager; }
  LessonManager* GetLessonManager() { return m_lessonManager; }
  BFUserDatabase* GetUserDatabase() { return m_userDatabase; }
  BFUser* GetCurrentUser() { return m_currentUser; }
  BFUser* GetGlobalUser() { return m_globalUser; }
  R0HeapID GetLibraryHeap() const { return m_libraryHeap; }
  // The heap of the outermost facade call running (the caller's heap when
  // none runs).
  R0HeapID OutermostHeap() const;

private:
  friend class TallyTestAccess;  // tests wire parts of their own into a facade
  static constexpr int kHeapStackSize = 32;
  bool Answer(const UtDict& request, CMActivityConnection* connection, uint32_t message, TallyMessageDict* reply,
              const char** replyName);
  LMLesson* LessonOf(CMActivityConnection* connection, const char* operation);

  UtList<CMActivityConnection*> m_connections;
  UtData* m_contentData;
  uint32_t m_masteryPercentage;
  uint8_t m_interventionEnabled;
  int32_t m_interventionFirst;
  int32_t m_interventionSecond;
  uint8_t m_masteryHistory;
  uint8_t m_skipMastered;
  uint8_t m_writeLessonLog;
  R0HeapID m_heapStack[kHeapStackSize];  // front is the last entry
  int32_t m_heapDepth;                   // may pass the array: deeper entries switch nothing
  R0HeapID m_libraryHeap;
  ContentManager* m_contentManager;
  BFUserDatabase* m_userDatabase;
  LessonManager* m_lessonManager;
  BFUser* m_currentUser;
  BFUser* m_globalUser;
  UtStrFixed<256> m_appName;
  UtStrFixed<256> m_curriculumName;
  R0CalendarTime m_recordDate;
  R0String* m_replyBuffer;
};

// Brackets a scope with the facade's heap switch.
class TallyHeapScope {
public:
  explicit TallyHeapScope(TALLY* tally) : m_tally(tally) { m_tally->SetMemoryPool(); }
  ~TallyHeapScope() { m_tally->ResetMemoryPool(); }
  TallyHeapScope(const TallyHeapScope&) = delete;
  TallyHeapScope& operator=(const TallyHeapScope&) = delete;

private:
  TALLY* m_tally;
};
