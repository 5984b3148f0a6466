// The framework's containers: a growable array, a doubly linked list whose links are slot
// indices into one growable array (freed slots are chained and reused first), and a chained
// hash map of a fixed bucket count built from them. Indices are slots; -1 means none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

constexpr std::int32_t CLT_GROWTH_STEP = 256;

template <class T>
class CltArray {
 public:
  std::int32_t GetCount() const { return m_nCount; }
  std::int32_t GetCapacity() const { return m_nCapacity; }
  const T& operator[](std::int32_t i) const { return m_Items[static_cast<std::size_t>(i)]; }
  T& operator[](std::int32_t i) { return m_Items[static_cast<std::size_t>(i)]; }

  // In place below the capacity, else the storage grows by the step (or to the index).
  void SetAt(std::int32_t index, const T& value) {
    if (index < 0) return;
    if (index >= m_nCapacity) {
      m_nCapacity = std::max(index + 1, m_nCapacity + CLT_GROWTH_STEP);
      m_Items.resize(static_cast<std::size_t>(m_nCapacity));
    }
    m_Items[static_cast<std::size_t>(index)] = value;
    if (m_nCount < index + 1) m_nCount = index + 1;
  }
  void Append(const T& value) { SetAt(m_nCount, value); }

 private:
  std::vector<T> m_Items;
  std::int32_t m_nCapacity = 0, m_nCount = 0;
};

template <class T>
class CltIndexList {
 public:
  struct Entry {
    T element{};
    std::int32_t next = -1, previous = -1;
  };

  std::int32_t GetCapacity() const { return m_nCapacity; }
  std::int32_t GetUsed() const { return m_nUsed; }
  std::int32_t Head() const { return m_nHead; }
  std::int32_t Tail() const { return m_nTail; }
  // A walk follows the links from Begin until End (-1), so prepended entries are met in
  // list order, not slot order.
  std::int32_t Begin() const { return m_nHead; }
  std::int32_t End() const { return -1; }
  std::int32_t Next(std::int32_t slot) const { return m_Entries[static_cast<std::size_t>(slot)].next; }
  const Entry& At(std::int32_t slot) const { return m_Entries[static_cast<std::size_t>(slot)]; }
  T& operator[](std::int32_t slot) { return m_Entries[static_cast<std::size_t>(slot)].element; }
  const T& operator[](std::int32_t slot) const { return m_Entries[static_cast<std::size_t>(slot)].element; }
  bool IsEmpty() const { return m_nHead < 0; }
  // The head element, or a default one when the list is empty.
  T Front() const { return m_nHead >= 0 ? At(m_nHead).element : T{}; }

  // Links the element after `position` (-1: at the head); gives its slot.
  std::int32_t InsertAfter(std::int32_t position, T element) {
    std::int32_t slot;
    if (m_nFree >= 0) {
      slot = m_nFree;
      m_nFree = m_Entries[static_cast<std::size_t>(slot)].next;
    } else {
      slot = m_nUsed;
      if (slot >= m_nCapacity) {
        m_nCapacity = std::max(slot + 1, m_nCapacity + CLT_GROWTH_STEP);
        m_Entries.resize(static_cast<std::size_t>(m_nCapacity));
      }
      ++m_nUsed;
    }
    Entry& e = m_Entries[static_cast<std::size_t>(slot)];
    e.element = std::move(element);
    e.next = position >= 0 ? m_Entries[static_cast<std::size_t>(position)].next : m_nHead;
    if (position >= 0)
      m_Entries[static_cast<std::size_t>(position)].next = slot;
    else
      m_nHead = slot;
    e.previous = position;
    if (e.next >= 0)
      m_Entries[static_cast<std::size_t>(e.next)].previous = slot;
    else
      m_nTail = slot;
    return slot;
  }
  std::int32_t Append(T element) { return InsertAfter(m_nTail, std::move(element)); }
  std::int32_t Prepend(T element) { return InsertAfter(-1, std::move(element)); }

  void Remove(std::int32_t slot) {
    if (slot < 0 || slot >= m_nUsed) return;
    Entry& e = m_Entries[static_cast<std::size_t>(slot)];
    if (e.previous >= 0)
      m_Entries[static_cast<std::size_t>(e.previous)].next = e.next;
    else
      m_nHead = e.next;
    if (e.next >= 0)
      m_Entries[static_cast<std::size_t>(e.next)].previous = e.previous;
    else
      m_nTail = e.previous;
    e.element = T{};
    e.previous = -1;
    e.next = m_nFree;
    m_nFree = slot;
  }

  void Clear() { *this = CltIndexList(); }

 private:
  std::vector<Entry> m_Entries;
  std::int32_t m_nCapacity = 0, m_nUsed = 0;
  std::int32_t m_nHead = -1, m_nTail = -1, m_nFree = -1;
};

// Hash gives a 32-bit value whose remainder by the bucket count is the bucket; Equal compares
// keys. Entries are only appended or replaced, so a bucket's walk meets them in the order they
// were stored.
template <class K, class V, class Hash, class Equal>
class CltHashMap {
 public:
  static constexpr std::int32_t BUCKETS = 1024;
  using Pair = std::pair<K, V>;

  CltHashMap() : m_Buckets(BUCKETS) {
    m_Buckets[0] = std::make_unique<CltIndexList<Pair>>();
    m_nLowest = m_nHighest = 0;
  }

  const V* Find(const K& key) const {
    const CltIndexList<Pair>* list = m_Buckets.empty() ? nullptr : m_Buckets[Bucket(key)].get();
    if (!list) return nullptr;
    for (std::int32_t s = list->Begin(); s != list->End(); s = list->Next(s))
      if (Equal{}((*list)[s].first, key)) return &(*list)[s].second;
    return nullptr;
  }
  V* Find(const K& key) { return const_cast<V*>(static_cast<const CltHashMap*>(this)->Find(key)); }

  void Set(const K& key, V value) {
    if (m_Buckets.empty()) m_Buckets.resize(BUCKETS);
    const std::int32_t b = Bucket(key);
    auto& list = m_Buckets[static_cast<std::size_t>(b)];
    if (!list) {
      list = std::make_unique<CltIndexList<Pair>>();
      if (m_nLowest < 0 || b < m_nLowest) m_nLowest = b;
      if (b > m_nHighest) m_nHighest = b;
    }
    for (std::int32_t s = list->Begin(); s != list->End(); s = list->Next(s))
      if (Equal{}((*list)[s].first, key)) {
        (*list)[s].second = std::move(value);
        return;
      }
    list->Append(Pair(key, std::move(value)));
  }

  // Buckets from the lowest to the highest in use, each in its stored order.
  template <class F>
  void ForEach(F&& visit) const {
    if (m_nLowest < 0) return;
    for (std::int32_t b = m_nLowest; b <= m_nHighest; ++b) {
      const CltIndexList<Pair>* list = m_Buckets[static_cast<std::size_t>(b)].get();
      if (!list) continue;
      for (std::int32_t s = list->Begin(); s != list->End(); s = list->Next(s)) visit((*list)[s].first, (*list)[s].second);
    }
  }

  void Clear() {
    m_Buckets.clear();
    m_nLowest = m_nHighest = -1;
  }

  std::int32_t Bucket(const K& key) const { return static_cast<std::int32_t>(Hash{}(key) % BUCKETS); }

 private:
  std::vector<std::unique_ptr<CltIndexList<Pair>>> m_Buckets;
  std::int32_t m_nLowest = -1, m_nHighest = -1;
};
