// Server functions: grants paid once, prices and refunds computed by the service, identities from
// the session.
#include "platform/backend/tests/BackendFixture.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace backendtest {
namespace {

// Calls the server functions as three signed-in apps and checks that the service, not the caller,
// decides what is paid and to whom. A test first sets up the operator's side, such as price lists,
// granted items or coins, then sends a call that often carries a false amount or someone else's
// id. It then reads the answer, the balance and the stored user data, which must agree with each
// other. Refusals come in two forms: a failed call with a code, or a successful call whose answer
// holds an Error. Time moves only when a test advances the service's clock.
class FunctionsTest : public BackendFixture {
protected:
    void SetUp() override { ids = Players(3); }
    Json Fn(std::size_t i, const std::string& name, Json param = nullptr) {
        return Ok(i, "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(param)}});
    }
    // For calls that fail as a whole. A refusal that the function reports inside its answer
    // arrives through Fn instead and is read from the Error field.
    Error FnFail(std::size_t i, const std::string& name, Json param, int code) {
        return Fail(i, "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(param)}}, code);
    }
    // A missing key and an empty value both read as "", so a comparison with "" means cleared or
    // never set.
    std::string Value(std::size_t i, const std::string& key) {
        Json d = UserData(i);
        return d.contains(key) ? d[key]["Value"].get<std::string>() : "";
    }
    std::vector<std::string> ids;
};

// A small JPEG of one grey, as Base64 text; `grey` tells pictures apart.
std::string Jpeg(std::uint8_t grey) {
    web::Texture t(8, 8);
    // Four bytes make a pixel: indexes 0, 1 and 2 take the grey, while index 3, and every fourth
    // one after it, is held at 255.
    for (std::size_t i = 0; i < t.pixels().size(); ++i) t.pixels()[i] = (i % 4 == 3) ? 255 : grey;
    return web::Base64::Encode(t.EncodeToJPG(75));
}

TEST_F(FunctionsTest, WelcomeAndDailyRewardsArePaidOncePerReason) {
    EXPECT_EQ(Fn(0, "ClaimWelcomeBonus")["FunctionResult"]["Coins"], 2000);
    // A repeated claim is not an error; it answers Granted false, and the balance below shows that
    // nothing more was paid.
    EXPECT_EQ(Fn(0, "ClaimWelcomeBonus")["FunctionResult"]["Granted"], false);
    EXPECT_EQ(Coins(0), 2000);

    Admin().SetTitleData("DailyRewards", "100,200,300");
    // These two values are here to be wiped: the daily claim clears them, as the empty reads below
    // show.
    Ok(0, "UpdateUserData", {{"Data", {{"NumberOfKicks", "2"}, {"RecentOpponents", "A,B"}}}});
    Json d1 = Fn(0, "ClaimDailyReward")["FunctionResult"];
    EXPECT_EQ(d1["Day"], 1);
    EXPECT_EQ(d1["Coins"], 100);
    EXPECT_EQ(Fn(0, "ClaimDailyReward")["FunctionResult"]["Granted"], false);
    EXPECT_EQ(Value(0, "LastRewardValue"), "1");
    // The stored time is midnight of the service's day.
    EXPECT_EQ(Value(0, "LastRewardTime"), "2027-01-15T00:00:00.0000000Z");
    EXPECT_EQ(Value(0, "NumberOfKicks"), "");
    EXPECT_EQ(Value(0, "RecentOpponents"), "");
    // The service's calendar decides: the next day is day 2, a missed day starts over.
    service->AdvanceClock(86400);
    // After a jump of a day or more the tests sign in again before the next call; the one-minute
    // step in the name test goes without.
    SignInAgain(1);
    EXPECT_EQ(Fn(0, "ClaimDailyReward")["FunctionResult"]["Day"], 2);
    // Two days on, one day was missed, so the streak falls back to day 1 and pays 100, not 300.
    service->AdvanceClock(2 * 86400);
    SignInAgain(1);
    EXPECT_EQ(Fn(0, "ClaimDailyReward")["FunctionResult"]["Day"], 1);
    // The welcome bonus, day 1, day 2 and day 1 again: 2400 in all.
    EXPECT_EQ(Coins(0), 2000 + 100 + 200 + 100);
}

TEST_F(FunctionsTest, CoinPacksPayTheCatalogueAmountOnce) {
    Admin().PutCatalogItem({.itemId = "CoinPack2", .itemClass = "Shop", .displayName = "5000", .coins = 5000});
    std::string pack = Admin().GrantItem(ids[0], "CoinPack2");
    // The Amount sent by the client has no effect: 999999 is asked for and the catalogue's 5000 is
    // paid.
    Json r = Fn(0, "ConsumeCoinpack", {{"ItemID", pack}, {"Amount", 999999}})["FunctionResult"];
    EXPECT_EQ(r["Amount"], 5000);
    EXPECT_EQ(r["Coins"]["Balance"], 5000);
    // The first call used the pack up, so its id no longer names an item. This is what stops a
    // second payment.
    FnFail(0, "ConsumeCoinpack", {{"ItemID", pack}, {"Amount", 5000}}, Code::ItemNotFound);
    // Another player's pack is not the caller's to redeem.
    std::string theirs = Admin().GrantItem(ids[1], "CoinPack2");
    // Answers as if the pack did not exist, the same code as for a used one, and neither balance
    // moves.
    FnFail(0, "ConsumeCoinpack", {{"ItemID", theirs}, {"Amount", 5000}}, Code::ItemNotFound);
    EXPECT_EQ(Coins(0), 5000);
    EXPECT_EQ(Coins(1), 0);
    // An award of no catalogue pays what the operator wrote in it.
    std::string award = Admin().GrantCustomItem(ids[0], {.itemId = "Award1", .itemClass = "Award", .displayName = "700"});
    // The display name "700" is read as the amount, and the 1 in the call is ignored.
    EXPECT_EQ(Fn(0, "ConsumeCoinpack", {{"ItemID", award}, {"Amount", 1}})["FunctionResult"]["Amount"], 700);
    std::string note = Admin().GrantCustomItem(ids[0], {.itemId = "Msg", .itemClass = "Message", .displayName = "Hi|Salam"});
    // An item of another class is refused even though the caller owns it.
    FnFail(0, "ConsumeCoinpack", {{"ItemID", note}, {"Amount", 1}}, Code::NotAllowed);
    EXPECT_EQ(Coins(0), 5700);
}

TEST_F(FunctionsTest, VipPriceAndRefundAreTheServices) {
    // Two lists with four prices each, one per level. At index 1 a first-time buyer pays 9000 and
    // others pay 18000, so the price charged tells which list was used.
    Admin().SetTitleData("SaleRoyalFirstTime", "3000,9000,30000,60000");
    Admin().SetTitleData("VipCost", "5000,18000,60000,120000");
    Admin().AddCoins(ids[0], 10000);
    FnFail(0, "PurchaseVIP", {{"ItemIndex", 1}, {"Price", 1}}, Code::WrongPrice);
    // The price sent must match the buyer's own list. Even the higher regular price is refused, so
    // a client with an outdated offer is not charged a sum it did not show correctly.
    FnFail(0, "PurchaseVIP", {{"ItemIndex", 1}, {"Price", 18000}}, Code::WrongPrice);
    EXPECT_EQ(Value(0, "VipExpiry"), "");
    EXPECT_EQ(Coins(0), 10000);
    // The offer quotes what the purchase will take: the first-time prices, no refund yet.
    Json offer = Fn(0, "GetVipOffer", Json::object())["FunctionResult"];
    EXPECT_EQ(offer["Prices"], Json::array({3000, 9000, 30000, 60000}));
    EXPECT_EQ(offer["Refund"], 0);
    EXPECT_EQ(offer["Vip"], false);
    // Sends back the quoted 9000, which leaves 1000 of the 10000 coins. Level 1 runs 30 days, from
    // 15 January to 14 February.
    Json p = Fn(0, "PurchaseVIP", {{"ItemIndex", 1}, {"Price", offer["Prices"][1]}})["FunctionResult"];
    EXPECT_EQ(p["VipExpiry"], "2027-02-14T00:00:00Z");
    EXPECT_EQ(Value(0, "VipIndex"), "1");
    EXPECT_EQ(Coins(0), 1000);
    // No longer a first-time buyer: the refund counts today's price of the level.
    service->AdvanceClock(15 * 86400);
    SignInAgain(1);
    offer = Fn(0, "GetVipOffer", Json::object())["FunctionResult"];
    EXPECT_EQ(offer["Prices"], Json::array({5000, 18000, 60000, 120000}));
    EXPECT_EQ(offer["Refund"], 4510) << "the refund the cancel pays now";
    EXPECT_EQ(offer["Vip"], true);
    EXPECT_EQ(offer["VipIndex"], 1);
    // The Refund in the call is ignored. The service pays the same 4510 that its offer quoted, so
    // the balance goes from 1000 to 5510.
    Json c = Fn(0, "CancelVIP", {{"Refund", 999999}});
    EXPECT_EQ(c["FunctionResult"]["Refund"], 4510);
    EXPECT_EQ(Coins(0), 5510);
    // Cancelling moves the expiry to the present moment, 15 days after the start, instead of
    // erasing it.
    EXPECT_EQ(Value(0, "VipExpiry"), "2027-01-30T00:00:00Z");
    // With the membership over there is nothing left to refund, and the answer says so without
    // failing the call.
    Json again = Fn(0, "CancelVIP", {{"Refund", 4510}});
    EXPECT_EQ(again["Error"]["Error"], "NotVip");
    EXPECT_EQ(Coins(0), 5510);
    // A list shorter than four is not used.
    Admin().SetTitleData("VipCost", "1,2,3");
    FnFail(0, "PurchaseVIP", {{"ItemIndex", 0}, {"Price", 1}}, Code::WrongPrice);
    // The regular 5000 still holds for level 0, not the 1 from the short list nor the first-time
    // 3000. That takes 5510 down to 510.
    Fn(0, "PurchaseVIP", {{"ItemIndex", 0}, {"Price", 5000}});
    EXPECT_EQ(Coins(0), 510);
}

TEST_F(FunctionsTest, AVipItemBecomesMembership) {
    Admin().PutCatalogItem({.itemId = "VIP2", .itemClass = "VIP", .displayName = "VIP 2"});
    std::string item = Admin().GrantItem(ids[0], "VIP2");
    // The item sets the level: the call says 3, but the item is for level 2.
    EXPECT_EQ(Fn(0, "ConsumeVIP", {{"ItemID", item}, {"ItemIndex", 3}})["FunctionResult"]["VipIndex"], 2);
    // 120 days from 15 January.
    EXPECT_EQ(Value(0, "VipExpiry"), "2027-05-15T00:00:00Z");
    // Refused because the item is spent, even though the index is right this time.
    FnFail(0, "ConsumeVIP", {{"ItemID", item}, {"ItemIndex", 2}}, Code::ItemNotFound);
    EXPECT_TRUE(Ok(0, "GetUserInventory")["Inventory"].empty());
}

TEST_F(FunctionsTest, ALeaguePrizeIsClaimedOncePerGame) {
    // Prizes wait in the player's data under one key per game, and claiming empties that key. The
    // Hokm prize and the Shelem XP are set as well, to show that a claim touches neither.
    Admin().SetUserData(ids[0], "RewardCoinShelem", "5000", true);
    Admin().SetUserData(ids[0], "RewardCoinHokm", "700", true);
    Admin().SetUserData(ids[0], "RewardXPShelem", "50", true);
    EXPECT_EQ(Fn(0, "ClaimLeaguePrize", {{"Game", "Shelem"}})["FunctionResult"]["Coins"], 5000);
    EXPECT_EQ(Fn(0, "ClaimLeaguePrize", {{"Game", "Shelem"}})["FunctionResult"]["Granted"], false);
    EXPECT_EQ(Coins(0), 5000);
    EXPECT_EQ(Value(0, "RewardCoinShelem"), "");
    EXPECT_EQ(Value(0, "RewardCoinHokm"), "700");
    EXPECT_EQ(Value(0, "RewardXPShelem"), "50");
    // An unknown game is refused instead of being turned into a key that happens to be empty.
    FnFail(0, "ClaimLeaguePrize", {{"Game", "Poker"}}, Code::InvalidParams);
}

TEST_F(FunctionsTest, ReferralPaysOnceForAnExistingReferrer) {
    // The function takes an array with the referrer's id first. This id has the right form but
    // belongs to nobody.
    Json bad = Fn(0, "ReferPrize", {"0123456789ABCDEF", "me"});
    EXPECT_EQ(bad["Error"]["Error"], "ReferrerNotFound");
    // Naming oneself gets the same answer as naming an unknown player.
    EXPECT_EQ(Fn(0, "ReferPrize", {ids[0], "me"})["Error"]["Error"], "ReferrerNotFound");
    // The failed attempts must leave no record, or they would use up the one referral a player
    // has.
    EXPECT_EQ(Value(0, "ReferralTo"), "");
    EXPECT_EQ(Fn(0, "ReferPrize", {ids[1], "me"})["FunctionResult"]["Coins"], 500);
    // A different, existing referrer is refused too: the limit is per referred player, not per
    // pair.
    EXPECT_EQ(Fn(0, "ReferPrize", {ids[2], "me"})["Error"]["Error"], "AlreadyReferred");
    EXPECT_EQ(Value(0, "ReferralTo"), ids[1]);
    EXPECT_EQ(Coins(0), 500);
    FnFail(0, "ReferPrize", {{"ID", ids[1]}}, Code::InvalidParams);
}

TEST_F(FunctionsTest, FunctionsActOnTheCallersOwnAccountOnly) {
    // Naming another account is an error; the call does not quietly fall back to the caller's own.
    FnFail(0, "DeletePlayer", {{"PlayFabID", ids[1]}}, Code::NotAllowed);
    EXPECT_EQ(Value(1, "Deleted"), "");
    Fn(1, "DeletePlayer", {{"PlayFabID", ids[1]}});
    EXPECT_NE(Value(1, "Deleted"), "");
    Fn(1, "CancelDeletePlayer");
    EXPECT_EQ(Value(1, "Deleted"), "");

    // Writing this level also gives player 1 a statistic, which is counted further down.
    Ok(1, "UpdateUserData", {{"Data", {{"Shelem_Level", "2"}}}});
    // Tried before the moderator flag is set, so the same call by the same player is seen both
    // refused and accepted.
    FnFail(2, "DecideProfilePicture", {{"PlayFabId", ids[1]}, {"Decision", "R"}}, Code::NotAllowed);
    Fn(1, "SubmitProfilePicture", {{"Picture", Jpeg(10)}});
    Admin().SetModerator(ids[2]);
    Fn(2, "DecideProfilePicture", {{"PlayFabId", ids[1]}, {"Decision", "R"}});
    EXPECT_EQ(Value(1, "ProfilePicture"), "");
    EXPECT_EQ(Value(1, "ProfilePictureAccepted"), "Y");
    Json stats = Ok(1, "GetPlayerStatistics")["Statistics"];
    // One statistic, the level, is left, so the decision also took the picture's review flag away.
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0]["Value"], 2);
    FnFail(0, "NoSuchFunction", nullptr, Code::UnknownOperation);
    // Reading is not limited to the caller: player 0 may ask for the medals of player 1.
    EXPECT_EQ(Fn(0, "GetPlayerMedals2", ids[1])["FunctionResult"], "0,0,0");
}

TEST_F(FunctionsTest, AProfilePictureIsFreeOnceThenPriced) {
    const std::string first = Jpeg(10), second = Jpeg(100), third = Jpeg(200);
    EXPECT_EQ(Fn(0, "SubmitProfilePicture", {{"Picture", first}})["FunctionResult"]["Price"], 0);
    // Read through the app of player 1, so the picture is visible to others.
    EXPECT_EQ(UserData(1, ids[0])["ProfilePicture"]["Value"], first);
    FnFail(0, "SubmitProfilePicture", {{"Picture", second}}, Code::InsufficientFunds);
    // The refused purchase must leave the earlier picture in place.
    EXPECT_EQ(Value(0, "ProfilePicture"), first);
    // Exactly enough for what follows: 1000 at the full price, then 500 at the price of a VIP
    // member.
    Admin().AddCoins(ids[0], 1500);
    EXPECT_EQ(Fn(0, "SubmitProfilePicture", {{"Picture", second}})["FunctionResult"]["Price"], 1000);
    Admin().SetUserData(ids[0], "VipExpiry", "2027-02-01T00:00:00Z", true);
    EXPECT_EQ(Fn(0, "SubmitProfilePicture", {{"Picture", third}})["FunctionResult"]["Price"], 500);
    EXPECT_EQ(Coins(0), 0);
    Fn(0, "DeleteProfilePicture");
    EXPECT_FALSE(UserData(1, ids[0]).contains("ProfilePicture"));
}

TEST_F(FunctionsTest, OnlyAWholeJpegIsTakenAsAPictureAndNothingIsChargedForTheRest) {
    // Uses up the free picture first. Otherwise a wrong charge for a rejected one could not show.
    Fn(0, "SubmitProfilePicture", {{"Picture", Jpeg(10)}});
    Admin().AddCoins(ids[0], 1000);
    const std::string jpeg = Jpeg(50);
    auto bytes = *web::Base64::Decode(jpeg);
    // Half of a real JPEG still begins like one, so a check of the first bytes alone would let it
    // through.
    bytes.resize(bytes.size() / 2);
    const std::string rejected[] = {
        "QUJD",                                                                  // text, not a picture
        "not base64!",                                                           // not Base64 at all
        web::Base64::Encode({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}),  // a PNG's start
        web::Base64::Encode(bytes),                                              // a JPEG cut short
        web::Base64::Encode({0xFF, 0xD8, 0xFF, 0xD9}),                           // the markers alone
    };
    for (const auto& picture : rejected) {
        FnFail(0, "SubmitProfilePicture", {{"Picture", picture}}, Code::InvalidParams);
        // Checked inside the loop so that a charge is pinned to the picture that caused it.
        EXPECT_EQ(Coins(0), 1000) << picture;
    }
    EXPECT_EQ(UserData(1, ids[0])["ProfilePicture"]["Value"], Jpeg(10));
    // The whole of the picture whose first half was refused is accepted, and now the 1000 coins
    // are taken.
    EXPECT_EQ(Fn(0, "SubmitProfilePicture", {{"Picture", jpeg}})["FunctionResult"]["Price"], 1000);
}

TEST_F(FunctionsTest, AnAccountMovesOnlyToTheTargetItNamed) {
    // The old account (player 0) moves to the fresh one (player 1); player 2 is a bystander.
    Admin().AddCoins(ids[0], 1234);
    Ok(0, "UpdateUserData", {{"Data", {{"Shelem_Level", "12"}, {"Shelem_XP", "40"}}}, {"Permission", "Public"}});
    // Gives the bystander a level of his own, which makes him unfit as a target: the request
    // naming him answers HighLevelTransferAccount.
    Ok(2, "UpdateUserData", {{"Data", {{"Hokm_Level", "9"}}}, {"Permission", "Public"}});
    EXPECT_EQ(Fn(0, "TransferAccountRequest", {{"ID", ids[2]}})["FunctionResult"], "HighLevelTransferAccount");
    EXPECT_EQ(Fn(0, "TransferAccountRequest", {{"ID", ids[1]}})["FunctionResult"], "OK");
    // The request marks both accounts, so each side names the other. The transfer itself is then
    // called by the target.
    EXPECT_EQ(Value(1, "TransferFrom"), ids[0]);
    EXPECT_EQ(Value(0, "TransferTo"), ids[1]);
    // A second request is held back even though it names the same target.
    EXPECT_EQ(Fn(0, "TransferAccountRequest", {{"ID", ids[1]}})["FunctionResult"], "TransferTooSoon");
    // Player 2 knows the old account's id, but the request did not name him, so knowing it is not
    // enough.
    FnFail(2, "TransferAccount", {{"ID", ids[0]}, {"Name", "x"}}, Code::NotAllowed);
    FnFail(2, "TransferGroup", {{"ID", ids[0]}}, Code::NotAllowed);
    // Nobody here is in a clan, and the call still succeeds.
    Fn(1, "TransferGroup", {{"ID", ids[0]}});
    Fn(1, "TransferAccount", {{"ID", ids[0]}, {"Name", "ignored"}});
    EXPECT_EQ(Coins(1), 1234);
    EXPECT_EQ(Value(1, "Shelem_Level"), "12");
    // The mark on the target is cleared once the move is done, while the old account keeps its
    // TransferTo.
    EXPECT_EQ(Value(1, "TransferFrom"), "");
    EXPECT_NE(Value(1, "LastTransferAccount"), "");
    EXPECT_EQ(Coins(0), 0);
    EXPECT_EQ(Value(0, "TransferTo"), ids[1]);
    Json p = Ok(2, "GetPlayerInfo", {{"PlayFabId", ids[1]}, {"InfoRequest", {{"Profile", true}}}});
    // The name comes from the old account and not from the Name in the call.
    EXPECT_EQ(p["InfoResultPayload"]["PlayerProfile"]["DisplayName"], "Player0");
}

TEST_F(FunctionsTest, ANameChangeIsFreeOnceThenChargedWithTheChange) {
    // Reads the name through another player's app, which proves that the change is public and not
    // just echoed to the caller.
    auto name = [&](std::size_t viewer, std::size_t of) {
        return Ok(viewer, "GetPlayerInfo", {{"PlayFabId", ids[of]}, {"InfoRequest", {{"Profile", true}}}})["InfoResultPayload"]
            ["PlayerProfile"]["DisplayName"];
    };
    Json first = Fn(0, "ChangeDisplayName", {{"DisplayName", "First Name"}})["FunctionResult"];
    EXPECT_EQ(first["Price"], 0);
    // The stored record, not a counter, marks the free change as used.
    EXPECT_EQ(Value(0, "PreviousNameChange"), first["PreviousNameChange"]);
    // Too few coins: refused, and neither the name nor the record moved.
    Admin().AddCoins(ids[0], 2999);
    FnFail(0, "ChangeDisplayName", {{"DisplayName", "Second Name"}}, Code::InsufficientFunds);
    EXPECT_EQ(name(1, 0), "First Name");
    EXPECT_EQ(Coins(0), 2999);
    // A taken name charges nothing either.
    Admin().AddCoins(ids[0], 1);
    // Differs from Player1 in case alone, so names are compared without regard to case. The price
    // is affordable by now, which leaves the name as the one reason to refuse.
    FnFail(0, "ChangeDisplayName", {{"DisplayName", "player1"}}, Code::NameNotAvailable);
    EXPECT_EQ(Coins(0), 3000);
    // Moves the clock so that the second record differs from the first when they are compared
    // below.
    service->AdvanceClock(60);
    Json second = Fn(0, "ChangeDisplayName", {{"DisplayName", "Second Name"}})["FunctionResult"];
    EXPECT_EQ(second["Price"], 3000);
    EXPECT_EQ(second["Balance"], 0);
    EXPECT_EQ(name(1, 0), "Second Name");
    EXPECT_NE(second["PreviousNameChange"], first["PreviousNameChange"]);

    // The record is the service's, and the free change is gone for good.
    Fail(0, "UpdateUserData", {{"KeysToRemove", {"PreviousNameChange"}}}, Code::NotAllowed);
    Fail(0, "UpdateUserData", {{"Data", {{"PreviousNameChange", nullptr}}}}, Code::NotAllowed);
    // The plain operation would change the name without a charge, so it is closed to a player who
    // has a record.
    Fail(0, "UpdateDisplayName", {{"DisplayName", "Free Again"}}, Code::NotAllowed);
    EXPECT_EQ(name(1, 0), "Second Name");
    // A name imposed by the operators is still set without a charge.
    Admin().ImposeName(ids[0], "Imposed Name");
    Ok(0, "UpdateDisplayName", {{"DisplayName", "Imposed Name"}});
    EXPECT_EQ(name(1, 0), "Imposed Name");
    // Another player, never charged, renames freely.
    Ok(1, "UpdateDisplayName", {{"DisplayName", "Renamed One"}});
}

TEST_F(FunctionsTest, AnAccountTransferMovesTheClanWithItOrNothing) {
    auto clanOf = [&](std::size_t i) {
        Json gs = Ok(i, "ListMembership")["Groups"];
        return gs.empty() ? std::string() : gs[0]["GroupName"].get<std::string>();
    };
    // Creating a clan costs all 5000, so any coins seen later were added after that.
    for (const auto& id : ids) Admin().AddCoins(id, 5000);
    Ok(0, "CreateGroup", {{"GroupName", "Movers"}});
    Ok(1, "CreateGroup", {{"GroupName", "Stayers"}});
    Admin().AddCoins(ids[0], 77);
    ASSERT_EQ(Fn(0, "TransferAccountRequest", {{"ID", ids[1]}})["FunctionResult"], "OK");
    // Both in a clan: refused whole; the coins and the clans stay where they were.
    Json refused = Fn(1, "TransferAccount", {{"ID", ids[0]}, {"Name", "x"}});
    // Reported inside the answer, so the test must read the balances and clans to see that nothing
    // moved.
    EXPECT_EQ(refused["Error"]["Error"], "AlreadyInClan");
    EXPECT_EQ(Coins(0), 77);
    EXPECT_EQ(Coins(1), 0);
    EXPECT_EQ(clanOf(0), "Movers");
    EXPECT_EQ(clanOf(1), "Stayers");
    // The target leaves its clan: the account and the clan move in one step.
    Json group = Ok(1, "ListMembership")["Groups"][0]["Group"];
    Ok(1, "DeleteGroup", {{"Group", group}});
    // The refusal did not use up the request: the same call works once the target is free, without
    // a new TransferAccountRequest.
    EXPECT_EQ(Fn(1, "TransferAccount", {{"ID", ids[0]}, {"Name", "x"}})["FunctionResult"], "OK");
    EXPECT_EQ(Coins(1), 77);
    // The clan came along with TransferAccount alone; TransferGroup is not called here.
    EXPECT_EQ(clanOf(1), "Movers");
    EXPECT_EQ(clanOf(0), "");
}

}  // namespace
}  // namespace backendtest
