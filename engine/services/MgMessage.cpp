// MgMessage: fields, copying, and the copy-on-write parameter dictionary.
#include "MgMessage.h"

#include "UtDict.h"
#include "UtString.h"

struct MgParamDict {
  uint32_t refCount;
  UtDict dict;
};

static MgParamDict* Share(MgParamDict* params) {
  if (params) ++params->refCount;
  return params;
}

static void Release(MgParamDict* params) {
  if (params && --params->refCount == 0) delete params;
}

MgMessage::MgMessage()
    : r0listnode{nullptr, nullptr}, m_state(MG_STATE_IDLE), m_flags(0), m_priority(0.0f),
      m_delay(0), m_lifetime(0), m_timeStamp(0), m_sender(0), m_params(nullptr) {}

// A copy is never in a list and never in the middle of a delivery.
MgMessage::MgMessage(const MgMessage& other)
    : r0listnode{nullptr, nullptr}, m_state(MG_STATE_IDLE), m_flags(other.m_flags),
      m_priority(other.m_priority), m_delay(other.m_delay), m_lifetime(other.m_lifetime),
      m_timeStamp(other.m_timeStamp), m_sender(other.m_sender), m_params(Share(other.m_params)) {}

// The links stay: the message keeps its place in whatever list holds it.
MgMessage& MgMessage::operator=(const MgMessage& other) {
  MgParamDict* old = m_params;
  m_params = Share(other.m_params);
  Release(old);
  m_state = MG_STATE_IDLE;
  m_flags = other.m_flags;
  m_priority = other.m_priority;
  m_delay = other.m_delay;
  m_lifetime = other.m_lifetime;
  m_timeStamp = other.m_timeStamp;
  m_sender = other.m_sender;
  return *this;
}

MgMessage::~MgMessage() { Release(m_params); }

int MgMessage::SetState(uint32_t state) { m_state = state; return 0; }
int MgMessage::SetFlags(uint32_t flags) { m_flags |= flags; return 0; }
int MgMessage::ClearFlags(uint32_t flags) { m_flags &= ~flags; return 0; }
int MgMessage::SetPriority(float priority) { m_priority = priority; return 0; }
int MgMessage::SetDelay(uint32_t milliseconds) { m_delay = milliseconds; return 0; }
int MgMessage::SetLifetime(uint32_t milliseconds) { m_lifetime = milliseconds; return 0; }
int MgMessage::SetTimeStamp(uint32_t milliseconds) { m_timeStamp = milliseconds; return 0; }
int MgMessage::SetSender(uint32_t destinationId) { m_sender = destinationId; return 0; }

const UtDict* MgMessage::GetParams() const { return m_params ? &m_params->dict : nullptr; }

bool MgMessage::HasParam(uint32_t keyId) const {
  return m_params && m_params->dict.find(keyId) != m_params->dict.end();
}

// The dictionary this message alone holds, made or copied on demand; null
// when memory runs out.
UtDict* MgMessage::WritableParams() {
  if (!m_params) {
    m_params = new MgParamDict{1, UtDict()};
    return m_params ? &m_params->dict : nullptr;
  }
  if (m_params->refCount > 1) {
    MgParamDict* own = new MgParamDict{1, m_params->dict};
    if (!own) return nullptr;
    --m_params->refCount;
    m_params = own;
  }
  return &m_params->dict;
}

// The dictionary a typed read may use. Reading a key that is missing (or
// holds no value) stores it, so a shared dictionary is first copied: a read
// must never show up in another message. Null means "read as absent".
UtDict* MgMessage::ReadableParams(uint32_t keyId) {
  if (!m_params) return nullptr;
  if (m_params->refCount > 1 && m_params->dict.GetType(keyId) == UT_TYPE_NONE) return WritableParams();
  return &m_params->dict;
}

int MgMessage::SetParamS32(uint32_t keyId, long value) {
  UtDict* dict = WritableParams();
  if (!dict) return -4;
  (*dict)[keyId].SetS32(value);
  return 0;
}

int MgMessage::SetParamU32(uint32_t keyId, unsigned long value) {
  UtDict* dict = WritableParams();
  if (!dict) return -4;
  (*dict)[keyId].SetU32(value);
  return 0;
}

int MgMessage::SetParamF32(uint32_t keyId, float value) {
  UtDict* dict = WritableParams();
  if (!dict) return -4;
  (*dict)[keyId].SetF32(value);
  return 0;
}

int MgMessage::SetParamString(uint32_t keyId, const UtString& value) {
  UtDict* dict = WritableParams();
  if (!dict) return -4;
  (*dict)[keyId].SetUtString(value);
  return 0;
}

int MgMessage::SetParamVoidPtr(uint32_t keyId, void* value) {
  UtDict* dict = WritableParams();
  if (!dict) return -4;
  (*dict)[keyId].SetVoidPtr(value);
  return 0;
}

long MgMessage::GetParamS32(uint32_t keyId) {
  UtDict* dict = ReadableParams(keyId);
  return dict ? (*dict)[keyId].GetS32Value() : 0;
}

unsigned long MgMessage::GetParamU32(uint32_t keyId) {
  UtDict* dict = ReadableParams(keyId);
  return dict ? (*dict)[keyId].GetU32Value() : 0;
}

float MgMessage::GetParamF32(uint32_t keyId) {
  UtDict* dict = ReadableParams(keyId);
  return dict ? (*dict)[keyId].GetF32Value() : 0.0f;
}

void* MgMessage::GetParamVoidPtr(uint32_t keyId) {
  UtDict* dict = ReadableParams(keyId);
  return dict ? (*dict)[keyId].GetVoidPtrValue() : nullptr;
}

// One empty string for every message without parameters, made on first use
// and destroyed at exit.
static const UtString& EmptyString() {
  static const UtString empty;
  return empty;
}

const UtString& MgMessage::GetParamString(uint32_t keyId) {
  UtDict* dict = ReadableParams(keyId);
  return dict ? (*dict)[keyId].GetUtString() : EmptyString();
}
