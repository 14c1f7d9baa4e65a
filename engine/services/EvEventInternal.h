// What the event manager's two files share: the clock and statistics side
// and the queue side.
#pragma once

#include <cstdint>

// Updates made so far this frame. Counted inline: the walk counts every
// object it updates.
extern int32_t g_EvUpdatesThisFrame;
inline int32_t EvEventCountUpdate() { return ++g_EvUpdatesThisFrame; }  // one more update: the running count
void    EvEventResetObjectCounts();  // both counts of the frame statistics 0
void    EvEventForgetQueues();       // no queues, no quit, no dump file
