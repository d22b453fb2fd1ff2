/*
 * Opens, answers and closes dialog windows in a live App and checks which events fire, how often
 * and in what order. Handlers append a word to a vector, so one comparison covers both count and
 * order. Only the timed close needs ticks; the other effects must be in place as soon as the call
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

class KitTest : public ::testing::Test {
protected:
    App app{{.name = "kit", .echoLog = false}};
    App::Scope scope{app};
    std::vector<std::string> log;
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(1.0f / 60);
    }
};

TEST_F(KitTest, NotificationDialogOpensClosesAndTimesOut) {
    auto* go = GameObject::Create("ErrorDialog");
    auto* d = go->AddComponent<ui::NotificationDialog>();
    d->titleObject = GameObject::Create("title", go)->AddComponent<ui::Text>();
    d->descriptionObject = GameObject::Create("desc", go)->AddComponent<ui::Text>();
    d->onOpen.Add([&] { log.push_back("open"); });
    d->onClose.Add([&] { log.push_back("close"); });
    go->SetActive(false);  // laid out hidden
    d->Show("", "Invalid number of cards 53");
    EXPECT_TRUE(d->isOn());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(d->descriptionObject->text, "Invalid number of cards 53");
    EXPECT_EQ(d->titleObject->text, "");
    d->OpenWindow();  // already open: no second event
    d->CloseWindow();
    d->CloseWindow();
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(log, (std::vector<std::string>{"open", "close"}));

    // At 1/60 s per tick the window stays open for 119 ticks and closes on the 120th. The log then
    // holds four entries, because the timed close fires onClose like a manual one.
    d->timer = 2;
    d->OpenWindow();
    Tick(119);
    EXPECT_TRUE(d->isOn());
    Tick();
    EXPECT_FALSE(d->isOn());
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(KitTest, ModalWindowButtonsConfirmAndCancel) {
    auto* go = GameObject::Create("QuitConfirmation");
    go->SetActive(false);
    auto* yes = GameObject::Create("yes", go)->AddComponent<ui::Button>();
    auto* no = GameObject::Create("no", go)->AddComponent<ui::Button>();
    auto* w = go->AddComponent<ui::ModalWindow>();
    w->confirmButton = yes;
    w->cancelButton = no;
    // Called after both button fields are set, since these are the buttons it connects to Confirm
    // and Cancel.
    w->WireButtons();
    w->onConfirm.Add([&] { log.push_back("confirm"); });
    w->onCancel.Add([&] { log.push_back("cancel"); });
    w->onClose.Add([&] { log.push_back("close"); });
    w->titleText = "Quit?";
    w->titleObject = GameObject::Create("title", go)->AddComponent<ui::Text>();
    EXPECT_FALSE(yes->Click());  // hidden window: its buttons take no clicks
    w->OpenWindow();
    EXPECT_EQ(w->titleObject->text, "Quit?");
    EXPECT_TRUE(yes->Click());
    EXPECT_FALSE(w->isOn());
    w->OpenWindow();
    // Cancelling still fires onCancel but leaves the window open, so no second "close" appears in
    // the log.
    w->closeOnCancel = false;
    no->Click();
    EXPECT_TRUE(w->isOn());
    w->WireButtons();  // rewiring does not double the handlers
    no->Click();
    // Two clicks on "no" give two entries. Had the second WireButtons call added another handler,
    // the last click would have logged "cancel" twice.
    EXPECT_EQ(log, (std::vector<std::string>{"confirm", "close", "cancel", "cancel"}));
}

TEST_F(KitTest, ConfirmDialogRunsOneAnswerOnce) {
    struct Case {
        int action;  // 0 confirm, 1 cancel, 2 closed otherwise
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {{0, {"yes"}}, {1, {"no"}}, {2, {}}};
    for (const auto& c : cases) {
        auto* d = GameObject::Create("confirm")->AddComponent<ui::ConfirmDialog>();
        std::vector<std::string> got;
        d->Ask("Leave", "Leave the table?", [&] { got.push_back("yes"); }, [&] { got.push_back("no"); });
        EXPECT_TRUE(d->pending());
        EXPECT_EQ(d->descriptionText, "Leave the table?");
        if (c.action == 0) d->Confirm();
        else if (c.action == 1) d->Cancel();
        else d->CloseWindow();
        EXPECT_FALSE(d->pending());
        // The question is already settled, by an answer or by closing, so neither call may run a
        // callback now.
        d->Confirm();
        d->Cancel();
        EXPECT_EQ(got, c.expected) << c.action;
    }
    // An answer may ask the next question.
    auto* d = GameObject::Create("chain")->AddComponent<ui::ConfirmDialog>();
    int second = 0;
    // The inner Ask runs while the first Confirm is still in progress. That Confirm must not close
    // the window or drop the callback after the new question has taken its place, or the second
    // answer would be lost.
    d->Ask("a", "first?", [&] { d->Ask("b", "second?", [&] { ++second; }); });
    d->Confirm();
    EXPECT_TRUE(d->isOn());
    EXPECT_EQ(d->titleText, "b");
    d->Confirm();
    EXPECT_EQ(second, 1);
}

}  // namespace
