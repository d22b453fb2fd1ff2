// The table chat's remote calls between members of a room: shown beside the sender's seat on
// every screen, and ignored when the seat they carry is not the sender's own.
#include "core/constants/Keys.h"
#include "testing/online_test_rig.h"
#include "core/widgets/MessageManager.h"

namespace {

// Sets up one chat widget for each member of a room. The texts and emojis are indexed first by
// peer and then by screen index, so one call can be checked on every screen.
class ChatCallsTest : public onl::OnlineRig {
protected:
    std::vector<MessageManager*> chat;
    std::vector<std::array<ui::Text*, 4>> texts;
    std::vector<std::array<engine::GameObject*, 4>> emojis;

    void SetUp() override {
        // Peers 0 and 1 take seats 0 and 1; -1 makes the third a watcher.
        MakeRoom({0, 1, -1});
        // Sized before the builds, since the callbacks write straight into element i.
        chat.resize(peers.size());
        texts.resize(peers.size());
        emojis.resize(peers.size());
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Build(i, [&, i](onl::Peer& p) {
                auto* go = engine::GameObject::Create("Chat", p.root);
                chat[i] = go->AddComponent<MessageManager>();
                chat[i]->MultiGame = p.table;
                for (int k = 0; k < 4; ++k) {
                    texts[i][k] = engine::GameObject::Create("Msg" + std::to_string(k), go)->AddComponent<ui::Text>();
                    chat[i]->ChatMessage[k] = texts[i][k];
                    emojis[i][k] = engine::GameObject::Create("Emojis" + std::to_string(k), go);
                    // The emojis start switched off, so an active child can only come from a
                    // received call. The child's position is the emoji's number.
                    for (int n = 0; n < 6; ++n)
                        engine::GameObject::Create("E" + std::to_string(n), emojis[i][k])->SetActive(false);
                    chat[i]->Emojis[k] = emojis[i][k];
                }
            });
        }
        SeatAll();
        // Phrases are stored under the GameChat key followed by their number, so this is the
        // phrase sent by OnSendChatClicked(0).
        Do(1, [] { engine::App::Current().prefs().SetString(std::string(Keys::GameChat) + "0", "Salam"); });
        Step(2);
    }
    bool EmojiShown(std::size_t peer, int index, int n) {
        return emojis[peer][index]->transform().GetChild(n)->gameObject()->activeSelf();
    }
    void ClearTexts() {
        for (auto& row : texts)
            for (auto* t : row) t->text.clear();
    }
};

TEST_F(ChatCallsTest, PhraseAndEmojiShowBesideTheSendersSeatOnEveryScreen) {
    Do(1, [&] { chat[1]->OnSendChatClicked(0); });
    Step(4);
    // Seat 1 sits at screen index 1 for seat 0, 0 for itself and 1 for the watcher.
    EXPECT_EQ(texts[0][1]->text, "Salam");
    EXPECT_EQ(texts[1][0]->text, "Salam");
    EXPECT_EQ(texts[2][1]->text, "Salam");

    Do(0, [&] { chat[0]->OnSendEmojiClicked(2); });
    Step(4);
    // The sender has seat 0, which is index 0 on its own screen and for the watcher, but (0 - 1 +
    // 4) % 4 = 3 as seen from seat 1.
    EXPECT_TRUE(EmojiShown(0, 0, 2));
    EXPECT_TRUE(EmojiShown(1, 3, 2));
    EXPECT_TRUE(EmojiShown(2, 0, 2));
}

TEST_F(ChatCallsTest, CallsCarryingAnotherSeatAreIgnored) {
    struct Case {
        const char* what;
        std::size_t from;
        const char* call;
        // A valid call carries the text, or the emoji number as a byte, followed by the claimed
        // seat as a 32-bit integer.
        std::vector<net::Value> args;
    };
    // These calls are sent directly and not through the chat buttons, so the seat argument can
    // differ from the sender's own. The last case swaps the two arguments to give them the wrong
    // types.
    const std::vector<Case> cases = {
        {"watcher speaking for seat 1", 2, "OnChatReceived", {net::Value("spam"), net::Value(std::int32_t(1))}},
        {"seat 1 speaking for seat 0", 1, "OnChatReceived", {net::Value("spam"), net::Value(std::int32_t(0))}},
        {"seat 0 with a seat beyond the table", 0, "OnChatReceived", {net::Value("spam"), net::Value(std::int32_t(7))}},
        {"watcher's emoji for seat 0", 2, "OnEmojiReceived", {net::Value(std::uint8_t(1)), net::Value(std::int32_t(0))}},
        {"seat 0's emoji for seat 1", 0, "OnEmojiReceived", {net::Value(std::uint8_t(1)), net::Value(std::int32_t(1))}},
        {"wrong argument types", 0, "OnChatReceived", {net::Value(std::int32_t(0)), net::Value("spam")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier case may have shown, so a failure is reported only for the case
        // that caused it.
        ClearTexts();
        // The target All includes the sender, so its own screen must ignore the call as well.
        Do(c.from, [&] { C(c.from).Rpc(c.call, net::RpcTarget::All, c.args); });
        Step(4);
        for (std::size_t i = 0; i < peers.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(texts[i][k]->text.empty()) << "peer " << i << " index " << k;
                EXPECT_FALSE(EmojiShown(i, k, 1)) << "peer " << i << " index " << k;
            }
    }
    // The same call for the sender's own seat is shown.
    Do(1, [&] { C(1).Rpc("OnChatReceived", net::RpcTarget::All, {net::Value("ok"), net::Value(std::int32_t(1))}); });
    Step(4);
    // Proves that such direct calls do arrive; without this, the checks above would also pass if
    // nothing were delivered.
    EXPECT_EQ(texts[0][1]->text, "ok");
}

}  // namespace
