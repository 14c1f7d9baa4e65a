// Fixed arrays, dynamic arrays, the plain linked lists with their sorted
// insertion and sort, and UtList.
#include "R0List.h"
#include "SqHeapCheck.h"
#include "UtArray.h"
#include "UtDynamicArray.h"
#include "UtList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// ---- UtArray ---------------------------------------------------------------

struct FormEntry {
  const void* rows;
  uint32_t rowCount;
};

// Layouts the owners embed: table pointer, count, then the elements.
static_assert(sizeof(UtArray<void*, 32, 1>) == 4 + 4 + 32 * 4);
// 4 + 4 + 4 * 8 is 40 bytes, a FormEntry taking 8 itself. Both sums count a pointer as 4 bytes, so
// the file compiles only for a 32-bit target, and an initialiser given as a type must add nothing
// to the size.
static_assert(sizeof(UtArray<FormEntry, 4, 1, UtArrayDefaultInit<FormEntry>>) == 4 + 4 + 4 * 8);

// Builds an array over storage full of 0xAB, to see what construction wrote.
template <typename Array>
Array* BuildOverGarbage(void* storage) {
  // The pattern goes in before the placement new, so a byte still 0xAB afterwards is one the
  // constructor left alone. The storage stays the caller's, who must also run the destructor.
  memset(storage, 0xAB, sizeof(Array));
  return new (storage) Array();
}

TEST(UtArrayTest, InitialiseArgumentChoosesZeroFill) {
  alignas(8) unsigned char zeroed[sizeof(UtArray<FormEntry, 4, 1>)];
  auto* a = BuildOverGarbage<UtArray<FormEntry, 4, 1>>(zeroed);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a->GetData()[i].rows, nullptr);
    EXPECT_EQ(a->GetData()[i].rowCount, 0u);
  }
  EXPECT_EQ(a->GetCount(), 0u);
  a->~UtArray();

  alignas(8) unsigned char kept[sizeof(UtArray<uint32_t, 8, 0>)];
  auto* b = BuildOverGarbage<UtArray<uint32_t, 8, 0>>(kept);
  // Four untouched 0xAB bytes read as 0xABABABAB: with 0 as the third argument the elements keep
  // whatever the memory held, while the count is still set to 0.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(b->GetData()[i], 0xABABABABu);
  EXPECT_EQ(b->GetCount(), 0u);
  b->~UtArray();
}

// 33 addresses for 32 places: the last is refused with -6 and must leave the count and element 31
// as they were. After Clear the same address goes in at index 0.
TEST(UtArrayTest, AddRefusesPastCapacity) {
  UtArray<void*, 32, 0> a;
  int slots[33];
  for (int i = 0; i < 32; ++i) ASSERT_EQ(a.Add(&slots[i]), 0);
  EXPECT_EQ(a.Add(&slots[32]), -6);
  EXPECT_EQ(a.GetCount(), 32u);
  EXPECT_EQ(a.GetData()[31], &slots[31]);
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0u);
  EXPECT_EQ(a.Add(&slots[32]), 0);
  EXPECT_EQ(a.GetData()[0], &slots[32]);
}

TEST(UtArrayTest, RemoveAtMovesTheRestDown) {
  // Index 3 equals the count and is the first one refused. 0xFFFFFFFF would slip through a bound
  // check that adds 1 to the index first, since the sum wraps to 0. A refused call must leave the
  // text whole.
  struct Case {
    uint32_t index;
    int result;
    std::string left;
  } cases[] = {
      {0, 0, "yz"}, {1, 0, "xz"}, {2, 0, "xy"}, {3, -6, "xyz"}, {0xFFFFFFFFu, -6, "xyz"},
  };
  for (const Case& c : cases) {
    UtArray<char, 8, 1> a;
    for (char ch : std::string("xyz")) a.Add(ch);
    EXPECT_EQ(a.RemoveAt(c.index), c.result) << "index " << c.index;
    EXPECT_EQ(std::string(a.GetData(), a.GetCount()), c.left) << "index " << c.index;
  }
}

// ---- UtDynamicArray --------------------------------------------------------

