#pragma once
// A map that remembers the order its keys arrived in (or the place Insert gave them), answering
// by key and by position. Enumeration in key-list order fails at its next step once the key list
// changes, so a caller never walks a list that shifted under it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// A key indexer read of a key that is not present.
class KeyNotFoundException : public std::out_of_range {
public:
    KeyNotFoundException() : std::out_of_range("The given key was not present in the dictionary.") {}
};

template <class K, class V>
class IndexedDictionary {
public:
    IndexedDictionary() = default;

    int Count() const { return static_cast<int>(_keys.size()); }

    // ---- by key ----
    const V& operator[](const K& key) const { return Find(key); }
    V& operator[](const K& key) { return Find(key); }
    // A new key goes to the end; a known key keeps its place.
    void Set(const K& key, V value) {
        auto it = _dictionary.find(key);
        if (it != _dictionary.end()) {
            it->second = std::move(value);
            return;
        }
        _keys.push_back(key);
        ++_version;
        try {
            _dictionary.emplace(key, std::move(value));
        } catch (...) {
            _keys.pop_back();
            throw;
        }
    }

    // ---- by position ----
    const V& GetAt(int index) const { return Find(_keys[CheckIndex(index)]); }
    V& GetAt(int index) { return Find(_keys[CheckIndex(index)]); }
    void SetAt(int index, V value) { GetAt(index) = std::move(value); }
    const K& GetKeyAtIndex(int index) const { return _keys[CheckIndex(index)]; }

    bool Add(const K& key, V value) {
        if (ContainsKey(key)) return false;
        Set(key, std::move(value));
        return true;
    }

    // index 0..Count(); Count() appends. A position outside that fails before anything changes.
    bool Insert(const K& key, V value, int index) {
        if (ContainsKey(key)) return false;
        if (index < 0 || index > Count())
            throw std::out_of_range("Insert index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count()));
        _keys.insert(_keys.begin() + index, key);
        ++_version;
        try {
            _dictionary.emplace(key, std::move(value));
        } catch (...) {
            _keys.erase(_keys.begin() + index);
            throw;
        }
        return true;
    }

    bool Remove(const K& key) {
        if (_dictionary.erase(key) == 0) return false;
        for (auto it = _keys.begin(); it != _keys.end(); ++it) {
            if (*it == key) {
                _keys.erase(it);
                break;
            }
        }
        ++_version;
        return true;
    }

    void Clear() {
        _dictionary.clear();
        _keys.clear();
        ++_version;
    }

    bool ContainsKey(const K& key) const { return _dictionary.find(key) != _dictionary.end(); }

    // ---- enumeration in key-list order ----
    struct Sentinel {};

    template <bool Const>
    class KeyOrderIterator {
    public:
        using Owner = std::conditional_t<Const, const IndexedDictionary, IndexedDictionary>;
        using Value = std::conditional_t<Const, const V, V>;
        using value_type = std::pair<const K&, Value&>;

        explicit KeyOrderIterator(Owner* owner) : owner_(owner), version_(owner->_version) {}

        value_type operator*() const {
            Check();
            const K& key = owner_->_keys[index_];
            return value_type(key, owner_->Find(key));
        }
        KeyOrderIterator& operator++() {
            Check();
            ++index_;
            return *this;
        }
        bool operator!=(Sentinel) const { return index_ < owner_->_keys.size() || version_ != owner_->_version; }
        bool operator==(Sentinel s) const { return !(*this != s); }

    private:
        void Check() const {
            if (version_ != owner_->_version)
                throw std::logic_error("IndexedDictionary keys changed during enumeration");
        }
        Owner* owner_;
        std::size_t index_ = 0;
        std::uint64_t version_;
    };

    using iterator = KeyOrderIterator<false>;
    using const_iterator = KeyOrderIterator<true>;
    iterator begin() { return iterator(this); }
    const_iterator begin() const { return const_iterator(this); }
    Sentinel end() const { return {}; }

    // The same enumeration as the object itself.
    IndexedDictionary& GetEnumerator() { return *this; }
    const IndexedDictionary& GetEnumerator() const { return *this; }

    // The values in key-list order; a view that reads the live dictionary on each walk.
    template <bool Const>
    class ValuesView {
    public:
        using Owner = std::conditional_t<Const, const IndexedDictionary, IndexedDictionary>;
        class Iterator {
        public:
            explicit Iterator(KeyOrderIterator<Const> inner) : inner_(inner) {}
            auto& operator*() const { return (*inner_).second; }
            Iterator& operator++() {
                ++inner_;
                return *this;
            }
            bool operator!=(Sentinel s) const { return inner_ != s; }
            bool operator==(Sentinel s) const { return inner_ == s; }

        private:
            KeyOrderIterator<Const> inner_;
        };
        explicit ValuesView(Owner* owner) : owner_(owner) {}
        Iterator begin() const { return Iterator(KeyOrderIterator<Const>(owner_)); }
        Sentinel end() const { return {}; }

    private:
        Owner* owner_;
    };
    ValuesView<false> Values() { return ValuesView<false>(this); }
    ValuesView<true> Values() const { return ValuesView<true>(this); }

    // ---- enumeration in ascending key order ----
    // Each walk copies the keys when it starts and looks every value up as it reaches it, so a
    // key removed meanwhile fails with KeyNotFoundException when the walk gets there.
    template <bool Const>
    class OrderedView {
    public:
        using Owner = std::conditional_t<Const, const IndexedDictionary, IndexedDictionary>;
        using Value = std::conditional_t<Const, const V, V>;
        using value_type = std::pair<const K&, Value&>;
        class Iterator {
        public:
            Iterator(Owner* owner, std::set<K> keys)
                : owner_(owner), keys_(std::make_shared<std::set<K>>(std::move(keys))), it_(keys_->begin()) {}
            value_type operator*() const { return value_type(*it_, owner_->Find(*it_)); }
            Iterator& operator++() {
                ++it_;
                return *this;
            }
            bool operator!=(Sentinel) const { return it_ != keys_->end(); }
            bool operator==(Sentinel s) const { return !(*this != s); }

        private:
            Owner* owner_;
            std::shared_ptr<std::set<K>> keys_;
            typename std::set<K>::const_iterator it_;
        };
        explicit OrderedView(Owner* owner) : owner_(owner) {}
        Iterator begin() const { return Iterator(owner_, std::set<K>(owner_->_keys.begin(), owner_->_keys.end())); }
        Sentinel end() const { return {}; }

    private:
        Owner* owner_;
    };
    OrderedView<false> OrderedByKey() { return OrderedView<false>(this); }
    OrderedView<true> OrderedByKey() const { return OrderedView<true>(this); }

private:
    std::size_t CheckIndex(int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("Index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count() - 1));
        return static_cast<std::size_t>(index);
    }
    const V& Find(const K& key) const {
        auto it = _dictionary.find(key);
        if (it == _dictionary.end()) throw KeyNotFoundException();
        return it->second;
    }
    V& Find(const K& key) {
        auto it = _dictionary.find(key);
        if (it == _dictionary.end()) throw KeyNotFoundException();
        return it->second;
    }

    std::unordered_map<K, V> _dictionary;
    std::vector<K> _keys;
    std::uint64_t _version = 0;  // bumped on every key-list change
};
