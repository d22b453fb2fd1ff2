/*
 * Builds, switches, moves, copies, searches and destroys the tree of scene objects. A parent owns
 * its children and the app owns the roots, so creating, moving and destroying come down to handing
 * a unique_ptr between those lists. Callbacks run under Guard and may change the tree halfway, so
 * the code sets its flags before it calls out and tests state again afterwards. Changes that touch
 * components with frame calls also raise the app's activityEpoch_ and keep framedBelow_ right up
 * to the root.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
using detail::Guard;

// The children of an object as references (a callback on the way may destroy some), held inline
// for the usual few so that going over them allocates nothing.
class ChildRefs {
public:
    explicit ChildRefs(const std::vector<std::unique_ptr<GameObject>>& kids) : n_(kids.size()) {
        if (n_ > kInline) more_.reserve(n_);
        for (std::size_t i = 0; i < n_; ++i) {
            // The total picks the storage, not i, so operator[] can repeat the same test: 8
            // children all sit inline, 9 all go to more_.
            if (n_ <= kInline) inline_[i] = Ref<GameObject>(kids[i].get());
            else more_.emplace_back(kids[i].get());
        }
    }
    std::size_t size() const { return n_; }
    GameObject* operator[](std::size_t i) const { return n_ <= kInline ? inline_[i].get() : more_[i].get(); }

private:
    static constexpr std::size_t kInline = 8;
    std::size_t n_;
    Ref<GameObject> inline_[kInline];
    std::vector<Ref<GameObject>> more_;
};
}  // namespace

GameObject::GameObject(App& app, std::string n) : name(std::move(n)), app_(&app), transform_(this) {}

GameObject::~GameObject() {
    // Children and components go with their object; lifecycle calls ran before.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // A child takes its parent's app even when another app is current; only a root asks for the
    // current one.
    App& app = parent ? parent->app() : App::Current();
    auto go = std::unique_ptr<GameObject>(new GameObject(app, std::move(name)));
    // Moving the unique_ptr into a list leaves the object where it is, so raw stays valid.
    GameObject* raw = go.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(go));
    } else {
        app.roots_.push_back(std::move(go));
    }
    return raw;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

// One framed component added to a grandchild of a root raises three counts: the grandchild's, its
// parent's and the root's.
void GameObject::CountFramed(int delta) {
    for (GameObject* g = this; g; g = g->parent_) g->framedBelow_ += delta;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    if (framedBelow_ > 0) ++app_->activityEpoch_;
    bool was = activeInHierarchy();
    activeSelf_ = on;
    bool now = activeInHierarchy();
    // Under an inactive parent both values are false: only the flag changes, and callbacks wait
    // until the parent is switched on and reads it.
    if (was != now) ActivationChanged(now);
}

void GameObject::ActivationChanged(bool nowActive) {
    // The object is nowActive on the way in; only a callback run meanwhile (here or below) can
    // have changed that, so the walk up the parents is left out until one has.
    App& app = *app_;
    // With mark at 5, active() answers nowActive at no cost; the first callback makes the count 6,
    // and from then on it walks the parents.
    const std::uint64_t mark = app.activationCalls_;
    auto active = [&] { return app.activationCalls_ == mark ? nowActive : activeInHierarchy(); };
    // Components of this object first, then children that are themselves active.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->IsDestroying()) continue;
        if (nowActive) {
            if (!c->awoken_) {
                // Set before the call, so an Awake that throws, or that switches the object off
                // and on, is not run a second time.
                c->awoken_ = true;
                ++app.activationCalls_;
                Guard([&] { c->Awake(); });
            }
            // Awake may have disabled the component or switched the object off, so both are tested
            // after it.
            if (c->enabled_ && !c->enableCalled_ && active()) {
                c->enableCalled_ = true;
                ++app.activationCalls_;
                Guard([&] { c->OnEnable(); });
            }
        } else if (c->enableCalled_) {
            // OnDisable only answers an earlier OnEnable; a component that was never enabled gets
            // neither this call nor the coroutine stop.
            c->enableCalled_ = false;
            ++app.activationCalls_;
            Guard([&] { c->OnDisable(); });
            c->StopAllCoroutines();
        }
    }
    if (children_.empty()) return;
    const ChildRefs kids(children_);
    // If a callback has switched the object back, the nested SetActive has dealt with the children
    // already, so the loop stops descending. Children added meanwhile are not in kids.
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (GameObject* k = kids[i]; k && k->activeSelf_ && active() == nowActive) k->ActivationChanged(nowActive);
}

// Reads framed_, so that must be set beforehand, as AddComponent does. On an active object Awake
// and OnEnable run before the caller gets the pointer back; on an inactive one they are left to
// ActivationChanged.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    if (components_.empty()) components_.reserve(4);  // most objects have a few
    if (raw->framed_) {
        CountFramed(1);
        ++app_->activityEpoch_;
    }
    components_.push_back(std::move(c));
    if (activeInHierarchy() && !destroying_) {
        raw->awoken_ = true;
        Guard([&] { raw->Awake(); });
        if (raw->enabled_ && !raw->enableCalled_ && activeInHierarchy()) {
            raw->enableCalled_ = true;
            Guard([&] { raw->OnEnable(); });
        }
    }
    return raw;
}

void GameObject::Walk(const std::function<void(GameObject&)>& fn) {
    fn(*this);
    if (children_.empty()) return;
    // Taken after fn has run, so children that fn adds to this object are visited too.
    const ChildRefs kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (GameObject* k = kids[i]) k->Walk(fn);
}

// Only relinks the object and corrects the counts; no activation callback runs here.
void GameObject::MoveTo(GameObject* go, GameObject* newParent, int index) {
    App& app = *go->app_;
    auto& from = go->parent_ ? go->parent_->children_ : app.roots_;
    auto it = std::find_if(from.begin(), from.end(), [go](auto& p) { return p.get() == go; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> own = std::move(*it);
    from.erase(it);
    auto& to = newParent ? newParent->children_ : app.roots_;
    // The index counts places after the removal: moving A in [A, B, C] to 2 leaves [B, C], then
    // gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(to.size()));
    const int framed = go->framedBelow_;
    if (framed > 0) {
        // Must come before parent_ changes, since it walks the old ancestors. An ancestor common
        // to both places loses and regains the same number.
        if (go->parent_) go->parent_->CountFramed(-framed);
        if (newParent) newParent->CountFramed(framed);
        ++app.activityEpoch_;
    }
    go->parent_ = newParent;
    to.insert(to.begin() + index, std::move(own));
}

// Only marks and queues; the object stays in its parent's list for now. The mark covers the whole
// subtree, so a later call on the object or on anything below it returns at once.
void GameObject::Destroy(GameObject* go) {
    if (!go || go->destroying_) return;
    if (go->framedBelow_ > 0) ++go->app_->activityEpoch_;
    go->Walk([](GameObject& g) {
        g.destroying_ = true;
        for (auto& c : g.components_) c->destroying_ = true;
    });
    go->app_->destroyQueue_.push_back(go);
}

void GameObject::Destroy(Component* c) {
    if (!c || c->destroying_ || !c->gameObject_) return;
    if (c->framed_) ++c->gameObject_->app_->activityEpoch_;
    c->destroying_ = true;
    c->gameObject_->app_->componentDestroyQueue_.push_back(c);
}

void GameObject::RunDisable() {
    // Asked once, before the first callback. Coroutines are stopped below whether or not the
    // object was active.
    if (activeInHierarchy()) {
        for (auto& c : components_)
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                Component* raw = c.get();
                Guard([&] { raw->OnDisable(); });
            }
    }
    for (auto& c : components_) c->StopAllCoroutines();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDisable();
}

void GameObject::RunDestroy() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* raw = components_[i].get();
        // A component that never woke gets no OnDestroy.
        if (raw->awoken_) Guard([&] { raw->OnDestroy(); });
        raw->StopAllCoroutines();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroy();
}

// Does not test destroying_, so an object already queued by Destroy can still be destroyed at
// once.
void GameObject::DestroyImmediate(GameObject* go) {
    if (!go) return;
    Ref<GameObject> keep(go);
    if (go->framedBelow_ > 0) ++go->app_->activityEpoch_;
    go->Walk([](GameObject& g) {
        g.destroying_ = true;
        for (auto& c : g.components_) {
            c->destroying_ = true;
            if (g.app_->updatePasses_ > 0) g.app_->destroyedInPass_.push_back(c.get());
        }
    });
    // Every OnDisable in the subtree comes before the first OnDestroy. Either pass may run a
    // callback that destroys go itself, hence the test of keep after each.
    go->RunDisable();
    if (!keep) return;
    go->RunDestroy();
    if (!keep) return;
    go->Walk([](GameObject& g) {
        for (auto& c : g.components_) {
            g.app_->StopRoutinesOf(c.get());
            c->EndLife();
        }
        g.EndLife();
    });
    App& app = *go->app_;
    auto& from = go->parent_ ? go->parent_->children_ : app.roots_;
    auto it = std::find_if(from.begin(), from.end(), [go](auto& p) { return p.get() == go; });
    if (it != from.end()) {
        const int framed = go->framedBelow_;
        if (framed > 0) {
            // Starts at the parent: go's own count disappears with it.
            if (go->parent_) go->parent_->CountFramed(-framed);
            ++app.activityEpoch_;
        }
        // Taken out of the list first, so the destructors run when the list no longer holds the
        // object.
        std::unique_ptr<GameObject> own = std::move(*it);
        from.erase(it);
        own.reset();
    }
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
    // The flag goes on the root, so it stands for the whole tree around go.
    if (go) go->root()->keepOnLoad_ = true;
}

namespace {
GameObject* FindIn(GameObject& g, std::string_view name) {
    // An inactive object hides everything below it, so a search begun at a root finds only objects
    // active in the hierarchy.
    if (!g.activeSelf()) return nullptr;
    if (g.name == name && !g.IsDestroying()) return &g;
    for (auto& c : g.children())
        if (auto* f = FindIn(*c, name)) return f;
    return nullptr;
}

void CollectTag(GameObject& g, std::string_view tag, std::vector<GameObject*>& out) {
    if (!g.activeSelf()) return;
    if (g.tag == tag && !g.IsDestroying()) out.push_back(&g);
    for (auto& c : g.children()) CollectTag(*c, tag, out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    App& app = App::Current();
    auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        auto head = nameOrPath.substr(0, slash);
        for (auto& r : app.roots_) {
            if (r->name != head || !r->activeSelf_) continue;
            // For "Table/Deck/Card" the root must be named Table and its transform looks up
            // "Deck/Card". Roots sharing that name are tried in turn.
            if (auto* t = r->transform_.Find(nameOrPath.substr(slash + 1)))
                if (t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (auto& r : app.roots_)
        if (auto* f = FindIn(*r, nameOrPath)) return f;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    // Gathers every match before taking the first, so it costs a full search.
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& r : App::Current().roots_) CollectTag(*r, tag, out);
    return out;
}

namespace {
// Expects dst to be inactive in the hierarchy, so that attaching components and setting child
// flags here runs no callbacks.
void CloneInto(const GameObject& src, GameObject& dst) {
    dst.tag = src.tag;
    dst.transform().SetLocalPosition(src.transform().localPosition());
    dst.transform().SetLocalRotation(src.transform().localRotation());
    dst.transform().SetLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        if (c->IsDestroying()) continue;
        auto copy = c->Clone();
        if (!copy) {
            Debug::LogError("Instantiate: a component of '" + src.name + "' cannot be cloned");
            continue;
        }
        dst.AddComponentCopy(std::move(copy));
    }
    for (auto& ch : src.children()) {
        if (ch->IsDestroying()) continue;
        GameObject* k = GameObject::Create(ch->name, &dst);
        k->SetActive(ch->activeSelf());
        CloneInto(*ch, *k);
    }
}
}  // namespace

GameObject* GameObject::Instantiate(const GameObject* templ, GameObject* parent) {
    if (!templ) {
        Debug::LogError("Instantiate: the template is null");
        return nullptr;
    }
    GameObject* go = Create(templ->name, parent);
    // Built inactive so every component wakes only once the whole copy exists.
    go->activeSelf_ = false;
    CloneInto(*templ, *go);
    // The copy wakes here if the template's flag is on and the parent is active; otherwise its
    // callbacks wait.
    go->SetActive(templ->activeSelf());
    return go;
}

}  // namespace engine