// Counts live elements and, with a log, records constructions (+) and
// destructions (-) by id.
struct Tracked {
  static std::vector<std::string>* log;
  static int live;
  int id;
  // The id is the number of elements alive beforehand, so ids are reused: with only element 0
  // left, the next one built is 1 again. It equals the index as long as elements come and go at
  // the end.
  Tracked() : id(live++) {
    if (log) log->push_back("+" + std::to_string(id));
  }
  ~Tracked() {
    if (log) log->push_back("-" + std::to_string(id));
    --live;
  }
};
std::vector<std::string>* Tracked::log = nullptr;
int Tracked::live = 0;

class UtDynamicArrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    Tracked::log = &m_log;
    Tracked::live = 0;
  }
  std::vector<std::string> m_log;
};

static_assert(sizeof(UtDynamicArray<int>) == 16);  // table, capacity, count, storage

TEST_F(UtDynamicArrayTest, AtClampsToTheLastSlotAndRaisesTheCount) {
  UtDynamicArray<uint32_t> a(10);
  EXPECT_EQ(a.GetCapacity(), 10u);
  EXPECT_EQ(a.GetCount(), 0u);
  // 500 is far beyond the capacity of 10, so the result is slot 9 and the count rises to 10. The
  // pointer alone does not tell the caller that the index was too large.
  uint32_t* last = a.At(500);
  EXPECT_EQ(a.GetCount(), 10u);
  EXPECT_EQ(last, a.At(9));
  *a.At(3) = 33;
  EXPECT_EQ(*a.At(3), 33u);
  EXPECT_EQ(a.GetCount(), 10u);  // an index below the count leaves it
}

TEST_F(UtDynamicArrayTest, ResizeConstructsAndDestroysInOrder) {
  UtDynamicArray<Tracked> a(4);
  EXPECT_EQ(a.Resize(3), 0);
  EXPECT_EQ(a.Resize(5), -6);
  EXPECT_EQ(a.GetCount(), 3u);
  EXPECT_EQ(a.Resize(1), 0);
  a.At(1);  // constructs element 1 again
  EXPECT_EQ(a.GetCount(), 2u);
  a.Clear();
  // Resize(3) builds 0, 1, 2; the refused Resize(5) adds nothing; Resize(1) destroys from the end,
  // 2 then 1; At(1) builds 1 again; Clear goes from the front, 0 then 1.
  EXPECT_EQ(m_log, (std::vector<std::string>{"+0", "+1", "+2", "-2", "-1", "+1", "-0", "-1"}));
  EXPECT_EQ(a.GetCount(), 0u);
  EXPECT_EQ(Tracked::live, 0);
}

TEST_F(UtDynamicArrayTest, DestructorDestroysElementsAndFreesStorage) {
  Tracked::log = nullptr;  // the log would allocate in the checked heap
  uint32_t left = SqBlocksLeftBy([] {
    UtDynamicArray<Tracked> a(6);
    a.At(2);
    EXPECT_EQ(R0MemoryFindHeap(a.At(0)), R0_HEAP_LEVEL2);  // the calling thread's heap
  });
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(Tracked::live, 0);
}

TEST_F(UtDynamicArrayTest, StorageThatCannotBeHadLeavesNoCapacity) {
  UtDynamicArray<char> tooBig(0xFFFFFFE0u);
  // 4 * 0x40000001 is 0x100000004, which cut to 32 bits is 4: without a check the array would get
  // a 4-byte block and claim room for a billion elements.
  UtDynamicArray<uint32_t> overflowing(0x40000001u);  // 4 bytes each wraps 32 bits
  UtDynamicArray<uint32_t> none(0);
  for (UtDynamicArray<uint32_t>* a : {&overflowing, &none}) {
    EXPECT_EQ(a->GetCapacity(), 0u);
    EXPECT_EQ(a->At(0), nullptr);
    EXPECT_EQ(a->Resize(1), -6);
    EXPECT_EQ(a->GetCount(), 0u);
  }
  EXPECT_EQ(tooBig.GetCapacity(), 0u);
  EXPECT_EQ(tooBig.At(7), nullptr);
}

// ---- plain lists -----------------------------------------------------------

struct Item {
  r0listnode link;  // first, so a node pointer is the item's
  int key;
  char tag;
};

Item* AsItem(r0listnode* node) { return reinterpret_cast<Item*>(node); }

