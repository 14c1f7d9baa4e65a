// What the sound layer and the sound manager call of the recorder.
#pragma once

int R0SoundRecordUpdate();
int R0SoundRecordStop();
