// What the sound manager calls of the system mixer.
#pragma once

// 1 saves the mixer's settings, 0 puts the saved ones back.
int R0MixerSaveRestore(int save);