int CompareKeys(r0listnode* a, r0listnode* b) { return AsItem(a)->key - AsItem(b)->key; }
int KeyEquals(r0listnode* node, const void* key) { return AsItem(node)->key == *static_cast<const int*>(key); }

// Keys and tags in order, after checking that the links both ways, the ends
// and the count agree.
std::string Contents(const r0list& list) {
  std::string forward;
  // prev trails n by one node. After the loop it is the last node reached, or null for an empty
  // list, which is what list.last must hold.
  r0listnode* prev = nullptr;
  uint32_t count = 0;
  for (r0listnode* n = list.first; n; n = n->next, ++count) {
    EXPECT_EQ(n->prev, prev) << "broken back link at " << count;
    forward += std::to_string(AsItem(n)->key);
    if (AsItem(n)->tag) forward += AsItem(n)->tag;
    forward += ' ';
    prev = n;
  }
  EXPECT_EQ(list.last, prev);
  EXPECT_EQ(list.count, count);
  if (!forward.empty()) forward.pop_back();
  return forward;
}

class R0ListTest : public ::testing::Test {
protected:
  // Items from a text such as "2a 3 2b": a key with an optional tag letter.
  void Build(const char* spec) {
    R0ListInit(&list);
    m_items.clear();
    m_items.reserve(32);
    for (const char* p = spec; *p;) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      // Links that are neither null nor valid: adding the item has to overwrite both, or the walk
      // in Contents would follow them.
      Item item{{reinterpret_cast<r0listnode*>(0x1), reinterpret_cast<r0listnode*>(0x2)}, 0, 0};
      while (*p >= '0' && *p <= '9') item.key = item.key * 10 + (*p++ - '0');
      if (*p >= 'a' && *p <= 'z') item.tag = *p++;
      m_items.push_back(item);
    }
    // Linked only after the vector is filled, since growth would move the items and leave links to
    // their old addresses.
    for (Item& item : m_items) R0ListAddTail(&list, &item.link);
  }
  // Counts by position in the spec, not in the list, so Node(3) stays the same item after a
  // removal or a sort.
  r0listnode* Node(size_t i) { return &m_items[i].link; }
  // The list record itself serves as a starting point outside the list: the forward search then
  // begins at the first node, the backward one at the last.
  r0listnode* Head() { return reinterpret_cast<r0listnode*>(&list); }

  r0list list;
  std::vector<Item> m_items;
};

TEST_F(R0ListTest, LinkingKeepsBothDirectionsAndTheEnds) {
  Build("");
  Item a{{}, 1, 0}, b{{}, 2, 0}, c{{}, 3, 0}, d{{}, 4, 0}, e{{}, 5, 0};
  a.link = {reinterpret_cast<r0listnode*>(0x10), reinterpret_cast<r0listnode*>(0x20)};  // stale links
  R0ListAddTail(&list, &a.link);
  EXPECT_EQ(a.link.next, nullptr);
  EXPECT_EQ(a.link.prev, nullptr);
  R0ListRemove(&list, &a.link);
  b.link = {reinterpret_cast<r0listnode*>(0x10), reinterpret_cast<r0listnode*>(0x20)};
  R0ListAddHead(&list, &b.link);  // into an empty list again
  EXPECT_EQ(b.link.next, nullptr);
  EXPECT_EQ(b.link.prev, nullptr);
  R0ListAddTail(&list, &a.link);
  EXPECT_EQ(Contents(list), "2 1");
  R0ListInsertAfter(&list, &a.link, &c.link);   // after the last: c becomes last
  R0ListInsertBefore(&list, &b.link, &d.link);  // before the first: d becomes first
  R0ListInsertAfter(&list, &d.link, &e.link);   // inside
  EXPECT_EQ(Contents(list), "4 5 2 1 3");

  struct Removal {
    Item* item;
    const char* left;
  } removals[] = {{&e, "4 2 1 3"}, {&d, "2 1 3"}, {&c, "2 1"}, {&b, "1"}, {&a, ""}};
  for (const Removal& r : removals) {
    R0ListRemove(&list, &r.item->link);
    EXPECT_EQ(Contents(list), r.left);
    EXPECT_EQ(r.item->link.next, nullptr);
    EXPECT_EQ(r.item->link.prev, nullptr);
  }
  EXPECT_EQ(list.first, nullptr);
}

