// The system mixer's save and restore.
#include "R0MixerStandIn.h"

// Stands in until the mixer exists: nothing is saved, so nothing is put back.
int R0MixerSaveRestore(int) { return 0; }
