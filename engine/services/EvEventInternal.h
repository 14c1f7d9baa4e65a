// What the event manager's two files share: the clock and statistics side
// and the queue side.
#pragma once

#include <cstdint>

int32_t EvEventCountUpdate();        // one more object update: the running count
void    EvEventResetObjectCounts();  // both counts of the frame statistics 0
void    EvEventForgetQueues();       // no queues, no quit, no dump file
