// The argument records go out under the field names the backend's functions read, and the
// notice texts fill their numbered places.
#include <gtest/gtest.h>

#include "backend/ServerFunctions.h"
#include "backend/TextFormat.h"

namespace {

using Json = nlohmann::json;

// Each row holds a backend function's name, the JSON its record turns into, the JSON expected, and
// the record's Event and Entity constants. The loop compares the JSON as a whole, so an extra,
// absent or misspelt key fails the row just as a wrong value does.
TEST(ServerFunctionsTest, RecordsCarryTheFieldNamesTheBackendReads) {
    using F = ServerFunctions;
    // `sent` is a Json, so filling a row from a record runs that record's own conversion; this is
    // the step under test.
    struct Case {
        const char* function;
        Json sent;
        Json expected;
        bool event;
        bool entity;
    };
    // Key spelling differs between functions and is case-sensitive: DecideProfilePicture sends
    // "PlayFabId" but DeletePlayer sends "PlayFabID", and TransferLeadership uses lower-case
    // "target" and "group_id". Making them uniform would break the match.
    const std::vector<Case> cases = {
        {F::DecideProfilePicture::Function, F::DecideProfilePicture{"A1", "Y"}, {{"PlayFabId", "A1"}, {"Decision", "Y"}},
         F::DecideProfilePicture::Event, F::DecideProfilePicture::Entity},
        {F::ConsumeVIP::Function, F::ConsumeVIP{"I1", 2}, {{"ItemID", "I1"}, {"ItemIndex", 2}}, F::ConsumeVIP::Event,
         F::ConsumeVIP::Entity},
        {F::ConsumeCoinpack::Function, F::ConsumeCoinpack{"I2", 500}, {{"ItemID", "I2"}, {"Amount", 500}},
         F::ConsumeCoinpack::Event, F::ConsumeCoinpack::Entity},
        {F::PurchaseVIP::Function, F::PurchaseVIP{1, 18000}, {{"ItemIndex", 1}, {"Price", 18000}}, F::PurchaseVIP::Event,
         F::PurchaseVIP::Entity},
        {F::CancelVIP::Function, F::CancelVIP{4510}, {{"Refund", 4510}}, F::CancelVIP::Event, F::CancelVIP::Entity},
        {F::SendFriendRequest::Function, F::SendFriendRequest{"B2", "Ana", "Farsi"},
         {{"FriendPlayFabId", "B2"}, {"Name", "Ana"}, {"Language", "Farsi"}}, F::SendFriendRequest::Event,
         F::SendFriendRequest::Entity},
        {F::AcceptFriendRequest::Function, F::AcceptFriendRequest{"B2"}, {{"FriendPlayFabId", "B2"}},
         F::AcceptFriendRequest::Event, F::AcceptFriendRequest::Entity},
        {F::DenyFriendRequest::Function, F::DenyFriendRequest{"B2"}, {{"FriendPlayFabId", "B2"}},
         F::DenyFriendRequest::Event, F::DenyFriendRequest::Entity},
        {F::BanRequest::Function, F::BanRequest{"C3"}, {{"PlayerPlayFabId", "C3"}}, F::BanRequest::Event,
         F::BanRequest::Entity},
        {F::DeletePlayer::Function, F::DeletePlayer{"A1"}, {{"PlayFabID", "A1"}}, F::DeletePlayer::Event,
         F::DeletePlayer::Entity},
        {F::TransferAccountRequest::Function, F::TransferAccountRequest{"D4"}, {{"ID", "D4"}},
         F::TransferAccountRequest::Event, F::TransferAccountRequest::Entity},
        {F::TransferAccount::Function, F::TransferAccount{"D4", "Old"}, {{"ID", "D4"}, {"Name", "Old"}},
         F::TransferAccount::Event, F::TransferAccount::Entity},
        {F::TransferGroup::Function, F::TransferGroup{"D4"}, {{"ID", "D4"}}, F::TransferGroup::Event,
         F::TransferGroup::Entity},
        {F::TransferLeadership::Function, F::TransferLeadership{"T5", "G6"}, {{"target", "T5"}, {"group_id", "G6"}},
         F::TransferLeadership::Event, F::TransferLeadership::Entity},
    };
    // The expected pair is (Event, Entity), written out by hand so that a changed constant in a
    // record shows up here. Entity is true for the two group functions, TransferGroup and
    // TransferLeadership.
    const std::map<std::string, std::pair<bool, bool>> flags = {
        {"DecideProfilePicture", {true, false}}, {"ConsumeVIP", {true, false}},
        {"ConsumeCoinpack", {false, false}},     {"PurchaseVIP", {true, false}},
        {"CancelVIP", {true, false}},            {"SendFriendRequest", {true, false}},
        {"AcceptFriendRequest", {false, false}}, {"DenyFriendRequest", {true, false}},
        {"BanRequest", {false, false}},          {"DeletePlayer", {true, false}},
        {"TransferAccountRequest", {true, false}}, {"TransferAccount", {true, false}},
        {"TransferGroup", {true, true}},         {"TransferLeadership", {true, true}},
    };
    // Equal sizes, together with the lookup of each name below, mean that a function added to one
    // table must be added to the other.
    ASSERT_EQ(cases.size(), flags.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.sent, c.expected);
        // An assertion rather than an expectation: it ends the test before at() would throw on an
        // unknown name.
        ASSERT_TRUE(flags.count(c.function));
        EXPECT_EQ(c.event, flags.at(c.function).first);
        EXPECT_EQ(c.entity, flags.at(c.function).second);
    }
}

// Format puts args[n] in place of {n}; a place whose number has no argument becomes empty text.
TEST(TextFormatTest, PlacesAreFilledOrLeftEmpty) {
    struct Case {
        std::string pattern;
        std::vector<std::string> args;
        std::string expected;
    };
    // The later rows fix what is left alone: doubled braces shrink to single ones, while {x}, a
    // lone brace and an unclosed place stay as written. The last number is too large for 64 bits,
    // and its place stays as plain text instead of wrapping round to some argument.
    const std::vector<Case> cases = {
        {"for {0} days. Reason: {1}", {"2", "Spam"}, "for 2 days. Reason: Spam"},
        {"for {0} days. Reason: {1}", {"7"}, "for 7 days. Reason: "},
        {"{1} before {0}, {0} again", {"a", "b"}, "b before a, a again"},
        {"{{0}} stays, {x} and { too, }", {"a"}, "{0} stays, {x} and { too, }"},
        {"open {0", {"a"}, "open {0"},
        {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFormat::Format(c.pattern, c.args), c.expected) << c.pattern;
}

}  // namespace
