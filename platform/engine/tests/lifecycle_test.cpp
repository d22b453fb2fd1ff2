/*
 * Drives a small engine through single frames and compares what its objects and components report
 * with exact expected lists. A recording component writes each callback it gets into a shared log,
 * and the tests clear that log between steps so that one comparison covers one step. Most checks
 * hang on the difference between work done inside a call, such as waking, enabling and disabling,
 * and work left for a tick, such as starting, updating and queued destruction. Other tests cover
 * weak references, lookup by name and tag, cloning, focus, exceptions and the transform hierarchy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// Writes "id:callback" entries, so one log shows the order across several objects. A null log
// turns the recording off. A clone made by Instantiate keeps both the log pointer and the id, so
// its entries look like those of its template.
struct Probe : Cloneable<Probe> {
    std::vector<std::string>* log = nullptr;
    std::string id;
    Probe(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void note(const char* what) {
        if (log) log->push_back(id + ":" + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { note(f ? "Focus" : "Blur"); }
};

// Member order matters here: the scope is built after the app it refers to and is released before
// it. Objects created in a test body belong to this app.
class EngineTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // outlives the app, whose teardown still logs
    App app{{.name = "t", .echoLog = false}};
    App::Scope scope{app};
    void Tick() { app.tick(1.0f / 60); }
};

TEST_F(EngineTest, LifecycleOrder) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Probe>(&log, "a");
    // Both calls have come before any tick, so they run inside AddComponent, while Start is held
    // back for the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    log.clear();
    Tick();
    // The second frame shows that Start is not repeated: the expected list has one Start and two
    // Update and LateUpdate pairs.
    Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));
    log.clear();
    go->SetActive(false);
    // A frame passes while the object is inactive and must add nothing between OnDisable and
    // OnEnable.
    Tick();
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));
    log.clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"})) << "a doomed object no longer updates";
}

TEST_F(EngineTest, InactiveObjectWakesOnlyWhenActivated) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent);
    // The child is active itself but sits below an inactive parent, so even Awake is put off.
    // Activating the parent then delivers Awake and OnEnable at once, without a tick.
    child->AddComponent<Probe>(&log, "c");
    Tick();
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    log.clear();
    auto* comp = child->GetComponent<Probe>();
    // Disabled before its first frame, so the Start that was still owed must not come in the tick
    // below.
    comp->SetEnabled(false);
    Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable"})) << "a disabled component neither starts nor updates";
}

// A component whose OnEnable runs an action on the way.
struct Switcher : Probe {
    // Left empty while a tree is being built, which makes the component behave like a plain Probe
    // until a test sets the action.
    std::function<void()> onEnable;
    using Probe::Probe;
    void OnEnable() override {
        // Logged before the action runs, so that the switcher's own OnEnable stands ahead of
        // whatever the action causes.
        Probe::OnEnable();
        if (onEnable) onEnable();
    }
};

// An activation's walk over components and children must see what a callback on the way changed:
// whatever the callback took out of the active tree gets no OnEnable. Each case runs on a first
// activation (with the Awake calls) and on a later one (OnEnable calls only).
TEST_F(EngineTest, ACallbackThatDeactivatesOnTheWayStopsTheRestOfTheWalk) {
    struct Objects {
        GameObject *root, *a, *b2;
        Switcher* s;
    };
    // Decides what is still ahead of the walk when the action runs: with the switcher on a, the
    // probe pa and both children; with it on b1, just b2. The bare layout leaves a without any
    // component of its own.
    enum class Layout { SwitcherOnA, SwitcherOnChild, SwitcherOnChildOfBareA };
    struct Case {
        const char* name;
        Layout layout;
        std::function<void(const Objects&)> action;  // what the switcher's OnEnable does
        // Expected logs for the first activation and for a later one. They differ by the Awake
        // entries, since those are spent after the first time.
        std::vector<std::string> first, again;
    };
    // In "own object", s is enabled, its action deactivates a, and s is disabled on the spot. The
    // probe pa on the same object still gets its Awake but no OnEnable, and b1 and b2 get nothing.
    // On the later run pa has already woken, so its entry vanishes and just the two entries of s
    // remain.
    const std::vector<Case> cases = {
        {"own object", Layout::SwitcherOnA, [](const Objects& o) { o.a->SetActive(false); },
         {"s:Awake", "s:OnEnable", "s:OnDisable", "pa:Awake"}, {"s:OnEnable", "s:OnDisable"}},
        {"the root above", Layout::SwitcherOnA, [](const Objects& o) { o.root->SetActive(false); },
         {"s:Awake", "s:OnEnable", "s:OnDisable", "pa:Awake"}, {"s:OnEnable", "s:OnDisable"}},
        {"the child below", Layout::SwitcherOnA, [](const Objects& o) { o.b2->SetActive(false); },
         {"s:Awake", "s:OnEnable", "pa:Awake", "pa:OnEnable", "b1:Awake", "b1:OnEnable"},
         {"s:OnEnable", "pa:OnEnable", "b1:OnEnable"}},
        {"its parent, from a child", Layout::SwitcherOnChild, [](const Objects& o) { o.a->SetActive(false); },
         {"pa:Awake", "pa:OnEnable", "s:Awake", "s:OnEnable", "pa:OnDisable", "s:OnDisable"},
         {"pa:OnEnable", "s:OnEnable", "pa:OnDisable", "s:OnDisable"}},
        // Nothing is left enabled to be told of the deactivation: only the walk itself can see it.
        {"its bare parent, from a child that disabled itself", Layout::SwitcherOnChildOfBareA,
         [](const Objects& o) {
             // The switcher logs its OnDisable here, so the deactivation on the next line finds no
             // enabled component to tell. The walk must still notice that a is now inactive and
             // leave b2 alone.
             o.s->SetEnabled(false);
             o.a->SetActive(false);
         },
         {"s:Awake", "s:OnEnable", "s:OnDisable"}, {"s:OnEnable", "s:OnDisable"}},
    };
    for (const Case& c : cases)
        for (bool again : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (again ? ", again" : ", first"));
            Objects o{};
            o.root = GameObject::Create("root");
            // Built under an inactive root, the tree gets no callbacks until the activation being
            // measured.
            o.root->SetActive(false);
            o.a = GameObject::Create("a", o.root);
            if (c.layout == Layout::SwitcherOnA) {
                // The switcher is added before pa, so pa is still to be visited when the action
                // runs.
                o.s = o.a->AddComponent<Switcher>(&log, "s");
                o.a->AddComponent<Probe>(&log, "pa");
                GameObject::Create("b1", o.a)->AddComponent<Probe>(&log, "b1");
            } else {
                if (c.layout == Layout::SwitcherOnChild) o.a->AddComponent<Probe>(&log, "pa");
                o.s = GameObject::Create("b1", o.a)->AddComponent<Switcher>(&log, "s");
            }
            // Created after b1, which makes b2 the sibling that the walk reaches last.
            o.b2 = GameObject::Create("b2", o.a);
            o.b2->AddComponent<Probe>(&log, "b2");
            // A full round trip with no action set uses up the Awake calls, so the measured
            // activation is a later one.
            if (again) {
                o.root->SetActive(true);
                o.root->SetActive(false);
            }
            // Set after the round trip so that the action runs in the measured activation alone.
            // The struct of pointers is copied into the lambda, while the case is referred to in
            // the vector, which outlives the loop.
            o.s->onEnable = [&c, o] { c.action(o); };
            log.clear();
            o.root->SetActive(true);
            EXPECT_EQ(log, again ? c.again : c.first);
            // The action holds pointers into the tree that is about to go, so it is dropped first.
            // The second clear removes what the teardown logged.
            o.s->onEnable = nullptr;
            GameObject::DestroyImmediate(o.root);
            log.clear();
        }
}

TEST_F(EngineTest, ReferencesReadNullAfterDestroy) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("b", go);
    auto* comp = child->AddComponent<Probe>(nullptr, "b");
    // Three kinds of target, of which just the top object is destroyed: the child and the child's
    // component must go with it and empty their references too.
    Ref<GameObject> rgo(go), rchild(child);
    Ref<Probe> rcomp(comp);
    GameObject::Destroy(go);
    EXPECT_TRUE(rgo) << "still alive until the end of the frame";
    Tick();
    EXPECT_FALSE(rgo);
    EXPECT_FALSE(rchild);
    EXPECT_FALSE(rcomp);
    EXPECT_EQ(rcomp.get(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(EngineTest, DestroyingAComponentLeavesItsObject) {
    auto* go = GameObject::Create("a");
    auto* comp = go->AddComponent<Probe>(&log, "a");
    Ref<Probe> r(comp);
    GameObject::Destroy(comp);
    Tick();
    EXPECT_FALSE(r);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), go);
}

TEST_F(EngineTest, FindByNameAndTagInChildOrder) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a);
    auto* c = GameObject::Create("c", a);
    auto* d = GameObject::Create("d");
    b->tag = c->tag = d->tag = "Card";
    EXPECT_EQ(GameObject::Find("c"), c);
    EXPECT_EQ(GameObject::Find("a/c"), c);
    EXPECT_EQ(a->transform().Find("b")->gameObject(), b);
    // The children of a come before the later root d. Moving c to index 0 below swaps the first
    // two results and leaves d last.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Card"), (std::vector<GameObject*>{b, c, d}));
    c->transform().SetSiblingIndex(0);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Card"), (std::vector<GameObject*>{c, b, d}));
    c->SetActive(false);
    EXPECT_EQ(GameObject::Find("c"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(a->transform().Find("c")->gameObject(), c) << "but a transform finds its inactive children";
    EXPECT_EQ(GameObject::FindWithTag("Card"), b);
}

TEST_F(EngineTest, InstantiateClonesTemplateUnderParent) {
    auto* templ = GameObject::Create("card");
    templ->tag = "NotPlayed";
    templ->AddComponent<Probe>(&log, "t");
    GameObject::Create("face", templ)->transform().SetLocalPosition({1, 2, 3});
    auto* parent = GameObject::Create("hand");
    // Drops the template's own Awake and OnEnable, so the pair expected below can come from the
    // copy alone.
    log.clear();
    auto* copy = GameObject::Instantiate(templ, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->tag, "NotPlayed");
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(copy->transform().GetChild(0)->localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(log, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
    EXPECT_NE(copy->GetComponent<Probe>(), templ->GetComponent<Probe>());
}

TEST_F(EngineTest, FocusReachesActiveComponents) {
    GameObject::Create("a")->AddComponent<Probe>(&log, "a");
    auto* off = GameObject::Create("b");
    off->AddComponent<Probe>(&log, "b");
    off->SetActive(false);
    log.clear();
    app.SetFocus(false);
    app.SetFocus(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Blur", "a:Focus"}));
}

TEST_F(EngineTest, ExceptionInUpdateIsLoggedAndOthersRun) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // One throwing Update must cost neither the frame nor the other component's Update, and it is
    // counted once in the app's log.
    GameObject::Create("x")->AddComponent<Thrower>();
    GameObject::Create("a")->AddComponent<Probe>(&log, "a");
    Tick();
    EXPECT_EQ(app.log().Count(LogType::Exception), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(), "a:Update"), log.end());
}

TEST_F(EngineTest, TransformHierarchyAndEulerNormalisation) {
    auto* p = GameObject::Create("p");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetLocalEulerAngles({0, 0, 90});
    auto* c = GameObject::Create("c", p);
    c->transform().SetLocalPosition({1, 0, 0});
    // The parent's quarter turn about z takes the local (1, 0, 0) to (0, 1, 0), and its position
    // moves that to (10, 1, 0).
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);
    // An angle of -90 reads back as 270. In world space it cancels the parent's 90, leaving 0.
    c->transform().SetLocalEulerAngles({0, 0, -90});
    EXPECT_FLOAT_EQ(c->transform().localEulerAngles().z, 270);
    EXPECT_NEAR(c->transform().eulerAngles().z, 0, 1e-3);
    c->transform().SetParent(nullptr, true);
    EXPECT_NEAR(c->transform().position().y, 1, 1e-4) << "world position stays";
    EXPECT_EQ(c->parent(), nullptr);
}

}  // namespace
