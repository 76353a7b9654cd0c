// The containers of the messaging library: a list of objects that owns none of them, a table of handlers by key,
// and an ordered map from keys to objects with a cursor that walks it in key order.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tvx {

/// Holds objects by address and owns none of them.
template <typename T>
class TtvxObjectList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T* Get(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    T* First() const { return items_.empty() ? nullptr : items_.front(); }

    int Add(T* object)
    {
        items_.push_back(object);
        return Count() - 1;
    }
    void Insert(int index, T* object) { items_.insert(items_.begin() + index, object); }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    /// The index that the object had, or -1.
    int Remove(T* object)
    {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == object) {
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Clear() { items_.clear(); }

private:
    std::vector<T*> items_;
};

/// Pairs of a key and a method, in the order added. A freed slot stays in its place, empty, and lookups pass over it.
template <typename Method>
class TtvxMethodIntList {
public:
    struct Item {
        std::int32_t key;
        Method method;
    };

    int Count() const { return static_cast<int>(items_.size()); }

    int Add(std::int32_t key, Method method)
    {
        items_.push_back(Item{key, std::move(method)});
        return Count() - 1;
    }

    bool IsEmptySlot(int index) const { return !items_.at(static_cast<std::size_t>(index)).has_value(); }
    /// Of an empty slot: 0 and an empty method.
    std::int32_t GetKey(int index) const
    {
        const auto& item = items_.at(static_cast<std::size_t>(index));
        return item ? item->key : 0;
    }
    Method GetMethod(int index) const
    {
        const auto& item = items_.at(static_cast<std::size_t>(index));
        return item ? item->method : Method{};
    }

    /// The first item with that key, skipping empty slots; null when there is none.
    const Method* Find(std::int32_t key) const
    {
        for (const auto& item : items_) {
            if (item && item->key == key)
                return &item->method;
        }
        return nullptr;
    }

    void FreeItem(int index) { items_.at(static_cast<std::size_t>(index)).reset(); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::optional<Item>> items_;
};

/// A map from unique signed keys to objects, kept in key order. The cursor remembers a key rather than a node, so
/// removing the item under it is safe: the walk goes on at the next greater key.
template <typename T>
class TRBTree {
public:
    TRBTree() = default;
    TRBTree(const TRBTree&) = delete;
    TRBTree& operator=(const TRBTree&) = delete;
    ~TRBTree() { Clear(); }

    int Count() const { return static_cast<int>(items_.size()); }

    /// When set, Clear deletes the objects too. Remove never does: it hands the object back.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

    /// A key that is present keeps its first object.
    void Insert(std::int32_t key, T* data) { items_.try_emplace(key, data); }

    /// Null when the key is absent.
    T* Find(std::int32_t key) const
    {
        const auto found = items_.find(key);
        return found == items_.end() ? nullptr : found->second;
    }

    /// The removed object, or null when the key was absent.
    T* Remove(std::int32_t key)
    {
        const auto found = items_.find(key);
        if (found == items_.end())
            return nullptr;
        T* data = found->second;
        items_.erase(found);
        return data;
    }

    void Clear()
    {
        if (ownsObjects_) {
            for (auto& [key, data] : items_)
                delete std::exchange(data, nullptr);
        }
        items_.clear();
    }

    /// Puts the cursor before the smallest key.
    void Reset() { cursor_ = Cursor{CursorState::BeforeFirst, 0}; }

    /// The object of the next key, or null past the last one, after which the cursor stands before the first again.
    /// Null also before any Reset.
    T* Next()
    {
        if (cursor_.state == CursorState::Unset)
            return nullptr;
        const auto next = cursor_.state == CursorState::BeforeFirst ? items_.begin() : items_.upper_bound(cursor_.key);
        if (next == items_.end()) {
            Reset();
            return nullptr;
        }
        cursor_ = Cursor{CursorState::AtKey, next->first};
        return next->second;
    }

    bool HasNext() const
    {
        switch (cursor_.state) {
        case CursorState::Unset: return false;
        case CursorState::BeforeFirst: return !items_.empty();
        case CursorState::AtKey: return items_.upper_bound(cursor_.key) != items_.end();
        }
        return false;
    }

    /// In key order, for the router's walks.
    std::vector<std::pair<std::int32_t, T*>> Items() const { return {items_.begin(), items_.end()}; }

private:
    enum class CursorState { Unset, BeforeFirst, AtKey };
    struct Cursor {
        CursorState state = CursorState::Unset;
        std::int32_t key = 0;
    };

    std::map<std::int32_t, T*> items_;
    Cursor cursor_;
    bool ownsObjects_ = false;
};

} // namespace tvx
