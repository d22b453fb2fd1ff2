#pragma once
// Multicast callback field: handlers run in the order added; removing (or adding) during a raise
// is safe: a removed handler is not called again, an added one waits for the next raise.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Event() = default;
    // Copies carry the handlers (a template object's wiring comes along with its clone). The
    // handler list is shared until one side changes it, so copying costs no allocation.
    Event(const Event& o) : list_(o.list_), next_(o.next_) {}
    // A move leaves an event that is being raised as it is (its raise goes on with its list).
    Event(Event&& o) noexcept : list_(o.raising_ ? o.list_ : std::move(o.list_)), next_(o.next_) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            if (raising_) retire();
            list_ = o.list_;
            next_ = o.next_;
            changed();
        }
        return *this;
    }
    Event& operator=(Event&& o) noexcept {
        if (this != &o) {
            if (raising_) retire();
            if (o.raising_) list_ = o.list_;
            else list_ = std::move(o.list_);
            next_ = o.next_;
            changed();
        }
        return *this;
    }
    ~Event() {
        if (raising_) endRaises();
    }

    // owner: optional tag so a component can remove all its handlers at once.
    Id Add(Handler h, const void* owner = nullptr) {
        if (!h) return 0;
        Id id = ++next_;
        writable().push_back(Slot{id, owner, std::move(h)});
        changed();
        return id;
    }
    Event& operator+=(Handler h) { Add(std::move(h)); return *this; }

    void Remove(Id id) { erase([id](const Slot& s) { return s.id == id; }); }
    void RemoveOwner(const void* owner) {
        if (owner) erase([owner](const Slot& s) { return s.owner == owner; });
    }
    void Clear() {
        if (!list_) return;
        if (raising_) retire();
        list_.reset();
        changed();
    }

    bool Empty() const { return !list_ || list_->empty(); }
    explicit operator bool() const { return !Empty(); }
    std::size_t Count() const { return list_ ? list_->size() : 0; }

    void Raise(Args... args) const {
        // The list as it was when the raise began: changes made meanwhile go to a new list, and
        // the event hands this one to the raise (its `keep`) before it lets go of it.
        const List* const walked = list_.get();
        if (!walked || walked->empty()) return;
        Raising self{walked, raising_, walked};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// `unlink` below takes it out again on every way out of the raise
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        raising_ = &self;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        struct Unlink {
            const Event* e;
            Raising* r;
            ~Unlink() {
                if (r->gone) return;
                for (Raising** p = &e->raising_; *p; p = &(*p)->next)
                    if (*p == r) {
                        *p = r->next;
                        break;
                    }
            }
        } unlink{this, &self};
        const List& slots = *walked;
        for (std::size_t i = 0, n = slots.size(); i < n; ++i) {
            const Slot& s = slots[i];
            if (!self.gone && self.current != walked && !Holds(self.current, s.id)) continue;
            s.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Slot {
        Id id;
        const void* owner;
        Handler fn;
    };
    // Handlers in order; the first two are held inline, so an event with one or two handlers
    // costs one allocation.
    class List {
    public:
        std::size_t size() const { return inlineCount_ + more_.size(); }
        bool empty() const { return size() == 0; }
        const Slot& operator[](std::size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }
        void push_back(Slot s) {
            if (inlineCount_ < kInline && more_.empty()) inline_[inlineCount_++] = std::move(s);
            else more_.push_back(std::move(s));
        }
        template <class P>
        bool any(P pred) const {
            for (std::size_t i = 0; i < size(); ++i)
                if (pred((*this)[i])) return true;
            return false;
        }
        template <class P>
        void eraseIf(P pred) {
            List kept;
            for (std::size_t i = 0; i < size(); ++i)
                if (!pred((*this)[i])) kept.push_back(std::move(at(i)));
            *this = std::move(kept);
        }

    private:
        static constexpr std::size_t kInline = 2;
        Slot& at(std::size_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }
        Slot inline_[kInline]{};
        std::size_t inlineCount_ = 0;
        std::vector<Slot> more_;
    };
    // A raise in progress on this event: the list the event holds now, so the raise skips
    // handlers removed meanwhile; the list it walks, held by `keep` once the event let go of it;
    // `gone` once the event itself was destroyed.
    struct Raising {
        const List* current;
        Raising* next;
        const List* walked;
        bool gone = false;
        std::shared_ptr<const List> keep;
    };

    static bool Holds(const List* l, Id id) {
        return l && l->any([id](const Slot& s) { return s.id == id; });
    }
    bool beingWalked(const List* l) const {
        for (const Raising* r = raising_; r; r = r->next)
            if (r->walked == l) return true;
        return false;
    }
    // Before the event lets go of its list, the raises walking it take a hold on it.
    [[gnu::noinline, gnu::cold]] void retire() const {
        for (Raising* r = raising_; r; r = r->next)
            if (r->walked == list_.get() && !r->keep) r->keep = list_;
    }
    // The list, made the event's own before a change (a copy may share it, a raise may walk it).
    List& writable() {
        if (!list_) {
            list_ = std::make_shared<List>();
        } else if (list_.use_count() > 1 || (raising_ && beingWalked(list_.get()))) {
            retire();
            list_ = std::make_shared<List>(*list_);
        }
        return *list_;
    }
    // A raise running while its event goes calls the rest of what it started with.
    [[gnu::noinline, gnu::cold]] void endRaises() const {
        retire();
        for (Raising* r = raising_; r; r = r->next) r->gone = true;
    }
    void changed() const {
        for (Raising* r = raising_; r; r = r->next) r->current = list_.get();
    }
    template <class P>
    void erase(P pred) {
        if (!list_ || !list_->any(pred)) return;
        writable().eraseIf(pred);
        changed();
    }

    std::shared_ptr<List> list_;
    Id next_ = 0;
    mutable Raising* raising_ = nullptr;
};

}  // namespace engine