TEST_F(R0ListTest, GetAtAndRemoveAtByIndex) {
  Build("10 11 12 13 14");
  for (uint32_t i = 0; i < 5; ++i) {
    r0listnode* node = nullptr;
    EXPECT_EQ(R0ListGetAt(&list, i, &node), 0);
    EXPECT_EQ(node, Node(i)) << "index " << i;
  }
  for (uint32_t bad : {5u, 6u, 0xFFFFFFFFu}) {
    // Preset to a real node, so that the null seen afterwards must have been written by the
    // failing call.
    r0listnode* node = Node(0);
    EXPECT_EQ(R0ListGetAt(&list, bad, &node), -1);
    EXPECT_EQ(node, nullptr);
    node = Node(0);
    EXPECT_EQ(R0ListRemoveAt(&list, bad, &node), -1);
    EXPECT_EQ(node, nullptr);
  }
  r0listnode* removed = nullptr;
  EXPECT_EQ(R0ListRemoveAt(&list, 3, &removed), 0);
  EXPECT_EQ(removed, Node(3));
  EXPECT_EQ(Contents(list), "10 11 12 14");
  EXPECT_EQ(R0ListGetMiddle(&list), Node(2));  // index count / 2
  Build("");
  EXPECT_EQ(R0ListGetMiddle(&list), nullptr);
}

TEST_F(R0ListTest, GetAtWalksFromTheNearerEnd) {
  Build("0 1 2 3 4 5");
  // Every forward link but the head's now leads to a decoy, so only a walk
  // from the tail can reach the upper half.
  Item decoy{{}, -1, 0};
  // The decoy leads to itself, so a forward walk of any length ends on it and fails the comparison
  // instead of running into null.
  decoy.link.next = &decoy.link;
  for (size_t i = 0; i < 6; ++i) Node(i)->next = &decoy.link;
  r0listnode* node = nullptr;
  EXPECT_EQ(R0ListGetAt(&list, 5, &node), 0);
  EXPECT_EQ(node, Node(5));
  // Index 3 of 6 is two steps back from the tail over the intact prev links; from the front the
  // first step would already hit the decoy.
  EXPECT_EQ(R0ListGetAt(&list, 3, &node), 0);
  EXPECT_EQ(node, Node(3));
  EXPECT_EQ(R0ListGetAt(&list, 0, &node), 0);
  EXPECT_EQ(node, Node(0));
}

TEST_F(R0ListTest, FindNextAndPrevFromANodeOrTheHead) {
  Build("1a 2 3 1b 4");
  const int one = 1, seven = 7;
  r0listnode* found = nullptr;
  EXPECT_EQ(R0ListFindNext(Head(), &one, KeyEquals, &found), 0);
  EXPECT_EQ(found, Node(0));
  EXPECT_EQ(R0ListFindNext(Node(0), &one, KeyEquals, &found), 0);  // starts after the node
  EXPECT_EQ(found, Node(3));
  EXPECT_EQ(R0ListFindNext(Node(3), &one, KeyEquals, &found), -1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(R0ListFindPrev(Head(), &one, KeyEquals, &found), 0);  // the head: from the last
  EXPECT_EQ(found, Node(3));
  EXPECT_EQ(R0ListFindPrev(Node(3), &one, KeyEquals, &found), 0);
  EXPECT_EQ(found, Node(0));
  EXPECT_EQ(R0ListFindPrev(Head(), &seven, KeyEquals, &found), -1);
  EXPECT_EQ(found, nullptr);
}

TEST_F(R0ListTest, InsertSortedPlacesTiesBySide) {
  // The expected places follow from a start at the middle node, index count / 2. A key not below
  // the middle's goes forward past its equals; a smaller one goes backward and ends up in front of
  // them. For 4 into 1 3 5 7 9 the middle is 5, so the walk goes back to 3 and the new node lands
  // behind it.
  struct Case {
    const char* before;
    int key;
    const char* after;
  } cases[] = {
      {"", 5, "5n"},
      {"1 2 3", 2, "1 2 2n 3"},          // middle is the old 2: forward, behind it
      {"1 2 3", 0, "0n 1 2 3"},
      {"1 2 3", 9, "1 2 3 9n"},
      {"1a 1b 5 6", 1, "1n 1a 1b 5 6"},  // backward side: in front of its equals
      {"1 1 1 1", 1, "1 1 1 1 1n"},      // forward side: behind its equals
      {"1 3 5 7 9", 4, "1 3 4n 5 7 9"},
      {"1 3 5 7 9", 8, "1 3 5 7 8n 9"},
  };
  for (const Case& c : cases) {
    Build(c.before);
    // The tag n tells the newcomer from old nodes with the same key, and its stale links must be
    // replaced.
    Item added{{reinterpret_cast<r0listnode*>(0x10), reinterpret_cast<r0listnode*>(0x20)}, c.key, 'n'};
    EXPECT_EQ(R0ListInsertSorted(&list, &added.link, CompareKeys), 0);
    EXPECT_EQ(Contents(list), c.after) << "into " << c.before;
  }
}

TEST_F(R0ListTest, SortOrdersInPlace) {
  // The tags fix which of two equal nodes comes first, so a changed sorting method can fail here
  // even with the keys in order.
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", ""},
      {"7", "7"},
      {"3 1 2", "1 2 3"},
      {"2a 3 2b", "2b 2a 3"},  // equal nodes need not keep their order
      {"1a 1b 0", "0 1a 1b"},  // but equal neighbours are not swapped
      {"1 2 3 4", "1 2 3 4"},
      {"5 4 3 2 1", "1 2 3 4 5"},
      {"4 1 4 2 9 0 2 7 1", "0 1 1 2 2 4 4 7 9"},
  };
  for (const Case& c : cases) {
    Build(c.before);
    EXPECT_EQ(R0ListSort(&list, CompareKeys), 0);
    EXPECT_EQ(Contents(list), c.after) << "sorting " << c.before;
  }
}

