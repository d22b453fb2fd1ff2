// Component lookup by type id, the frame-call counts that keep the pass list, and log levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

struct Base : Cloneable<Base> {};
struct Derived : Base {};  // no Clone of its own: its copy is a Base
struct Leaf final : Cloneable<Leaf> {};
struct Other : Component {};
struct Ticker : Cloneable<Ticker> {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(ComponentLookup, FindsByExactTypeAndByEveryBaseAndSkipsTheRest) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    auto* go = GameObject::Create("go");
    auto* other = go->AddComponent<Other>();
    auto* derived = go->AddComponent<Derived>();
    auto* leaf = go->AddComponent<Leaf>();
    // Twice each, so the answer remembered for a type is the one given the first time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(go->GetComponent<Other>(), other);
        EXPECT_EQ(go->GetComponent<Derived>(), derived);
        EXPECT_EQ(go->GetComponent<Base>(), derived) << "a base finds a derived component";
        EXPECT_EQ(go->GetComponent<Leaf>(), leaf);
        EXPECT_EQ(go->GetComponent<Component>(), other);
        EXPECT_EQ(go->GetComponent<Ticker>(), nullptr);
        EXPECT_EQ(go->GetComponents<Base>().size(), 1u);
        EXPECT_EQ(go->GetComponents<Component>().size(), 3u);
    }

    GameObject* copy = GameObject::Instantiate(go);
    EXPECT_NE(copy->GetComponent<Leaf>(), nullptr) << "a clone is found by its type";
    EXPECT_NE(copy->GetComponent<Base>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Derived>(), nullptr) << "the clone of Derived is made by Base's Clone";
}

TEST(FrameCallCounts, ObjectsWithoutFrameCallsComeAndGoAroundRunningOnes) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    auto* table = GameObject::Create("table");
    auto* ticker = GameObject::Create("t", table)->AddComponent<Ticker>();
    auto frame = [&] { app.tick(1.0f / 60); };
    frame();
    ASSERT_EQ(ticker->updates, 1);

    // Plain objects made, moved, hidden and destroyed beside it change nothing for it.
    std::vector<GameObject*> cards;
    for (int i = 0; i < 5; ++i) cards.push_back(GameObject::Create("card", table));
    cards[0]->transform().SetAsFirstSibling();
    cards[1]->SetActive(false);
    GameObject::DestroyImmediate(cards[2]);
    GameObject::Destroy(cards[3]);
    frame();
    EXPECT_EQ(ticker->updates, 2);

    // An object with a frame call moved under a hidden one stops, and runs again once back.
    auto* shelf = GameObject::Create("shelf");
    shelf->SetActive(false);
    ticker->transform().SetParent(&shelf->transform(), false);
    frame();
    EXPECT_EQ(ticker->updates, 2);
    ticker->transform().SetParent(&cards[4]->transform(), false);
    frame();
    EXPECT_EQ(ticker->updates, 3);

    // One added under a plain object joins from the next frame; its clone does too.
    auto* late = cards[4]->AddComponent<Ticker>();
    GameObject* copy = GameObject::Instantiate(cards[4], table);
    frame();
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(copy->GetComponent<Ticker>()->updates, 1);

    // Hiding the plain parent stops what is under it; destroying one component leaves the others.
    cards[4]->SetActive(false);
    frame();
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(ticker->updates, 4);
    cards[4]->SetActive(true);
    Ref<Ticker> gone(late);
    GameObject::Destroy(late);
    frame();
    EXPECT_FALSE(gone);
    EXPECT_EQ(ticker->updates, 5);
    EXPECT_EQ(copy->GetComponent<Ticker>()->updates, 3);
    GameObject::DestroyImmediate(cards[4]);
    frame();
    EXPECT_EQ(copy->GetComponent<Ticker>()->updates, 4);
}

TEST(LogLevel, LinesBelowTheLevelAreNeitherBuiltCountedNorHeard) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    std::vector<std::string> heard;
    app.log().messageReceived.Add([&](const std::string& m, const std::string&, LogType) { heard.push_back(m); });
    int built = 0;
    auto make = [&] {
        ++built;
        return std::string("line");
    };

    Debug::Log(make);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(app.log().Count(LogType::Log), 1u);

    app.log().level = LogType::Warning;
    EXPECT_FALSE(Debug::Enabled(LogType::Log));
    EXPECT_TRUE(Debug::Enabled(LogType::Error));
    Debug::Log(make);
    Debug::Log("plain");
    Debug::LogWarning("kept");
    Debug::LogError("kept too");
    EXPECT_EQ(built, 1) << "a line below the level is not built";
    EXPECT_EQ(app.log().Count(LogType::Log), 1u);
    EXPECT_EQ(app.log().ErrorCount(), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"line", "kept", "kept too"}));
}

}  // namespace
