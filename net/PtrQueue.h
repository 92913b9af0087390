// CPtrQueue: an owning list of heap objects in insertion order, as the
// session keeps its players, chat lines, sessions and waiting messages.
// Removing an element deletes it unless it is detached first.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

template <class T>
class CPtrQueue {
public:
    int GetCount() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T* AddTail(T* item) {
        m_items.emplace_back(item);
        return item;
    }
    T* AddHead(T* item) {
        m_items.emplace_front(item);
        return item;
    }
    // The element at `index`, or null outside 0..count-1.
    T* GetAt(int index) const { return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr; }
    T* GetHead() const { return GetAt(0); }
    T* GetTail() const { return GetAt(GetCount() - 1); }
    // Hands the first element to the caller (null when empty).
    T* DetachHead() {
        if (m_items.empty()) return nullptr;
        T* item = m_items.front().release();
        m_items.pop_front();
        return item;
    }
    // Hands the element at `index` to the caller (null outside 0..count-1).
    T* DetachAt(int index) {
        if (index < 0 || index >= GetCount()) return nullptr;
        T* item = m_items[size_t(index)].release();
        m_items.erase(m_items.begin() + index);
        return item;
    }
    void RemoveHead() { m_items.pop_front(); }
    void RemoveAt(int index) {
        if (index >= 0 && index < GetCount()) m_items.erase(m_items.begin() + index);
    }
    void RemoveAll() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::deque<std::unique_ptr<T>> m_items;
};
