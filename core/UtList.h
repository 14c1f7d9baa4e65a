// UtList: a linked list of values over the plain list functions. Each entry
// is a node of its own, allocated from the calling thread's heap: the list
// links followed by the value.
#pragma once
#include "R0List.h"

#include <cstdint>

template <typename T>
class UtList {
  struct Node : r0listnode {
    T value;
  };

public:
  class Iterator {
  public:
    explicit Iterator(r0listnode* node = nullptr) : m_node(node) {}
    virtual ~Iterator() {}

    T& operator*() const { return static_cast<Node*>(m_node)->value; }
    bool operator==(const Iterator& other) const { return m_node == other.m_node; }
    Iterator operator++(int) {
      Iterator at(*this);
      m_node = m_node->next;
      return at;
    }

  private:
    r0listnode* m_node;
  };

  UtList() : m_empty(1) { R0ListInit(&m_head); }
  virtual ~UtList() { Clear(); }
  UtList(const UtList&) = delete;
  UtList& operator=(const UtList&) = delete;

  // Appends a default-constructed value and returns it; null without memory.
  T* AddNew() {
    Node* node = new Node();
    if (!node) return nullptr;
    m_empty = 0;
    R0ListAddTail(&m_head, node);
    return &node->value;
  }

  void Clear() {
    r0listnode* node = m_head.first;
    while (node) {
      r0listnode* next = node->next;
      delete static_cast<Node*>(node);
      node = next;
    }
    R0ListInit(&m_head);
    m_empty = 1;
  }

  Iterator begin() const { return Iterator(m_head.first); }
  Iterator end() const { return Iterator(); }

private:
  r0list m_head;
  uint8_t m_empty;  // 1 when constructed or cleared, 0 once an entry was added
};
