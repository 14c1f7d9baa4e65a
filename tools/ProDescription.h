// The readable model description that sqpro turns into a PRO file. One
// statement per line, '#' starts a comment:
//   model NAME
//   material KEY                  (a name key, decimal or 0x hex; in file order)
//   segment NAME                  (what follows applies to it)
//   flags N | pivot X Y Z | link CHILD SIBLING THIRD
//   vertex X Y Z [NX NY NZ]       (unit normal times 1024, default 0 0 1024)
//   face V0 V1 V2 [MATERIAL]
//   rotkey TIME X Y Z W | poskey TIME X Y Z | scalekey TIME X Y Z
//   buffers                       (layout-2 buffers made from the segment's faces)
#pragma once
#include "ProWriter.h"

#include <string>

// False with a message naming the line for a statement it cannot read.
bool PwParseDescription(const std::string& text, PwModel* model, std::string* error);

// Adds layout-2 buffers to a segment from its faces: one group per file
// material, one batch of position, normal, colour and one texture set
// (stride 36), each corner its own vertex, a triangle list.
void PwAddLayout2Buffers(PwSegment* segment);
