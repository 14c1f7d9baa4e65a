// The recorder's per-frame copy of new input.
#include "R0SoundRecordStandIn.h"

// Stands in until the recorder exists: nothing records, so nothing is copied.
int R0SoundRecordUpdate() { return 0; }

// Stands in until the recorder exists: nothing records, so nothing stops.
int R0SoundRecordStop() { return 0; }
