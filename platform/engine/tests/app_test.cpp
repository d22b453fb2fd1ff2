/*
 * Checks the engine's runtime from the outside: scene loads, state kept per app, random draws,
 * events, object references, systems and saved preferences. Tests that touch game objects or the
 * log build an App and open an App::Scope on it, which makes it the current app for static calls
 * such as GameObject::Create. Frames pass only when a test calls tick, so work put off to the end
 * of a frame can be checked on both sides of it. The event tests need no app, and the storage
 * tests share a fixture that gives them a directory on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

struct Kept : Component {};
// Cloneable, so that Instantiate gives the copy a component of this type for the reference test to
// find.
struct Copyable : Cloneable<Copyable> {};

// LoadScene only asks for the load and the next tick carries it out, so objects made in between
// still belong to the old scene and go with it.
TEST(SceneTest, LoadKeepsOnlyKeptObjects) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    int built = 0;
    app.RegisterScene("Start", [&](App&) { GameObject::Create("startThing"); ++built; });
    app.RegisterScene("Lobby", [&](App&) { GameObject::Create("lobbyThing"); ++built; });
    app.LoadScene("Start");
    app.tick(0.016f);
    EXPECT_EQ(app.activeScene(), "Start");
    auto* service = GameObject::Create("service");
    service->AddComponent<Kept>();
    // The one object marked to outlive the load; "temp", made beside it without the mark, shows
    // the difference.
    GameObject::DontDestroyOnLoad(service);
    GameObject::Create("temp");
    app.LoadScene("Lobby");
    EXPECT_NE(GameObject::Find("temp"), nullptr) << "the load happens at the end of the frame";
    app.tick(0.016f);
    EXPECT_EQ(app.activeScene(), "Lobby");
    // Scenes are numbered from 0 in the order they were registered, so "Start" is 0 and "Lobby" is
    // 1.
    EXPECT_EQ(app.activeSceneIndex(), 1);
    EXPECT_EQ(GameObject::Find("temp"), nullptr);
    EXPECT_EQ(GameObject::Find("startThing"), nullptr);
    EXPECT_NE(GameObject::Find("service"), nullptr);
    EXPECT_NE(GameObject::Find("lobbyThing"), nullptr);
    EXPECT_EQ(built, 2);
    // An unknown name is reported by the call itself, with no tick needed.
    app.LoadScene("Nowhere");
    EXPECT_EQ(app.log().Count(LogType::Error), 1u);
}

// Stands for any type kept through Statics: each app makes its own on first use, starting from the
// default 0.
struct Counter {
    int value = 0;
};

// Both apps have the same seed, so equal draws show that neither generator has used up numbers of
// the other.
TEST(AppTest, TwoAppsKeepSeparateStaticsPrefsAndRandom) {
    App a{{.name = "a", .seed = 7}}, b{{.name = "b", .seed = 7}};
    {
        App::Scope s(a);
        App::Current().Statics<Counter>().value = 5;
        App::Current().prefs().SetString("k", "from a");
    }
    {
        App::Scope s(b);
        EXPECT_EQ(App::Current().Statics<Counter>().value, 0);
        EXPECT_FALSE(App::Current().prefs().HasKey("k"));
        // Scopes nest and the newest one decides the current app, so the 5 set earlier in a is
        // visible again although b's scope is still open.
        App::Scope inner(a);
        EXPECT_EQ(App::Current().Statics<Counter>().value, 5);
    }
    // Every scope has ended by now, and each put back what was current before it, down to no app
    // at all.
    EXPECT_EQ(App::CurrentOrNull(), nullptr);
    EXPECT_EQ(a.random().Range(0, 1000), b.random().Range(0, 1000)) << "same seed, same draws";
    EXPECT_NE(a.device().uniqueIdentifier, b.device().uniqueIdentifier);
}

TEST(RandomTest, ScriptedDrawsComeFirstAndAreRangeChecked) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    auto& r = app.random();
    // Each draw takes the next scripted number, whichever kind of draw it is: 3 for the first
    // Range, 0.25 for Value, 99 for the second Range.
    r.Script({3, 0.25, 99});
    EXPECT_EQ(r.Range(0, 10), 3);
    EXPECT_FLOAT_EQ(r.Value(), 0.25f);
    // The upper bound is exclusive, so 99 is brought down to 9 and not 10, and the one error
    // counted below comes from this draw.
    EXPECT_EQ(r.Range(0, 10), 9) << "an out-of-range scripted draw is clamped";
    EXPECT_EQ(app.log().Count(LogType::Error), 1u);
    // Three draws have used up the three scripted numbers, so the loop below gets generated ones.
    EXPECT_FALSE(r.Scripted());
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(5, 8);
        ASSERT_TRUE(v >= 5 && v < 8);
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(r.Range(4, 4), 4);
}

TEST(EventTest, RemovalDuringRaiseIsSafe) {
    Event<int> ev;
    std::vector<int> seen;
    // Captured by reference and filled in by the second Add, so the first handler sees the real id
    // once the event is raised.
    Event<int>::Id second = 0;
    // Runs in the second raise too, when that id is long gone, so removing an unknown id must do
    // no harm.
    ev.Add([&](int v) { seen.push_back(v); ev.Remove(second); });
    second = ev.Add([&](int v) { seen.push_back(v * 10); });
    int owner = 0;
    // The owner's address is only a tag by which RemoveOwner finds the handler later.
    ev.Add([&](int v) { seen.push_back(v * 100); }, &owner);
    ev.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 100}));
    // Takes away the handler that recorded 100, which leaves only the first one for the second
    // raise.
    ev.RemoveOwner(&owner);
    Event<int> copy = ev;
    copy.Clear();
    seen.clear();
    ev.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{2})) << "clearing a copy leaves the original";
}

// Copies share their handler list until one side changes it; these check that neither side
// sees the other's changes and that a raise keeps its promises while the list changes under it.
TEST(EventTest, CopiesAndChangesDuringRaiseStayApart) {
    std::vector<int> seen;
    // Tag and argument can both be read from the number recorded: handler 2 raised with 1 gives
    // 2001.
    auto record = [&](int tag) { return [&seen, tag](int v) { seen.push_back(tag * 1000 + v); }; };
    Event<int> a;
    for (int k = 1; k <= 3; ++k) a.Add(record(k));  // the third lives past the inline slots
    Event<int> b = a;
    b.Add(record(4));
    // Ids count up from 1 in each event, so this is the first handler. The copy b was taken before
    // and must still run it.
    a.Remove(1);
    a.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{2001, 3001}));
    seen.clear();
    b.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1002, 2002, 3002, 4002})) << "the copy keeps what it had";

    // Added during a raise: next raise. Removed during a raise (past the inline slots too): skipped.
    Event<int> c;
    Event<int>::Id last = 0;
    // Changes the event from inside its own raise: the handler it adds must wait, and the last
    // one, not yet reached, must not run.
    c.Add([&](int v) {
        seen.push_back(v);
        c.Add(record(9));
        c.Remove(last);
    });
    c.Add(record(2));
    last = c.Add(record(3));
    seen.clear();
    c.Raise(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 2005}));
    // Three handlers, one added and one removed.
    EXPECT_EQ(c.Count(), 3u);

    // A copy raised while the original changes runs the copy's handlers.
    Event<int> d;
    Event<int> dCopy;
    d.Add([&](int v) {
        seen.push_back(v);
        d.Clear();
    });
    d.Add(record(7));
    // Copied before the raise, and the first handler clears d, not the copy it runs from, so 7001
    // is still recorded.
    dCopy = d;
    seen.clear();
    dCopy.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 7001})) << "clearing the original does not touch the copy's raise";
    EXPECT_TRUE(d.Empty());
    // Now the same handler clears the very event being raised, so the second handler is skipped.
    // The copy keeps both.
    d = dCopy;
    seen.clear();
    d.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1})) << "the event's own raise stops at its cleared list";
    EXPECT_EQ(dCopy.Count(), 2u);
}

// Destroying or moving an event is not the same as clearing it: the raise under way must keep the
// handlers alive by itself and run them to the end.
TEST(EventTest, EventGoneOrMovedDuringItsRaise) {
    std::vector<int> seen;
    auto holder = std::make_unique<Event<>>();
    holder->Add([&] {
        seen.push_back(1);
        holder.reset();  // the handler destroys the event it runs from
    });
    holder->Add([&] { seen.push_back(2); });
    holder->Raise();
    EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "the rest of the raise still runs";

    seen.clear();
    Event<> moved;
    Event<> source;
    source.Add([&] {
        // Recorded before the move takes the handler list away from the event being raised.
        seen.push_back(1);
        moved = std::move(source);
    });
    source.Add([&] { seen.push_back(2); });
    source.Raise();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    moved.Raise();
    EXPECT_EQ(seen.size(), 2u) << "the moved-to event carries the handlers";
}

// The event lets go of the list a raise walks (cleared, assigned over, grown, also from a raise
// inside a raise): the raise goes on over that list and skips what the event no longer holds.
TEST(EventTest, ListLetGoDuringItsRaise) {
    // One way to change the event from its first handler. The expected list is what a single raise
    // records, and countAfter is how many handlers the event holds afterwards.
    struct Case {
        const char* name;
        std::function<void(Event<int>&, Event<int>::Id third)> change;
        std::vector<int> expected;
        std::size_t countAfter;
    };
    const std::vector<Case> cases{
        {"cleared", [](Event<int>& e, Event<int>::Id) { e.Clear(); }, {1}, 0},
        {"assigned an empty one", [](Event<int>& e, Event<int>::Id) { e = Event<int>{}; }, {1}, 0},
        {"moved an empty one in",
         [](Event<int>& e, Event<int>::Id) {
             Event<int> empty;
             e = std::move(empty);
         },
         {1},
         0},
        {"grown",
         [](Event<int>& e, Event<int>::Id) {
             // Three more on top of the three there make 6. They are added during the raise, so
             // they do not run in it, and expected stays at 1, 2, 3.
             for (int k = 0; k < 3; ++k) e.Add([](int) {});
         },
         {1, 2, 3},
         6},
        {"its last handler removed", [](Event<int>& e, Event<int>::Id third) { e.Remove(third); }, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        for (bool nested : {false, true}) {
            std::vector<int> seen;
            Event<int> ev;
            Event<int>::Id third = 0;
            // Counts entries to the first handler in the nested case: the first entry starts the
            // second raise, and the second entry makes the change. It is therefore made once, and
            // countAfter holds for both cases.
            int depth = 0;
            ev.Add([&](int) {
                seen.push_back(1);
                // nested: the change is made from a second raise of the same event
                if (nested && depth++ == 0) ev.Raise(0);
                else c.change(ev, third);
            });
            ev.Add([&](int) { seen.push_back(2); });
            // Set before the raise, as the first handler reads it through its reference.
            third = ev.Add([&](int) { seen.push_back(3); });
            ev.Raise(0);
            std::vector<int> want = c.expected;
            if (nested) {
                // both raises go on past the change the same way, the inner one first
                const std::vector<int> rest(c.expected.begin() + 1, c.expected.end());
                // The outer handler records 1, then the inner raise records 1 and its rest, then
                // the outer one goes on. For "grown" this gives 1, 1, 2, 3, 2, 3, and for
                // "cleared" just 1, 1.
                want = {1, 1};
                want.insert(want.end(), rest.begin(), rest.end());
                want.insert(want.end(), rest.begin(), rest.end());
            }
            EXPECT_EQ(seen, want) << c.name << (nested ? " (nested)" : "");
            EXPECT_EQ(ev.Count(), c.countAfter) << c.name << (nested ? " (nested)" : "");
        }
    }
}

// DestroyImmediate ends the object within the call, while Destroy waits for the end of the frame.
// A reference must follow either, even one made after Destroy was called.
TEST(ObjectTest, ReferencesMadeBeforeAndAfterDestruction) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    GameObject* never = GameObject::Create("never referenced");
    GameObject* early = GameObject::Create("referenced early");
    Ref<GameObject> before(early);
    EXPECT_TRUE(before);
    GameObject::DestroyImmediate(early);
    EXPECT_FALSE(before);
    GameObject::Destroy(never);
    Ref<GameObject> during(never);  // still alive until the end of the frame
    EXPECT_TRUE(during);
    app.tick(1.0f / 60);
    EXPECT_FALSE(during);
}

TEST(ObjectTest, ReferencesToNothingReadNull) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    auto* go = GameObject::Create("o");
    Ref<GameObject> reset(go);
    // The object is still alive here, so this reference is null because it was reset and not
    // because its object ended.
    reset.reset();
    Ref<GameObject> ended(go);
    GameObject::DestroyImmediate(go);
    const Ref<GameObject> fromEnded(ended);  // copied once its object was gone
    const std::vector<Ref<GameObject>> refs{Ref<GameObject>(), Ref<GameObject>(nullptr),
                                            Ref<GameObject>(static_cast<GameObject*>(nullptr)), reset, ended,
                                            fromEnded, Ref<Object>(Ref<GameObject>())};
    for (const auto& r : refs) {
        EXPECT_FALSE(r);
        EXPECT_EQ(r.get(), nullptr);
        EXPECT_TRUE(r == nullptr);
    }
    // Compares a reference that never had an object with one whose object was destroyed.
    EXPECT_TRUE(refs[0] == refs[4]) << "every null reference is equal";
}

// An address alone cannot tell an old object from a new one in the same memory, so a reference has
// to know which life it was made for.
TEST(ObjectTest, AReferenceStaysNullWhenItsObjectsPlaceGoesToANewOne) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    // Objects come and go in waves, so later ones reuse what earlier ones held.
    std::vector<Ref<GameObject>> gone;
    for (int wave = 0; wave < 3; ++wave) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 50; ++i) made.push_back(GameObject::Create("o"));
        std::vector<Ref<GameObject>> live(made.begin(), made.end());
        // Checked while the new wave is alive, the moment when an old reference could take a new
        // object for its own. It covers 0, 50 and then 100 references.
        for (auto& r : gone) EXPECT_FALSE(r) << "wave " << wave;
        for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(live[i].get(), made[i]);
        for (auto* g : made) GameObject::DestroyImmediate(g);
        // Their objects were destroyed just above, so they join the ones that must stay null
        // through the later waves.
        gone.insert(gone.end(), live.begin(), live.end());
    }
    for (auto& r : gone) EXPECT_FALSE(r);
    // A clone has a life of its own; a reference converted to a base keeps its object's life.
    auto* templ = GameObject::Create("template");
    templ->AddComponent<Copyable>();
    auto* copy = GameObject::Instantiate(templ);
    Ref<Component> original(templ->GetComponent<Copyable>());
    Ref<Copyable> cloned(copy->GetComponent<Copyable>());
    ASSERT_TRUE(original);
    ASSERT_TRUE(cloned);
    // Made from another reference and not from a pointer, so the object's life has to be carried
    // over in the conversion.
    Ref<Component> asBase(cloned);
    // Ends only the template's component; the clone's must not be affected until its own object
    // goes.
    GameObject::DestroyImmediate(templ);
    EXPECT_FALSE(original);
    EXPECT_TRUE(cloned);
    EXPECT_EQ(asBase.get(), cloned.get());
    GameObject::DestroyImmediate(copy);
    EXPECT_FALSE(asBase);
}

// A pass runs the systems listed when it began: a removal or an addition in the same phase shows
// from the next frame, while an addition to a later phase still runs in this one.
TEST(SystemTest, AddedAndRemovedDuringAPass) {
    struct Case {
        const char* name;
        // Systems "a" and "b" run before the components' updates; "a" does this in the first frame.
        std::function<void(App&, std::uint64_t b, std::vector<std::string>& log)> change;
        // What the log holds after the first and after the second tick; it is emptied in between.
        std::vector<std::string> frame1, frame2;
    };
    const std::vector<Case> cases{
        {"nothing", [](App&, std::uint64_t, std::vector<std::string>&) {}, {"a", "b"}, {"a", "b"}},
        {"removes the next one (it still runs, as listed)",
         [](App& app, std::uint64_t b, std::vector<std::string>&) { app.RemoveSystem(b); }, {"a", "b"}, {"a"}},
        {"adds one (it waits for the next frame)",
         [](App& app, std::uint64_t, std::vector<std::string>& log) {
             // The system stays registered after this function returns, so it must hold the
             // caller's log and not a copy.
             app.AddSystem(App::Phase::BeforeUpdate, [&log] { log.push_back("c"); });
         },
         {"a", "b"}, {"a", "b", "c"}},
        {"adds one to a later phase (it runs this frame)",
         [](App& app, std::uint64_t, std::vector<std::string>& log) {
             app.AddSystem(App::Phase::AfterLateUpdate, [&log] { log.push_back("late"); });
         },
         {"a", "b", "late"}, {"a", "b", "late"}},
        {"adds an empty one", [](App& app, std::uint64_t, std::vector<std::string>&) {
             // An empty function is accepted and adds nothing to either frame.
             app.AddSystem(App::Phase::BeforeUpdate, nullptr);
         },
         {"a", "b"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app{{.echoLog = false}};
        App::Scope s(app);
        std::vector<std::string> log;
        bool first = true;
        // Captured by reference: the id is known only after "a" is registered, but before the
        // first tick calls it.
        std::uint64_t b = 0;
        const std::uint64_t a = app.AddSystem(App::Phase::BeforeUpdate, [&] {
            log.push_back("a");
            // Called while the pass is running, and only in the first frame, so the second shows
            // the lasting effect.
            if (first) c.change(app, b, log);
            first = false;
        });
        b = app.AddSystem(App::Phase::BeforeUpdate, [&] { log.push_back("b"); });
        app.tick(1.0f / 60);
        EXPECT_EQ(log, c.frame1);
        log.clear();
        app.tick(1.0f / 60);
        EXPECT_EQ(log, c.frame2);
        app.RemoveSystem(a);
        app.RemoveSystem(b);
        log.clear();
        app.tick(1.0f / 60);
        // With "a" and "b" gone, only what a case added itself may still run.
        for (const auto& line : log) EXPECT_TRUE(line == "c" || line == "late") << line;
    }
}

class PrefsFileTest : public ::testing::Test {
protected:
    // Process id and test name keep runs side by side out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("prefs_test_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path() const { return (dir / "prefs.json").string(); }
};

TEST_F(PrefsFileTest, SurviveReloadWithTypes) {
    {
        Prefs p(path());
        p.SetString("PrefabKey4", "Shelem#1");
        p.SetInt("PrefabKey3", 2);
        p.SetFloat("vol", 0.5f);
        // Set and deleted before the save, so the key must not turn up in the file.
        p.SetString("gone", "x");
        p.DeleteKey("gone");
        EXPECT_TRUE(p.Save());
    }
    Prefs q(path());
    EXPECT_EQ(q.GetString("PrefabKey4"), "Shelem#1");
    EXPECT_EQ(q.GetInt("PrefabKey3"), 2);
    EXPECT_FLOAT_EQ(q.GetFloat("vol"), 0.5f);
    EXPECT_FALSE(q.HasKey("gone"));
    // The key holds a string, so asking for an int gives the fallback passed in and not a
    // converted value.
    EXPECT_EQ(q.GetInt("PrefabKey4", -1), -1) << "another type reads as the default";
    q.DeleteAll();
    q.Save();
    EXPECT_TRUE(Prefs(path()).entries().empty());
}

TEST_F(PrefsFileTest, KilledWriteLeavesPreviousFile) {
    {
        Prefs p(path());
        p.SetString("a", "old");
        ASSERT_TRUE(p.Save());
        p.SetString("a", "new");
        // Makes the next write stop partway, so that Save reports failure and the earlier file has
        // to survive.
        Prefs::CrashNextWriteAfter(5);
        EXPECT_FALSE(p.Save());
        // The process "dies" here: nothing more is written.
        Prefs::CrashNextWriteAfter(0);
    }
    // The setting belongs to the class and not to p, so it is put back here before anything else
    // writes.
    Prefs::CrashNextWriteAfter(-1);
    Prefs q(path());
    EXPECT_EQ(q.GetString("a"), "old");
}

TEST_F(PrefsFileTest, CorruptFileIsKeptAsideAndLogged) {
    { std::ofstream(path()) << "{not json"; }
    App app{{.echoLog = false}};
    App::Scope s(app);
    // The constructor reads the file, so the app's scope must already be open for the error to
    // land in its log.
    Prefs p(path());
    EXPECT_TRUE(p.entries().empty());
    EXPECT_EQ(app.log().Count(LogType::Error), 1u);
    EXPECT_TRUE(std::filesystem::exists(path() + ".corrupt"));
}

TEST_F(PrefsFileTest, SecureStorageIsOwnerOnly) {
    std::string p = (dir / "secure.json").string();
    {
        SecureStorage s(p);
        s.Set("PrefabKey1", "me@example.com");
        ASSERT_TRUE(s.Save());
    }
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // A new object reads the file again, so the value comes from disk and not from the first one's
    // memory.
    EXPECT_EQ(SecureStorage(p).Get("PrefabKey1").value_or(""), "me@example.com");
    EXPECT_FALSE(SecureStorage(p).Get("missing").has_value());
}

TEST_F(PrefsFileTest, AppSavesPrefsAtFrameEnd) {
    {
        App app{{.prefsPath = path()}};
        App::Scope s(app);
        app.prefs().SetInt("Language", 2);
        app.tick(0.016f);
        // Nothing calls Save here. The file is read while the app is still alive, so only the tick
        // can have written it.
        EXPECT_EQ(Prefs(path()).GetInt("Language"), 2);
    }
}

}  // namespace
