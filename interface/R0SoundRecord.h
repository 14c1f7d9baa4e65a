// The recorder: input from the default recording device, through the sound
// kit, into a mono PCM WAV file written chunk by chunk and/or to a data
// callback, optionally heard at the same time (play-through) with its speed
// nudged so that playback keeps a little behind the input. One recording
// at a time, in a ring of two chunks.
#pragma once
#include "R0String.h"

#include <cstdint>

// Told once when a recording ends: whether it ended because the limit was
// reached.
typedef void (*R0SoundRecordEndCallback)(bool limitReached);
// Handed the input in chunks of the callback size; the last call of a
// recording may hold fewer samples, or none (data null) when the limit ended
// it on a chunk's edge.
typedef void (*R0SoundRecordDataCallback)(const void* data, uint32_t bytes, uint32_t samples, bool final);

// A new WAV file at (location, path), or no file for a null path. A limit
// below 0 records until stopped; bits other than 16 record 8-bit samples; a
// buffer of 0 seconds means 2. The callback chunk must divide the ring (two
// buffers) when there is a data callback. True when recording started.
bool R0SoundRecordToFileStart(uint32_t location, const R0String* path, float limitSeconds, uint32_t rate,
                              uint32_t bits, bool playThrough, R0SoundRecordEndCallback end,
                              R0SoundRecordDataCallback data, uint32_t callbackChunk, float bufferSeconds);
// To the data callback only, with buffers of 2 seconds and nothing heard.
bool R0SoundRecordStart(float limitSeconds, uint32_t rate, uint32_t bits, R0SoundRecordDataCallback data,
                        uint32_t callbackChunk);
// Writes and hands out what is left, finishes the file and ends the
// recording; nothing while none runs.
bool R0SoundRecordStop();
// Per frame, after the kit's update: new input goes out in whole chunks.
int  R0SoundRecordUpdate();
bool R0SoundHasRecordDevice();
bool R0SoundIsRecording();
