// ZorbitTALLY: the game's link to the learning library.
#include "ZorbitTALLY.h"

// Stands in until the learning-library link is built.
ZorbitTALLY::~ZorbitTALLY() {}

// Stands in until the learning-library link is built.
int ZorbitTALLY::Start() { return 0; }
