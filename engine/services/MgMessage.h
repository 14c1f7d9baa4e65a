// MgMessage: what one destination sends another. Copies share their
// parameter dictionary until one of them writes to it.
#pragma once
#include "R0List.h"

#include <cstdint>

class UtDict;
class UtString;

enum : uint32_t {
  MG_STATE_IDLE = 0,
  MG_STATE_QUEUED = 1,
  MG_STATE_POSTING = 2,
  MG_STATE_OFFERED = 3,
  MG_STATE_HANDLED = 4,
  MG_STATE_DECLINED = 5,
  MG_STATE_CONSUMED = 6,
  MG_STATE_OBSERVED = 7,
  MG_STATE_EXPIRED = 8,
};

enum : uint32_t {
  MG_FLAG_STAY_QUEUED = 0x10,    // until handled, consumed or expired
  MG_FLAG_IMMEDIATE = 0x20,      // a post delivers at once
  MG_FLAG_NOTIFY_OFFERED = 0x100,
  MG_FLAG_NOTIFY_HANDLED = 0x200,
  MG_FLAG_NOTIFY_DECLINED = 0x400,
  MG_FLAG_NOTIFY_CONSUMED = 0x800,
  MG_FLAG_NOTIFY_OBSERVED = 0x1000,
  MG_FLAG_NOTIFY_EXPIRED = 0x2000,  // an expired copy is then also dropped
};

// Parameters, shared by reference count between copies of a message.
struct MgParamDict;

class MgMessage : public r0listnode {
public:
  MgMessage();
  MgMessage(const MgMessage& other);
  MgMessage& operator=(const MgMessage& other);
  virtual ~MgMessage();

  int      SetState(uint32_t state);
  uint32_t GetState() const { return m_state; }
  int      SetFlags(uint32_t flags);  // ORs them in
  int      ClearFlags(uint32_t flags);
  uint32_t GetFlags() const { return m_flags; }
  int      SetPriority(float priority);
  float    GetPriority() const { return m_priority; }
  int      SetDelay(uint32_t milliseconds);
  uint32_t GetDelay() const { return m_delay; }
  int      SetLifetime(uint32_t milliseconds);
  uint32_t GetLifetime() const { return m_lifetime; }
  int      SetTimeStamp(uint32_t milliseconds);
  uint32_t GetTimeStamp() const { return m_timeStamp; }
  int      SetSender(uint32_t destinationId);
  uint32_t GetSender() const { return m_sender; }

  bool HasParam(uint32_t keyId) const;

  // 0, or -4 when the message's own copy of shared parameters cannot be made.
  int SetParamS32(uint32_t keyId, long value);
  int SetParamU32(uint32_t keyId, unsigned long value);
  int SetParamF32(uint32_t keyId, float value);
  int SetParamString(uint32_t keyId, const UtString& value);
  int SetParamVoidPtr(uint32_t keyId, void* value);

  // A missing key is added to this message as the asked type with value 0
  // (never to a dictionary another copy still shares); another type yields
  // the type's default with a trace. Without parameters: 0 or "".
  long             GetParamS32(uint32_t keyId);
  unsigned long    GetParamU32(uint32_t keyId);
  float            GetParamF32(uint32_t keyId);
  const UtString&  GetParamString(uint32_t keyId);
  void*            GetParamVoidPtr(uint32_t keyId);

  // The dictionary this message reads, null without parameters; for
  // diagnostics and tests of the sharing.
  const UtDict* GetParams() const;

private:
  UtDict* WritableParams();
  UtDict* ReadableParams(uint32_t keyId);

  uint32_t m_state;
  uint32_t m_flags;
  float m_priority;
  uint32_t m_delay;
  uint32_t m_lifetime;
  uint32_t m_timeStamp;
  uint32_t m_sender;
  MgParamDict* m_params;
};
