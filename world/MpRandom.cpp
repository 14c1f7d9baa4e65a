// The maths' random source.
#include "MpRandom.h"

#include <cstdlib>

// Draws go through a replaceable function pointer that starts at rand, so it is never null.
static int MpRandomStandard() { return std::rand(); }

static MpRandomSource mpRandomSource = MpRandomStandard;

void MpRandomSetSource(MpRandomSource source) { mpRandomSource = source ? source : MpRandomStandard; }

int MpRandom() { return mpRandomSource(); }
