// Multiple-choice items from content-item lists: the items of one list
// share a property, so the question is one item of a list (or an item
// linked to it), the correct answers are items of the same list and the
// distracters items of the other lists.
#pragma once
#include "CMActivity.h"

#include <cstdint>
#include <vector>

class UtData;

// Up to count qualifying items of the list in random order, leaving out
// the excluded item (-1 for none); attributeKey names the array of
// attribute ids an item must carry (tsCorAnsAttrID or tsDistracterAttrID).
std::vector<uint32_t> PickListItems(uint32_t listId, long count, UtData* fromList, uint32_t attributeKey,
                                    long excluded);
// Writes the question into base and the correct answers from row 0 of
// answers; true when at least MinCorrectAns were written.
bool MakeListAnswers(UtData* fromList, const CMMCParams& counts, uint32_t listId, bool help, UtData* base,
                     UtData* answers, long* answerRow, uint32_t* correctCount);
// Writes distracters from the other lists; true when enough were written.
bool MakeListDistracters(UtData* fromList, uint32_t correctCount, uint32_t listId, UtData* answers, long* answerRow,
                         const CMMCParams& counts);
