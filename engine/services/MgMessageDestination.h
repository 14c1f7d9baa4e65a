// MgMessageDestination: an addressable receiver with up to 32 handlers and
// a queue of message copies waiting for their time.
#pragma once
#include "R0List.h"
#include "UtArray.h"

#include <cstdint>

class MgMessage;
class MgMessageHandler;

// Result bits of Dispatch.
enum : uint32_t { MG_DISPATCH_HANDLED = 1, MG_DISPATCH_CONSUMED = 2 };

class MgMessageDestination {
public:
  explicit MgMessageDestination(uint32_t id);
  explicit MgMessageDestination(const char* name);  // id = key id of the name
  // Deletes every queued copy; the handlers belong to the caller.
  virtual ~MgMessageDestination();

  uint32_t GetId() const { return m_id; }

  int AddHandler(MgMessageHandler* handler);     // 0, or -6 when 32 are registered
  int FindHandler(MgMessageHandler* handler);    // index, or -1
  int RemoveHandler(MgMessageHandler* handler);  // 0, or -3 when absent

  // Queues a copy in priority and due-time order; false when out of memory.
  bool Enqueue(const MgMessage& message);
  uint32_t GetQueueCount() const { return m_queue.count; }
  // Offers the message to the handlers, newest first: MG_DISPATCH_* bits.
  uint32_t Dispatch(MgMessage* message);
  // Delivers the copies that are due and drops the finished or expired.
  void ProcessQueue();
  // Lets the handlers here know what became of a message this destination
  // sent: 2 when one of them stopped the notification, else 0.
  int NotifyHandlers(uint32_t receiverId, MgMessage* message);

private:
  MgMessageDestination(const MgMessageDestination&) = delete;
  MgMessageDestination& operator=(const MgMessageDestination&) = delete;

  uint32_t m_id;
  UtArray<MgMessageHandler*, 32, 0> m_handlers;
  r0list m_queue;
  r0listnode* m_cursor;  // the copy ProcessQueue works on next
};
