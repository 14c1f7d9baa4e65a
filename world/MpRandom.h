// The one source of random numbers of the maths: the runtime library's
// generator unless a test puts its own in place.
#pragma once

typedef int (*MpRandomSource)();

void MpRandomSetSource(MpRandomSource source);  // null puts rand back
int MpRandom();
