// Test helper: Ogg Vorbis streams in memory, written by the writer the
// tools share (SqEncodeOgg).
#pragma once
#include "../../tools/SoundWriters.h"