// ---- UtList ----------------------------------------------------------------

static_assert(sizeof(UtList<uint32_t>) == 20);  // table, head, empty flag (padded)

std::string Walk(const UtList<std::string>& list) {
  std::string s;
  for (auto it = list.begin(); it != list.end(); it++) s += *it;
  return s;
}

TEST(UtListTest, AddNewAppendsDefaultValuesInTheCallersHeap) {
  uint32_t left = SqBlocksLeftBy([] {
    UtList<uint32_t*> list;
    EXPECT_TRUE(list.begin() == list.end());
    uint32_t** first = list.AddNew();
    // A failed ASSERT returns from the lambda only; the count of blocks left is still checked
    // after it.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, nullptr);
    EXPECT_EQ(R0MemoryFindHeap(first), R0_HEAP_LEVEL2);
    static uint32_t word = 7;
    *first = &word;
    ASSERT_NE(list.AddNew(), nullptr);
    auto it = list.begin();
    auto was = it++;
    EXPECT_EQ(*was, &word);  // post-increment hands back the old position
    EXPECT_EQ(*it, nullptr);
    it++;
    EXPECT_TRUE(it == list.end());
  });
  EXPECT_EQ(left, 0u);  // the destructor frees every node
}

TEST(UtListTest, ClearDestroysValuesAndTheListIsReusable) {
  uint32_t left = SqBlocksLeftBy([] {
    UtList<std::string> list;
    // The text is longer than a string's built-in buffer, so each value owns a block of its own.
    // Freeing the nodes without running the values' destructors would leave those blocks behind
    // and show in left.
    for (const char* s : {"one", "two", "three"}) *list.AddNew() = std::string(s) + " long enough to own a block";
    EXPECT_EQ(Walk(list).substr(0, 3), "one");
    list.Clear();
    EXPECT_TRUE(list.begin() == list.end());
    *list.AddNew() = "x";
    *list.AddNew() = "y";
    EXPECT_EQ(Walk(list), "xy");
    list.Clear();
  });
  EXPECT_EQ(left, 0u);
}

struct Huge {
  char bytes[0x7FFFF000];
  // User-provided and empty, so even a value-initialised Huge would not have its nearly 2 GiB
  // zeroed.
  Huge() {}
};

TEST(UtListTest, AddNewWithoutMemoryGivesNull) {
  UtList<Huge> list;
  EXPECT_EQ(list.AddNew(), nullptr);
  EXPECT_TRUE(list.begin() == list.end());
}

}  // namespace
