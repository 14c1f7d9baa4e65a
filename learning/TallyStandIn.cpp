// The facade's one call into a part of the learning library that does not
// exist yet.
#include "TallyFacade.h"

// Stands in until the progress summaries exist: no summary.
RKProgressSummary* TALLY::CreateProgressSummary(long, long, long, R0CalendarTime, R0CalendarTime) { return nullptr; }
