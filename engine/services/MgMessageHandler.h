// MgMessageHandler: the base of everything that receives messages at a
// destination. Subclasses override what they care about.
#pragma once
#include <cstdint>

class MgMessage;

// Result words of Handle, Observe and Notify.
enum : uint32_t {
  MG_RESULT_STOP = 1,      // no further handler sees the message
  MG_RESULT_DECLINED = 2,  // Handle only: the handler did not take it
};

enum : uint32_t { MG_HANDLER_OBSERVE_ONLY = 1 };

class MgMessageHandler {
public:
  MgMessageHandler();
  virtual ~MgMessageHandler();
  virtual uint32_t Handle(uint32_t destinationId, MgMessage* message);
  virtual uint32_t Observe(uint32_t destinationId, MgMessage* message);
  // Tells the sender's handlers what became of a message at receiverId;
  // the message's state says which event it is.
  virtual uint32_t Notify(uint32_t receiverId, MgMessage* message);

  int      SetFlags(uint32_t flags);  // ORs them in
  int      ClearFlags(uint32_t flags);
  uint32_t GetFlags() const { return m_flags; }
  // Messages of lower priority are only observed.
  int      SetPriorityThreshold(float threshold);
  float    GetPriorityThreshold() const { return m_threshold; }

private:
  uint32_t m_flags;
  float m_threshold;
};
