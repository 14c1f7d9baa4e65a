// Character archives (".CHR" and ".CHM") read through the memory files.
#pragma once

void R0CHR_RegisterArchiveHandler();
