// The plain linked lists: linking, index lookups from the nearer end,
// searches, sorted insertion from the middle and an in-place insertion sort.
#include "R0List.h"

static int MakeOnlyNode(r0list* list, r0listnode* node) {
  node->next = nullptr;
  node->prev = nullptr;
  list->first = node;
  list->last = node;
  list->count = 1;
  return 0;
}

int R0ListInit(r0list* list) {
  list->first = nullptr;
  list->last = nullptr;
  list->count = 0;
  return 0;
}

int R0ListAddHead(r0list* list, r0listnode* node) {
  if (!list->first) return MakeOnlyNode(list, node);
  return R0ListInsertBefore(list, list->first, node);
}

int R0ListAddTail(r0list* list, r0listnode* node) {
  if (!list->last) return MakeOnlyNode(list, node);
  return R0ListInsertAfter(list, list->last, node);
}

int R0ListInsertAfter(r0list* list, r0listnode* position, r0listnode* node) {
  node->prev = position;
  node->next = position->next;
  if (position->next)
    position->next->prev = node;
  else
    list->last = node;
  position->next = node;
  ++list->count;
  return 0;
}

int R0ListInsertBefore(r0list* list, r0listnode* position, r0listnode* node) {
  node->next = position;
  node->prev = position->prev;
  if (position->prev)
    position->prev->next = node;
  else
    list->first = node;
  position->prev = node;
  ++list->count;
  return 0;
}

int R0ListRemove(r0list* list, r0listnode* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    list->first = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    list->last = node->prev;
  node->next = nullptr;
  node->prev = nullptr;
  --list->count;
  return 0;
}

int R0ListGetAt(r0list* list, uint32_t index, r0listnode** outNode) {
  *outNode = nullptr;
  if (index >= list->count) return -1;
  r0listnode* node;
  if (index < list->count / 2) {
    node = list->first;
    for (uint32_t i = 0; i < index; ++i) node = node->next;
  } else {
    node = list->last;
    for (uint32_t i = list->count - 1; i > index; --i) node = node->prev;
  }
  *outNode = node;
  return 0;
}

int R0ListRemoveAt(r0list* list, uint32_t index, r0listnode** outNode) {
  if (R0ListGetAt(list, index, outNode) != 0) return -1;
  return R0ListRemove(list, *outNode);
}

r0listnode* R0ListGetMiddle(r0list* list) {
  r0listnode* node;
  R0ListGetAt(list, list->count / 2, &node);
  return node;
}

int R0ListFindNext(r0listnode* start, const void* key, R0ListTest test, r0listnode** outNode) {
  for (r0listnode* node = start->next; node; node = node->next) {
    if (test(node, key) > 0) {
      *outNode = node;
      return 0;
    }
  }
  *outNode = nullptr;
  return -1;
}

int R0ListFindPrev(r0listnode* start, const void* key, R0ListTest test, r0listnode** outNode) {
  for (r0listnode* node = start->prev; node; node = node->prev) {
    if (test(node, key) > 0) {
      *outNode = node;
      return 0;
    }
  }
  *outNode = nullptr;
  return -1;
}

int R0ListInsertSortedBackward(r0listnode* start, R0ListCompare compare, r0listnode* node, r0list* list) {
  for (r0listnode* e = start; e; e = e->prev)
    if (compare(e, node) < 0) return R0ListInsertAfter(list, e, node);
  return R0ListInsertBefore(list, list->first, node);
}

int R0ListInsertSortedForward(r0listnode* start, R0ListCompare compare, r0listnode* node, r0list* list) {
  for (r0listnode* e = start; e; e = e->next)
    if (compare(node, e) < 0) return R0ListInsertBefore(list, e, node);
  return R0ListInsertAfter(list, list->last, node);
}

// Starting from the middle halves the walk on average; equal nodes end up
// behind the new one on the backward side and in front of it on the forward
// side.
int R0ListInsertSorted(r0list* list, r0listnode* node, R0ListCompare compare) {
  if (list->count == 0) return MakeOnlyNode(list, node);
  r0listnode* middle = R0ListGetMiddle(list);
  if (compare(node, middle) < 0) return R0ListInsertSortedBackward(middle, compare, node, list);
  return R0ListInsertSortedForward(middle, compare, node, list);
}

// Insertion sort in place: a node smaller than its predecessor is taken out
// and walked back from the cursor. It does not keep the order of equal nodes.
int R0ListSort(r0list* list, R0ListCompare compare) {
  r0listnode* cursor = list->first;
  while (cursor && cursor != list->last) {
    r0listnode* successor = cursor->next;
    if (compare(cursor, successor) <= 0) {
      cursor = successor;
      continue;
    }
    R0ListRemove(list, successor);
    R0ListInsertSortedBackward(cursor, compare, successor, list);
  }
  return 0;
}
