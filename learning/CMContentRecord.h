// Content item records: the one shape in which stored groups, generators
// and the content manager write a request's items (one row of the format's
// container an item) and the step that fills the rows' references to
// stored content items. An id with the top bit set marks a generated text,
// which is never resolved.
#pragma once
#include <cstdint>

class UtData;
class UtDict;

constexpr uint32_t CM_GENERATED_ID = 0x80000000u;

// Each true when every reference met was resolved.
bool ResolveMCContent(UtData* result, UtDict* container, long row);
bool ResolveSeqContent(UtData* result, UtDict* container, long row);
bool ResolveBasicContent(UtData* result, UtDict* container, long row);
