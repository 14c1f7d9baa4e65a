// LessonManager: the curriculum of the lessons store: the product packs
// (numbered from the first found among 1 to 25 up to the first gap), the
// lesson packets of the current pack and the current lesson, and the
// user's place in it, kept in the user's record under
// "Curriculum:Lessons:<app>:State". The store's files are shipped content:
// they are read and put away again, never written.
#pragma once
#include "UtList.h"
#include "UtStrFixed.h"

#include <cstdint>

class LALessonPacket;
class LMLesson;
class LMProductPack;
class TALLY;
class UtData;
class UtDict;

class LessonManager {
public:
  explicit LessonManager(TALLY* facade);
  virtual ~LessonManager();
  LessonManager(const LessonManager&) = delete;
  LessonManager& operator=(const LessonManager&) = delete;

  int Initialize(uint32_t location, const UtString* subPath, const UtString& name, uint32_t* masteryPercentage,
                 UtString* appName);
  UtDict* FindNamedContainer(UtDict* parent, const UtString& id, bool dynamic, const char* suffix = nullptr);
  UtDict* FindChild(UtDict* record, const UtString& name);
  UtData* GetStore() const { return m_store; }
  TALLY* GetFacade() const { return m_facade; }

  LMProductPack* FindProductPack(int32_t packNumber);
  uint32_t GetNumProductPacks() const;
  bool SetCurrentProductPack(uint32_t packNumber);
  uint32_t GetCurrentProductPack();
  uint32_t GetNumLessonPackets();
  bool SetCurrentLessonPacket(uint32_t packetNumber, bool force);
  uint32_t GetCurrentLessonPacket();
  uint32_t GetNumLessons();
  bool SetCurrentLesson(uint32_t lesson);
  uint32_t GetLesson();
  LMLesson* GetCurrentLesson();
  bool NextLesson();
  LMLesson* MakeLesson(uint32_t lesson);
  bool IsLessonComplete(bool anyRound);
  bool IsLessonPacketComplete(uint32_t packet);

  void GetLessonName(uint32_t lesson, UtString* out);
  void GetLessonDisplayName(uint32_t lesson, UtString* out);
  void GetLessonDisplayNameContent(uint32_t lesson, UtData* out);
  void GetLessonPacketDescription(uint32_t packet, UtString* out);
  void GetLessonPacketDisplayName(uint32_t packet, UtString* out);
  void GetLessonPacketDisplayNameContent(uint32_t packet, UtData* out);
  uint32_t GetLessonPacketType(uint32_t packet);
  void GetPacketInfo(UtData* out);

  bool RestoreState();
  bool SaveState();

private:
  LALessonPacket* CurrentPacket();
  UtDict* StateRecord();

  TALLY* m_facade;
  uint8_t m_exactNameMode;
  UtData* m_store;
  UtList<LMProductPack*> m_packs;
  LMProductPack* m_currentPack;
  uint32_t m_firstPackNumber;
};

class LMProductPack {
public:
  LMProductPack(LessonManager* manager, UtDict* packRecord);
  virtual ~LMProductPack();
  LMProductPack(const LMProductPack&) = delete;
  LMProductPack& operator=(const LMProductPack&) = delete;

  bool SetCurrentLessonPacket(uint32_t packetNumber, bool force);
  uint32_t GetPackNumber() const { return m_packNumber; }
  UtData* GetActivities() const { return m_activities; }
  UtData* GetLessonPackets() const { return m_lessonPackets; }
  LALessonPacket* GetCurrentPacket() const { return m_currentPacket; }

private:
  LessonManager* m_manager;
  uint32_t m_packNumber;
  UtData* m_activities;     // owned
  UtData* m_lessonPackets;  // owned
  LALessonPacket* m_currentPacket;
};

class LALessonPacket {
public:
  LALessonPacket(TALLY* facade, UtData* store, UtDict* packetRecord, uint32_t packNumber);
  virtual ~LALessonPacket();
  LALessonPacket(const LALessonPacket&) = delete;
  LALessonPacket& operator=(const LALessonPacket&) = delete;

  bool SetCurrentLesson(uint32_t lesson);
  uint32_t GetLessonPacketNumber() const { return m_packetNumber; }
  uint32_t GetNumLessons() const { return m_numLessons; }
  UtData* GetLessonTable() const { return m_lessons; }
  UtData* GetPacketInfo() const { return m_packetInfo; }
  LMLesson* GetCurrentLesson() const { return m_currentLesson; }
  const UtString& GetPacketKey() const { return m_packetKey; }

private:
  TALLY* m_facade;
  UtData* m_lessons;  // owned
  uint32_t m_packetNumber;
  uint32_t m_numLessons;
  UtData* m_packetInfo;  // owned copy: the packet's file is put away after reading
  LMLesson* m_currentLesson;
  UtStrFixed<256> m_packetKey;
};
