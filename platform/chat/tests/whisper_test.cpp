/*
 * Checks who gets a whisper, who may read it back later, and what makes the service refuse one.
 * Live whispers and history answers land in the same list, H(i).whispers, so a test clears it
 * before asking for history. Refusals are collected in H(i).refused of the player who asked.
 */
#include "platform/chat/tests/ChatFixture.h"

using namespace chattest;

namespace {

class WhisperTest : public ChatFixture {};

TEST_F(WhisperTest, AWhisperReachesOnlyItsRecipientAndHistoryHoldsOnlyWhatWasAddressedToTheUser) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    auto c = AddPlayer("C000000000000003", false);  // offline for now
    Settle();
    C(a).SendWhisper(ids[a], "own copy", {{"sender", ids[b]}});
    C(a).SendWhisper(ids[b], "hello b", {{"sender", ids[a]}});
    C(a).SendWhisper(ids[c], "hello c");
    Settle();

    ASSERT_EQ(H(a).whispers.size(), 1u) << "a whisper does not come back; the own copy does";
    EXPECT_EQ(H(a).whispers[0].Content, "own copy");
    ASSERT_EQ(H(b).whispers.size(), 1u);
    // A copy, not a reference: the list it comes from is cleared before the comparison with the
    // history.
    const chat::Whisper live = H(b).whispers[0];
    EXPECT_TRUE(live.IsNew);
    EXPECT_EQ(live.Sender, ids[a]);
    EXPECT_EQ(live.Recipient, ids[b]);

    // History: the same id and time, marked old, and only what was addressed to the asker.
    H(b).whispers.clear();
    C(b).Send(chat::wire::OpWhisperHistory{ids[b], false});
    // Asks for whispers addressed to a, which b may not read: it adds one refusal and no whisper.
    C(b).Send(chat::wire::OpWhisperHistory{ids[a], false});
    Settle();
    ASSERT_EQ(H(b).whispers.size(), 1u);
    EXPECT_EQ(H(b).whispers[0].Id, live.Id);
    EXPECT_EQ(H(b).whispers[0].SentAt, live.SentAt);
    EXPECT_FALSE(H(b).whispers[0].IsNew);
    EXPECT_EQ(H(b).refused.size(), 1u) << "another user's whispers cannot be read";

    // The offline recipient finds it in its history.
    Connect(c);
    C(c).Send(chat::wire::OpWhisperHistory{ids[c], false});
    Settle();
    ASSERT_EQ(H(c).whispers.size(), 1u);
    EXPECT_EQ(H(c).whispers[0].Content, "hello c");
}

TEST_F(WhisperTest, BansMutesAndLimitsRefuseWhispers) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    Settle();
    // One character over the limit, the shortest text that must be refused.
    const std::string longText(chat::MaxWhisperLength + 1, 'x');
    struct Case {
        const char* what;
        std::function<void()> arrange;
        chat::wire::OpWhisper whisper;
        bool delivered;
    };
    // Each arrange runs inside the loop, after the reset there, so a case sets only what differs
    // from the plain one.
    const std::vector<Case> cases = {
        {"plain", [] {}, {ids[b], "hi", {}}, true},
        {"recipient banned the sender", [&] { directory.SetBanned(ids[b], ids[a]); }, {ids[b], "hi", {}}, false},
        {"sender banned the recipient", [&] { directory.SetBanned(ids[a], ids[b]); }, {ids[b], "hi", {}}, false},
        {"muted sender", [&] { directory.SetChatMuted(ids[a]); }, {ids[b], "hi", {}}, false},
        {"muted sender, control whisper", [&] { directory.SetChatMuted(ids[a]); }, {ids[b], "N", {{"Action", "3"}}}, true},
        {"muted sender, own copy", [&] { directory.SetChatMuted(ids[a]); }, {ids[a], "note", {}}, true},
        {"over the limit", [] {}, {ids[b], longText, {}}, false},
        {"unknown recipient", [] {}, {"FFFF000000000000", "hi", {}}, false},
        {"empty text", [] {}, {ids[b], "", {}}, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The cases share one directory: without this reset, the ban of the second case would also
        // block every later whisper to b.
        directory.SetBanned(ids[b], ids[a], false);
        directory.SetBanned(ids[a], ids[b], false);
        directory.SetChatMuted(ids[a], false);
        cs.arrange();
        for (auto i : {a, b}) H(i).whispers.clear(), H(i).refused.clear();
        // Sent as a bare operation, because SendWhisper turns down a long text itself and the
        // service's answer would go untested.
        C(a).Send(cs.whisper);
        Settle();
        // The own copy arrives at a; any other case, the unknown recipient included, is counted at
        // b.
        std::size_t got = H(cs.whisper.recipient == ids[a] ? a : b).whispers.size();
        EXPECT_EQ(got, cs.delivered ? 1u : 0u);
        // A refused whisper must be reported exactly once, a delivered one not at all.
        EXPECT_EQ(H(a).refused.size(), cs.delivered ? 0u : 1u);
    }
    EXPECT_EQ(C(a).SendWhisper(ids[b], longText), 0u) << "the client does not send it either";
}

}  // namespace
