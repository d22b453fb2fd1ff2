// What an Update may do to the components that come after it in the same frame's pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// Writes one line for each frame call, such as "a.Update", into a log that several probes share,
// so a single vector records the order across objects. The calls use log unchecked, so it must be
// set before the first tick.
struct Probe : Component {
    std::string tag;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    void Start() override { log->push_back(tag + ".Start"); }
    void Update() override {
        log->push_back(tag + ".Update");
        // The hook runs after the probe's own line is logged, so whatever it changes can only show
        // in the lines that follow.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { log->push_back(tag + ".Late"); }
};

class UpdatePass : public ::testing::Test {
protected:
    App app{{.echoLog = false}};
    // Declared after app, so it is destroyed before the app it refers to.
    App::Scope scope{app};
    std::vector<std::string> log;

    // Start comes with a later tick and not from AddComponent, which leaves time to fill in tag
    // and log here.
    Probe* Make(const std::string& tag, GameObject* parent = nullptr) {
        auto* p = GameObject::Create(tag, parent)->AddComponent<Probe>();
        p->tag = tag;
        p->log = &log;
        return p;
    }
    // Returns a copy of the lines of one tick alone, as the clear drops what earlier ticks wrote.
    std::vector<std::string> Frame() {
        log.clear();
        app.tick(1.0f / 60);
        return log;
    }
};

using Lines = std::vector<std::string>;

// In each case a's Update changes b, which comes later in the same pass. A pass that checked b
// only when it began would still log "b.Update"; the last case, which changes nothing, shows that
// b does run when left alone.
TEST_F(UpdatePass, ChangesByAnEarlierUpdateApplyToLaterComponentsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Probe& first, Probe& second)> change;
        Lines expected;
    };
    const std::vector<Case> cases{
        {"destroyed at once", [](Probe&, Probe& b) { GameObject::DestroyImmediate(b.gameObject()); },
         {"a.Update", "a.Late"}},
        {"destroyed at the frame's end", [](Probe&, Probe& b) { GameObject::Destroy(b.gameObject()); },
         {"a.Update", "a.Late"}},
        {"deactivated", [](Probe&, Probe& b) { b.gameObject()->SetActive(false); }, {"a.Update", "a.Late"}},
        {"parent deactivated", [](Probe&, Probe& b) { b.gameObject()->parent()->SetActive(false); },
         {"a.Update", "a.Late"}},
        {"disabled", [](Probe&, Probe& b) { b.SetEnabled(false); }, {"a.Update", "a.Late"}},
        {"moved under an inactive object",
         [](Probe&, Probe& b) {
             // The shelf is made during the pass and b's own active flag is untouched, so b must
             // fall silent through its new parent alone.
             auto* shelf = GameObject::Create("shelf");
             shelf->SetActive(false);
             b.transform().SetParent(&shelf->transform(), false);
         },
         {"a.Update", "a.Late"}},
        {"left alone", [](Probe&, Probe&) {}, {"a.Update", "b.Update", "a.Late", "b.Late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = Make("a");
        auto* holder = GameObject::Create("holder");
        auto* b = Make("b", holder);
        // Takes the Start lines out of the way, so the expected lists hold only Update and Late
        // lines.
        Frame();  // both started
        a->onUpdate = [&, a, b] { c.change(*a, *b); };
        EXPECT_EQ(Frame(), c.expected);
        GameObject::DestroyImmediate(a->gameObject());
        if (GameObject* h = GameObject::Find("holder")) GameObject::DestroyImmediate(h);
        // Only one case makes a shelf, so in the others there is none to destroy.
        if (GameObject* s = GameObject::Find("shelf")) GameObject::DestroyImmediate(s);
        app.tick(1.0f / 60);
    }
}

// The enabled flag counts when b's turn comes, not when the frame begins. b was started in the
// first frame, so enabling it again brings Update and LateUpdate but no second Start.
TEST_F(UpdatePass, AComponentEnabledByAnEarlierUpdateRunsTheSameFrame) {
    auto* a = Make("a");
    auto* b = Make("b");
    Frame();
    b->SetEnabled(false);
    EXPECT_EQ(Frame(), (Lines{"a.Update", "a.Late"}));
    a->onUpdate = [b] { b->SetEnabled(true); };
    EXPECT_EQ(Frame(), (Lines{"a.Update", "b.Update", "a.Late", "b.Late"}));
}

TEST_F(UpdatePass, ComponentsAddedDuringThePassWaitForTheNextFrame) {
    auto* a = Make("a");
    Frame();
    Probe* added = nullptr;
    a->onUpdate = [&] {
        // The hook runs in both frames that follow; without this check the second would add
        // another probe.
        if (!added) added = Make("late");
    };
    EXPECT_EQ(Frame(), (Lines{"a.Update", "a.Late"}));
    // The new probe's Start comes directly before its own Update and after a.Update, so starting
    // is a step within the pass and not a sweep over all components beforehand.
    EXPECT_EQ(Frame(), (Lines{"a.Update", "late.Start", "late.Update", "a.Late", "late.Late"}));
}

TEST_F(UpdatePass, AComponentThatDestroysItselfInStartGetsNoUpdate) {
    auto* a = Make("a");
    struct SelfDestruct : Component {
        std::vector<std::string>* log = nullptr;
        void Start() override {
            log->push_back("s.Start");
            // The destroy is the last statement because the component must not touch its own
            // members afterwards.
            GameObject::DestroyImmediate(gameObject());
        }
        void Update() override { log->push_back("s.Update"); }
    };
    auto* s = GameObject::Create("s")->AddComponent<SelfDestruct>();
    s->log = &log;
    (void)a;
    // a.Late still follows s.Start, so the pass carries on past a component that vanished during
    // its own Start.
    EXPECT_EQ(Frame(), (Lines{"a.Start", "a.Update", "s.Start", "a.Late"}));
    EXPECT_EQ(Frame(), (Lines{"a.Update", "a.Late"}));
}

// A frame run from inside an Update (a nested pass) may rebuild the pass lists and delete
// components: the outer pass still goes over its own list and skips what was deleted.
TEST_F(UpdatePass, APassInsideAPassLeavesTheOuterPassItsOwnList) {
    struct Case {
        const char* name;
        bool destroyInNested;  // c deleted by b during the nested frame, else by a after it
        Lines expected;
    };
    // In the first case the outer a.Update is followed by the whole nested frame, from the second
    // a.Update to the first d.Late. The outer pass then goes on with b.Update, passes over c, and
    // gives d no Update since d was not in its list; the LateUpdate pass after it does include d.
    const std::vector<Case> cases{
        {"deleted after the nested frame", false,
         {"a.Update", "a.Update", "b.Update", "c.Update", "d.Start", "d.Update", "a.Late", "b.Late", "c.Late",
          "d.Late", "b.Update", "a.Late", "b.Late", "d.Late"}},
        {"deleted during the nested frame", true,
         {"a.Update", "a.Update", "b.Update", "d.Start", "d.Update", "a.Late", "b.Late", "d.Late", "b.Update",
          "a.Late", "b.Late", "d.Late"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* a = Make("a");
        auto* b = Make("b");
        auto* c = Make("c");
        Frame();
        bool nested = false;
        // Taken while c is alive, so the hooks can destroy the object without going through c.
        GameObject* cGo = c->gameObject();
        a->onUpdate = [&] {
            // The nested tick calls this same hook again; the flag ends the recursion after one
            // level.
            if (nested) return;
            nested = true;
            Make("d");  // changes activity: the nested pass collects a new list
            if (k.destroyInNested) b->onUpdate = [&] { GameObject::DestroyImmediate(cGo); };
            app.tick(1.0f / 60);
            // The outer pass still has b.Update to run. With the hook left in place it would
            // destroy cGo a second time.
            b->onUpdate = nullptr;
            if (!k.destroyInNested) GameObject::DestroyImmediate(cGo);
        };
        EXPECT_EQ(Frame(), k.expected);
        a->onUpdate = nullptr;
        EXPECT_EQ(Frame(), (Lines{"a.Update", "b.Update", "d.Update", "a.Late", "b.Late", "d.Late"}));
        // c is gone by now in both cases, so only three objects are left to remove.
        for (const char* n : {"a", "b", "d"}) GameObject::DestroyImmediate(GameObject::Find(n));
        app.tick(1.0f / 60);
    }
}

}  // namespace

namespace {

struct Quiet : Component {
    int awakes = 0, enables = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
};

// The override is private, so outside code cannot name it, yet a virtual call through the base
// reaches it.
class PrivateUpdate : public Cloneable<PrivateUpdate> {
public:
    int updates = 0;

private:
    void Update() override { ++updates; }
};

struct Counter : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
// Declares no Update of its own, so it joins the Update pass only if the inherited override is
// noticed.
struct DerivedCounter : Counter {};

TEST(FrameCalls, OnlyTypesWithFrameCallsJoinThePassesAndEveryOtherCallStillComes) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    auto* go = GameObject::Create("go");
    auto* quiet = go->AddComponent<Quiet>();
    auto* hidden = go->AddComponent<PrivateUpdate>();
    auto* derived = go->AddComponent<DerivedCounter>();
    app.tick(1.0f / 60);
    app.tick(1.0f / 60);
    EXPECT_EQ(quiet->awakes, 1);
    EXPECT_EQ(quiet->enables, 1);
    EXPECT_EQ(hidden->updates, 2) << "an override the engine cannot name still runs";
    EXPECT_EQ(derived->updates, 2) << "an override inherited from a base still runs";

    auto* copy = GameObject::Instantiate(go)->GetComponent<PrivateUpdate>();
    // Read after cloning, so the test holds whether or not the clone starts with the original's
    // count.
    const int before = copy->updates;
    app.tick(1.0f / 60);
    EXPECT_EQ(copy->updates, before + 1) << "a clone keeps its frame calls";
}


// Components that declare one frame call each: each pass calls only what is declared, in tree
// order, and a LateUpdate waits for its component's first Update pass as before.
struct StartOnly : Cloneable<StartOnly> {
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("S.Start"); }
};
struct UpdateOnly : Component {
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    void Update() override {
        log->push_back("U.Update");
        // The exchange empties onUpdate before the call, so the hook runs once even though Update
        // comes every frame.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};
struct LateOnly : Cloneable<LateOnly> {
    std::string tag = "L";
    std::vector<std::string>* log = nullptr;
    void LateUpdate() override { log->push_back(tag + ".Late"); }
};

TEST(FrameCalls, EachPassCallsWhatATypeDeclares) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    std::vector<std::string> log;
    auto* go = GameObject::Create("go");
    go->AddComponent<StartOnly>()->log = &log;
    auto* u = go->AddComponent<UpdateOnly>();
    u->log = &log;
    go->AddComponent<LateOnly>()->log = &log;
    auto frame = [&] {
        log.clear();
        app.tick(1.0f / 60);
        return log;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"S.Start", "U.Update", "L.Late"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"U.Update", "L.Late"}));

    // Added during an Update: not started in this frame, so no LateUpdate yet.
    u->onUpdate = [&] {
        auto* late = GameObject::Create("late")->AddComponent<LateOnly>();
        late->tag = "M";
        late->log = &log;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"U.Update", "L.Late"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"U.Update", "L.Late", "M.Late"}));

    // A clone keeps which calls it takes.
    auto* copy = GameObject::Instantiate(go);
    copy->name = "copy";
    copy->GetComponent<LateOnly>()->tag = "C";
    // S.Start appears again because the copy's StartOnly has not been started yet. UpdateOnly is
    // not Cloneable, and only the original's U.Update is expected.
    EXPECT_EQ(frame(), (std::vector<std::string>{"U.Update", "S.Start", "L.Late", "M.Late", "C.Late"}));
}

}  // namespace
