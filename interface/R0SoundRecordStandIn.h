// What the sound layer calls of the recorder.
#pragma once

int R0SoundRecordUpdate();
