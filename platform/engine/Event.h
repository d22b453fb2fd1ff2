#pragma once
// Multicast callback field: handlers run in the order added; removing (or adding) during a raise
// is safe: a removed handler is not called again, an added one waits for the next raise.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Event() = default;
    // Copies carry the handlers (a template object's wiring comes along with its clone).
    Event(const Event& o) { copyFrom(o); }
    Event& operator=(const Event& o) {
        if (this != &o) copyFrom(o);
        return *this;
    }

    // owner: optional tag so a component can remove all its handlers at once.
    Id Add(Handler h, const void* owner = nullptr) {
        if (!h) return 0;
        Id id = ++next_;
        slots_.push_back(std::make_shared<Slot>(Slot{id, owner, std::move(h), true}));
        return id;
    }
    Event& operator+=(Handler h) { Add(std::move(h)); return *this; }

    void Remove(Id id) { erase([id](const Slot& s) { return s.id == id; }); }
    void RemoveOwner(const void* owner) {
        if (owner) erase([owner](const Slot& s) { return s.owner == owner; });
    }
    void Clear() { erase([](const Slot&) { return true; }); }

    bool Empty() const { return slots_.empty(); }
    explicit operator bool() const { return !slots_.empty(); }
    std::size_t Count() const { return slots_.size(); }

    void Raise(Args... args) const {
        if (slots_.empty()) return;
        if (slots_.size() == 1) {
            // The common case, without copying the list.
            const std::shared_ptr<Slot> only = slots_.front();
            if (only->live) only->fn(args...);
            return;
        }
        auto snapshot = slots_;
        for (auto& s : snapshot)
            if (s->live) s->fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Slot {
        Id id;
        const void* owner;
        Handler fn;
        bool live;
    };
    void copyFrom(const Event& o) {
        slots_.clear();
        for (auto& s : o.slots_)
            if (s->live) slots_.push_back(std::make_shared<Slot>(*s));
        next_ = o.next_;
    }
    template <class P>
    void erase(P pred) {
        for (auto& s : slots_)
            if (pred(*s)) s->live = false;
        slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                    [](const std::shared_ptr<Slot>& s) { return !s->live; }),
                     slots_.end());
    }
    std::vector<std::shared_ptr<Slot>> slots_;
    Id next_ = 0;
};

}  // namespace engine
