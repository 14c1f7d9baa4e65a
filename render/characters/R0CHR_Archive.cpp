// Character archives (".CHR" and ".CHM") read through the memory files.
#include "R0CHR_Archive.h"

// Stands in until the character system exists: there is no reader to register.
void R0CHR_RegisterArchiveHandler() {}
