// Plain intrusive doubly linked lists: a head record and nodes embedded in
// the listed objects, so that listing never allocates. A node is in at most
// one list at a time, and the functions trust that a node given with a list
// belongs to it.
#pragma once
#include <cstddef>
#include <cstdint>

struct r0listnode {
  r0listnode* next;
  r0listnode* prev;
};

// first and last sit where a node keeps next and prev, so a head cast to a
// node can stand as the node before the first (or after the last) in the
// searches.
struct r0list {
  r0listnode* first;
  r0listnode* last;
  uint32_t count;
};
static_assert(sizeof(r0listnode) == 8 && sizeof(r0list) == 12);
static_assert(offsetof(r0list, first) == offsetof(r0listnode, next));
static_assert(offsetof(r0list, last) == offsetof(r0listnode, prev));

// Positive when the node matches the key.
typedef int (*R0ListTest)(r0listnode* node, const void* key);
// Negative when a sorts before b.
typedef int (*R0ListCompare)(r0listnode* a, r0listnode* b);

int R0ListInit(r0list* list);
int R0ListAddHead(r0list* list, r0listnode* node);
int R0ListAddTail(r0list* list, r0listnode* node);
int R0ListInsertAfter(r0list* list, r0listnode* position, r0listnode* node);
int R0ListInsertBefore(r0list* list, r0listnode* position, r0listnode* node);
int R0ListRemove(r0list* list, r0listnode* node);

// -1 and null when the index is not below the count.
int R0ListGetAt(r0list* list, uint32_t index, r0listnode** outNode);
int R0ListRemoveAt(r0list* list, uint32_t index, r0listnode** outNode);
r0listnode* R0ListGetMiddle(r0list* list);

// Search the nodes after (before) start; 0 with the first match, -1 when
// none matches.
int R0ListFindNext(r0listnode* start, const void* key, R0ListTest test, r0listnode** outNode);
int R0ListFindPrev(r0listnode* start, const void* key, R0ListTest test, r0listnode** outNode);

int R0ListInsertSorted(r0list* list, r0listnode* node, R0ListCompare compare);
int R0ListInsertSortedBackward(r0listnode* start, R0ListCompare compare, r0listnode* node, r0list* list);
int R0ListInsertSortedForward(r0listnode* start, R0ListCompare compare, r0listnode* node, r0list* list);
int R0ListSort(r0list* list, R0ListCompare compare);
