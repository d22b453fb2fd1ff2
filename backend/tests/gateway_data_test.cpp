// What a sign-in loads: the player data of every key the gateway reads, another player's public
// data only, the title data and the server clock.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/diagnostics/LogHandler.h"
#include "core/presentation/ImageManager.h"
#include "platform/ui/widgets/Image.h"
#include "core/util/Utils.h"
#include "platform/backend/ServiceClock.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace gatewaytest {
namespace {

// Checks what the gateway holds after a sign-in or a later load against values planted in the
// service beforehand. Admin() writes accounts, player data and title data straight into the
// service, a gateway then runs on its own app, and RunUntil or Step moves the frames on until the
// replies have arrived. Order matters: what a sign-in is to load must be planted before
// MakeGateway or SignedIn, and later changes show after another load. Direct calls on a gateway
// run inside an App::Scope of the app that owns it. Besides the gateway's fields, the tests count
// requests with Sent and read the player's log.
class PlayerDataTest : public GatewayRig {
protected:
    // Gives a profile picture in the form the player data stores it, as Base64 text of a JPEG. The
    // sides differ, 4 by 3, so a swapped width and height would be noticed; the tests compare
    // sizes and not pixels, since JPEG does not keep pixels exactly.
    static std::string SmallJpeg() {
        web::Texture t(4, 3);
        auto bytes = t.EncodeToJPG();
        return web::Base64::Encode(bytes);
    }
};

// Plants one entry for each key with its own recognisable value, signs in on the prepared account,
// and then compares field by field. A new key needs a row in the table and an expectation below.
TEST_F(PlayerDataTest, EveryKeyOfThePlayerDataIsLoaded) {
    const std::string id = Admin().CreateAccount({.customId = "fixture", .displayName = "Fixture"});
    const std::string jpeg = SmallJpeg();
    // The third field tells whether the entry is public. The owner's sign-in must bring private
    // entries too, so both kinds are mixed here.
    const std::vector<std::tuple<std::string, std::string, bool>> data = {
        {"Debug", "1", false},
        {"PreviousNameChange", "2026-11-02T10:00:00.0000000Z", false},
        {"LastRewardTime", "2027-01-14T08:00:00.0000000Z", false},
        {"LastRewardValue", "3", false},
        {"Shelem_XP", "120", true},
        {"Shelem_Level", "7", true},
        {"Hokm_XP", "45", true},
        {"Hokm_Level", "12", true},
        {"RewardXPShelem", "300", false},
        {"RewardXPHokm", "200", false},
        {"RewardCoinShelem", "1500", false},
        {"RewardCoinHokm", "900", false},
        {"ReferralTo", "ABCDEF", false},
        {"ProfilePictureAccepted", "Y", true},
        {"ProfilePicture", jpeg, true},
        {"TierShelem", "3", true},
        {"TierHokm", "5", true},
        {"TransferTo", "0123456789ABCDEF", false},
        {"Stat_DoublePlus", "1", true},
        {"Stat_Plus", "22", true},
        {"Stat_Minus", "333", true},
        {"Stat_DoubleMinus", "4444", true},
        {"Stat_PlusMinus", "55555", true},
        {"Stat_NoAction", "6000000000", true},
        {"NumberOfKicks", "2", false},
        {"TransferFrom", "FEDCBA9876543210", false},
        {"RecentOpponents", "AAAA,BBBB,AAAA", false},
        {"VipExpiry", "2027-02-01T00:00:00Z", true},
        {"VipIndex", "2", true},
        {"LastTransferAccount", "2026-12-01T12:00:00Z", false},
        {"Deleted", "1", false},
        {"Biography", "Plays every night", true},
    };
    for (const auto& [key, value, isPublic] : data) Admin().SetUserData(id, key, value, isPublic);
    Admin().AddCoins(id, 2500);
    // The catalog item comes before the grant, because the granted item takes its three days from
    // durationDays.
    Admin().PutCatalogItem({.itemId = "Mute3", .itemClass = "Mute", .displayName = "Quiet", .durationDays = 3.0});
    Admin().GrantItem(id, "Mute3");

    Player& p = AddApp("fixture");
    // The device id equals the customId of the account made above, which is how the sign-in lands
    // on the prepared account instead of making a guest. It has to be set before the gateway
    // starts; the check of PlayFabID below guards this.
    p.app->device().uniqueIdentifier = "fixture";
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    ASSERT_EQ(g.PlayFabID, id);
    EXPECT_TRUE(g.DebugMode);
    ASSERT_EQ(g.Items.size(), 1u);
    EXPECT_EQ(g.Items[0].ItemClass, "Mute");
    EXPECT_EQ(g.Items[0].ItemId, "Mute3");
    EXPECT_FALSE(g.Items[0].ItemInstanceId.empty());
    EXPECT_TRUE(g.Mute);
    ASSERT_TRUE(g.MuteExpiration.has_value());
    // The item was granted while the service's clock stood at kStart, so the mute ends exactly
    // three days, 3 * 86400 seconds, later.
    EXPECT_EQ(*g.MuteExpiration, PlayFabGateway::FromServiceTime(kStart + 3 * 86400));
    ASSERT_TRUE(g.GetQuietDuration().has_value());
    // The remaining time shrinks while the sign-in runs its frames, hence a tolerance of one
    // second where the expiry itself is compared exactly.
    EXPECT_NEAR(std::chrono::duration<double>(*g.GetQuietDuration()).count(), 3 * 86400, 1);
    EXPECT_EQ(g.NickName, "Fixture");
    ASSERT_EQ(g.Locations.size(), 1u);
    EXPECT_EQ(g.Locations[0].CountryCode, "IR");
    EXPECT_EQ(g.Data.Coin, 2500);
    EXPECT_EQ(g.Data.PreviousNameChange, "2026-11-02T10:00:00.0000000Z");
    // The kept rename is over ten weeks old at kStart and the next one is still not free.
    EXPECT_FALSE(g.FreeChangeName);
    EXPECT_EQ(g.Data.LastRewardTime, "2027-01-14T08:00:00.0000000Z");
    EXPECT_EQ(g.Data.LastRewardValue, 3);
    EXPECT_EQ(g.Data.ShelemXP, 120);
    EXPECT_EQ(g.Data.ShelemLevel, 7);
    EXPECT_EQ(g.Data.HokmXP, 45);
    EXPECT_EQ(g.Data.HokmLevel, 12);
    EXPECT_EQ(g.RewardXPShelem, 300);
    EXPECT_EQ(g.RewardXPHokm, 200);
    EXPECT_EQ(g.RewardCoinShelem, 1500);
    EXPECT_EQ(g.RewardCoinHokm, 900);
    EXPECT_TRUE(g.Data.ReferralTo);
    // ProfilePicture is a variant: get_if gives null when it holds something other than a texture,
    // and the texture pointer inside may be null as well, so both are checked before the size is
    // read.
    const auto* picture = std::get_if<ui::TexturePtr>(&g.ProfilePicture);
    ASSERT_TRUE(picture && *picture);
    EXPECT_EQ((*picture)->width, 4);
    EXPECT_EQ((*picture)->height, 3);
    EXPECT_FALSE(g.FreeChangePicture);
    // The stored tiers are numbers: "3" is read as Amethyst and "5" as Lapis.
    EXPECT_EQ(g.TierShelem, Tier::Amethyst);
    EXPECT_EQ(g.TierHokm, Tier::Lapis);
    EXPECT_EQ(p.panels, std::vector<std::string>{words.Translate("MobileTransferMode")});
    EXPECT_EQ(g.PlayerStat.DoublePlus, 1);
    EXPECT_EQ(g.PlayerStat.Plus, 22);
    EXPECT_EQ(g.PlayerStat.Minus, 333);
    EXPECT_EQ(g.PlayerStat.DoubleMinus, 4444);
    EXPECT_EQ(g.PlayerStat.PlusMinus, 55555);
    // Six billion does not fit in 32 bits, so this entry fails if the counter or its parsing is
    // narrowed.
    EXPECT_EQ(g.PlayerStat.NoAction, 6000000000LL);
    EXPECT_EQ(g.NumberOfKicks, 2);
    EXPECT_EQ(g.Data.TransferFrom, "FEDCBA9876543210");
    // Order and duplicates survive the split at the commas. The repeats matter to GetTrophyFarm
    // below: AAAA, listed twice, gives 1, while BBBB, listed once, gives 2.
    EXPECT_EQ(g.RecentOpponents, (std::deque<std::string>{"AAAA", "BBBB", "AAAA"}));
    EXPECT_EQ(g.GetTrophyFarm("AAAA"), 1);
    EXPECT_EQ(g.GetTrophyFarm("BBBB"), 2);
    ASSERT_TRUE(g.VipExpiry.has_value());
    // kStart is midnight on 15 January, so the expiry on 1 February lies 17 days ahead and the
    // membership is running.
    EXPECT_EQ(*g.VipExpiry, PlayFabGateway::FromServiceTime(kStart + 17 * 86400));
    EXPECT_EQ(g.VipIndex, 2);
    EXPECT_FALSE(g.NewVipBuyer);
    EXPECT_TRUE(g.VipStatus());
    ASSERT_TRUE(g.LastTransferAccount.has_value());
    // Counting back 44 days from kStart gives midnight on 2 December, and 12 hours more give noon
    // on 1 December, the planted value.
    EXPECT_EQ(*g.LastTransferAccount, PlayFabGateway::FromServiceTime(kStart - 44 * 86400 - 12 * 3600));
    EXPECT_EQ(p.deleteRequests, 1);
    EXPECT_EQ(g.Biography, "Plays every night");
    EXPECT_TRUE(g.Ready);
    EXPECT_FALSE(g.NewlyCreated);
    // Every entry but the picture is logged.
    EXPECT_TRUE(p.Logged("\nBiography = Plays every night"));
    // The picture's text is far too long for a log, so its absence is checked with the whole
    // string that was planted.
    EXPECT_FALSE(p.Logged(jpeg));
}

TEST_F(PlayerDataTest, NewAccountLoadsTheFullPayload) {
    // A guest made by this sign-in.
    Player& p = SignedIn("new");
    PlayFabGateway& g = *p.gateway;
    EXPECT_TRUE(g.NewlyCreated);
    EXPECT_TRUE(g.FreeChangeName);
    EXPECT_TRUE(g.FreeChangePicture);
    // With no rename kept by the service, the gateway holds this old date as a placeholder, and
    // the name change counts as free.
    EXPECT_EQ(g.Data.PreviousNameChange, "2000-05-01T00:00:00.0000000");
    EXPECT_EQ(g.TierShelem, Tier::Hematite) << "the service's starting tier came with the payload";
    EXPECT_TRUE(p.Logged("XP and Level not found in Player Data"));
    EXPECT_TRUE(g.NewVipBuyer);
    EXPECT_FALSE(g.VipStatus());

    // A registration answers without a payload: the load fetches the whole profile instead of
    // reading every entry as missing.
    Admin().SetUserData(g.PlayFabID, "Hokm_XP", "5", true);
    Admin().SetUserData(g.PlayFabID, "Hokm_Level", "2", true);
    Admin().AddCoins(g.PlayFabID, 700);
    {
        engine::App::Scope s(*p.app);
        // An empty Json stands for the missing payload. The scope ends before the waiting starts,
        // as RunUntil drives the apps itself.
        g.LoadPlayerData(Json());
    }
    // The 700 coins were added after the sign-in, so seeing them proves that a fresh profile has
    // arrived and the level and XP can be read.
    ASSERT_TRUE(RunUntil([&] { return g.Data.Coin == 700; }));
    EXPECT_EQ(g.Data.HokmLevel, 2);
    EXPECT_EQ(g.Data.HokmXP, 5);
    // A total of one shows that the sign-in brought its data without this request and that the
    // load asked once, not repeatedly.
    EXPECT_EQ(p.Sent("GetPlayerInfo"), 1);
}

// Loads a profile with several entries present and others absent. The VIP expiry lies in the
// future but has no index beside it, which must leave the player without VIP, yet no longer a new
// VIP buyer.
TEST_F(PlayerDataTest, LoadKeepsWhatDisappearsExceptVip) {
    Player& p = SignedIn("keep");
    PlayFabGateway& g = *p.gateway;
    const std::string id = g.PlayFabID;
    Admin().SetUserData(id, "TierHokm", "2", true);
    Admin().SetUserData(id, "NumberOfKicks", "4", false);
    Admin().SetUserData(id, "VipExpiry", "2027-03-01T00:00:00Z", true);
    Admin().SetUserData(id, "ProfilePictureAccepted", "N", true);
    Admin().ImposeName(id, "Imposed Name");
    engine::App::Scope s(*p.app);
    g.GetPlayerInfo(id);
    // TierHokm turning to Emerald, from the planted "2", marks the moment the load was applied;
    // the checks after it rely on the same load.
    ASSERT_TRUE(RunUntil([&] { return g.TierHokm == Tier::Emerald; }));
    EXPECT_EQ(g.NumberOfKicks, 4);
    EXPECT_FALSE(g.NewVipBuyer);
    EXPECT_FALSE(g.VipExpiry.has_value()) << "no VipIndex: not VIP";
    EXPECT_TRUE(std::holds_alternative<std::monostate>(g.ProfilePicture));
    EXPECT_EQ(g.NickName, "Imposed Name") << "an imposed name comes before the profile's";
    // The rename has its own log line, which may come later than the load, so it gets its own wait
    // before the shared user name is read.
    ASSERT_TRUE(RunUntil([&] { return p.Logged("Display Name Updated to Imposed Name!"); }));
    EXPECT_EQ(PlayFabOperation::UserName(), "Imposed Name");
}

TEST_F(PlayerDataTest, TheFreeNameChangeFollowsTheServiceOnEveryLoad) {
    Player& p = SignedIn("rename");
    PlayFabGateway& g = *p.gateway;
    ASSERT_TRUE(g.FreeChangeName);
    engine::App::Scope s(*p.app);
    // Waits for one more "Player data of" log line rather than for a changed flag, since a reload
    // may rightly leave the flag as it was. The count is taken before the request so that its own
    // line is the one noticed. ASSERT_TRUE in a lambda needs a void return and leaves just the
    // lambda; the test body goes on.
    auto reload = [&] {
        const auto loaded = [&] { return p.Count("Player data of " + g.PlayFabID + ":", engine::LogType::Log); };
        const int before = loaded();
        g.GetPlayerInfo(g.PlayFabID);
        ASSERT_TRUE(RunUntil([&] { return loaded() > before; }));
    };
    // A stale flag of either kind is replaced by what the service keeps.
    g.FreeChangeName = false;
    reload();
    EXPECT_TRUE(g.FreeChangeName) << "no rename kept yet";
    // Renamed from another device: the service now charges.
    Admin().SetUserData(g.PlayFabID, "PreviousNameChange", "2026-12-20T10:00:00.0000000Z", false);
    reload();
    EXPECT_FALSE(g.FreeChangeName);
    EXPECT_EQ(g.Data.PreviousNameChange, "2026-12-20T10:00:00.0000000Z");
}

// The first player gets two public and two private entries plus coins; the second fetches that
// profile through the callback form of GetPlayerInfo and looks at the raw reply.
TEST_F(PlayerDataTest, AnotherPlayerSeesOnlyPublicData) {
    Player& a = SignedIn("first");
    const std::string firstId = a.gateway->PlayFabID;
    Admin().SetUserData(firstId, "Biography", "Hello", true);
    Admin().SetUserData(firstId, "Hokm_Level", "9", true);
    Admin().SetUserData(firstId, "RecentOpponents", "X,Y", false);
    Admin().SetUserData(firstId, "LastRewardTime", "2027-01-14T08:00:00Z", false);
    Admin().AddCoins(firstId, 800);

    Player& b = SignedIn("second");
    // With one shared account the fetch would be of the own profile and private data would rightly
    // be in it.
    ASSERT_NE(b.gateway->PlayFabID, firstId);
    std::optional<Json> seen;
    {
        engine::App::Scope s(*b.app);
        b.gateway->GetPlayerInfo(firstId, [&](const Json& r) { seen = r; });
    }
    ASSERT_TRUE(RunUntil([&] { return seen.has_value(); }));
    const Json payload = seen->value("InfoResultPayload", Json::object());
    const Json data = payload.value("UserData", Json::object());
    // Entries are objects with the text under "Value". The defaults turn a missing entry into an
    // empty string, so the comparison fails instead of throwing.
    EXPECT_EQ(data.value("Biography", Json::object()).value("Value", ""), "Hello");
    EXPECT_EQ(data.value("Hokm_Level", Json::object()).value("Value", ""), "9");
    EXPECT_FALSE(data.contains("RecentOpponents"));
    EXPECT_FALSE(data.contains("LastRewardTime"));
    EXPECT_FALSE(payload.contains("UserVirtualCurrency"));
    EXPECT_FALSE(payload.contains("UserInventory"));
    // The other player's data is not loaded as the own, but the fetch counts as an update.
    EXPECT_EQ(seen->value("PlayFabId", std::string()), firstId);
    // The fetched profile says level 9; a 0 here shows that it did not leak into the viewer's own
    // data.
    EXPECT_EQ(b.gateway->Data.HokmLevel, 0);
    EXPECT_TRUE(b.gateway->LastDataUpdate.has_value());
}

TEST_F(PlayerDataTest, TitleDataIsApplied) {
    // Title data is read during the sign-in, so it is planted before SignedIn.
    Admin().SetTitleData("GameVersionAndroid", "1.0,1.1");
    Admin().SetTitleData("Region", "asia");
    Admin().SetTitleData("VipCost", "100,200,300");
    Admin().SetTitleData("EmailName", "errors@cardtable.test");
    Player& p = SignedIn("title");
    PlayFabGateway& g = *p.gateway;
    EXPECT_EQ(p.titleVersions, std::vector<std::string>{"1.0,1.1"});
    EXPECT_EQ(g.PhotonRegion, "asia");
    EXPECT_EQ(g.VipCost, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(p.loginSuccesses, 1);
    EXPECT_EQ(g.TitleValue("EmailName"), "errors@cardtable.test");
    EXPECT_EQ(p.Count("names no \"Region\"", engine::LogType::Warning), 0);
}

TEST_F(PlayerDataTest, MissingRegionFallsBackAndTheChainGoesOn) {
    // Two of the three prices are readable, yet the list is dropped as a whole: a partial list of
    // 1 and 2 would fail the check below.
    Admin().SetTitleData("VipCost", "1,2,x");
    Player& p = SignedIn("region");
    PlayFabGateway& g = *p.gateway;
    EXPECT_EQ(g.PhotonRegion, PlayFabGateway::DefaultRegion);
    EXPECT_EQ(p.Count("names no \"Region\"", engine::LogType::Warning), 1);
    EXPECT_EQ(p.loginSuccesses, 1);
    EXPECT_TRUE(p.titleVersions.empty()) << "no accepted versions: no version callback";
    EXPECT_EQ(g.VipCost, (std::vector<int>{5000, 18000, 60000, 120000})) << "a malformed list keeps the prices";
    EXPECT_EQ(p.Sent("GetTime"), 1) << "the chain goes on to the clock";
}

TEST_F(PlayerDataTest, ServerClockFollowsTheServiceAndTheUnscaledTime) {
    Player& p = AddApp("clock");
    PlayFabGateway& g = MakeGateway(p);
    // A single frame is run, too early for the service's time, so Now must be the device's time
    // plus one frame.
    Step(1);
    EXPECT_EQ(g.Now, deviceNow + std::chrono::duration_cast<PlayFabOperation::Clock::duration>(
                                     std::chrono::duration<double>(kFrame)))
        << "the device's time until the service tells its own";
    ASSERT_TRUE(RunUntil([&] { return p.Logged("Got the Time: "); }));
    const auto synced = g.Now;
    EXPECT_LT(synced - PlayFabGateway::FromServiceTime(kStart), std::chrono::milliseconds(50));
    p.app->time().timeScale = 0;  // a paused game does not stop the clock
    Step(60);
    // Sixty frames of kFrame make one second, and Now has to advance by it although timeScale is
    // 0.
    EXPECT_NEAR(std::chrono::duration<double>(g.Now - synced).count(), 1.0, 1e-3);
}

TEST_F(PlayerDataTest, RollingLogStartsWithTheTitleData) {
    Player& p = AddApp("log");
    engine::App::Scope s(*p.app);
    // The handler exists before the first message is logged, so the missing early line shows that
    // it was dropped and not merely logged before anyone listened.
    auto* handler = engine::GameObject::Create("Log")->AddComponent<LogHandler>();
    MakeGateway(p);
    engine::Debug::Log("before sign-in");
    ASSERT_TRUE(RunUntil([&] { return p.gateway->Ready; }));
    engine::Debug::Log("after sign-in");
    EXPECT_EQ(handler->FullLog.find("before sign-in"), std::string::npos);
    EXPECT_NE(handler->FullLog.find("after sign-in"), std::string::npos);
}

}  // namespace
}  // namespace gatewaytest

namespace gatewaytest {
namespace {

// A VIP item in the inventory is redeemed by the load through the server function's record, and
// the next load shows the membership.
TEST_F(PlayerDataTest, LoadRedeemsAVipItem) {
    const std::string id = Admin().CreateAccount({.customId = "vip-item"});
    Admin().SetUserData(id, "Hokm_XP", "1", true);
    Admin().PutCatalogItem({.itemId = "VIP1", .itemClass = "VIP", .displayName = "VIP month"});
    const std::string instance = Admin().GrantItem(id, "VIP1");
    Player& p = AddApp("vip");
    p.app->device().uniqueIdentifier = "vip-item";
    std::vector<Json> functions;
    {
        engine::App::Scope s(*p.app);
        // The listener is attached before the gateway is made, or the request sent during the
        // sign-in would go unrecorded.
        backend::Client::For(*p.app).OnRequest.Add([&](const std::string& op, const Json& body) {
            if (op == "ExecuteFunction") functions.push_back(body);
        });
    }
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0].value("FunctionName", ""), "ConsumeVIP");
    // ItemID carries the id of the granted instance, not the catalog's "VIP1"; the index 1 comes
    // back as VipIndex after the next load.
    EXPECT_EQ(functions[0]["FunctionParameter"], (Json{{"ItemID", instance}, {"ItemIndex", 1}}));
    EXPECT_EQ(functions[0].value("GeneratePlayStreamEvent", false), true);
    EXPECT_FALSE(g.VipStatus()) << "the membership shows at the next load";

    {
        engine::App::Scope s(*p.app);
        g.GetPlayerInfo(g.PlayFabID);
    }
    ASSERT_TRUE(RunUntil([&] { return g.VipStatus(); }));
    EXPECT_EQ(g.VipIndex, 1);
    EXPECT_FALSE(g.NewVipBuyer);
    Settle();
    EXPECT_EQ(functions.size(), 1u) << "the item was used up: nothing more to redeem";
}

// The table's own league entry: the season's end and the own place.
TEST_F(PlayerDataTest, OwnLeagueEntryGivesTheSeasonEnd) {
    Player& p = SignedIn("league");
    PlayFabGateway& g = *p.gateway;
    std::vector<Json> entries;
    g.MyLeaderBoardCallback.Add([&](const std::vector<Json>& e, std::optional<TimePoint>) { entries = e; });
    EXPECT_TRUE(g.NextReset.has_value()) << "the sign-in asked for the tier's board";
    EXPECT_EQ(p.Sent("GetLeaderboard"), 1);
    engine::App::Scope s(*p.app);
    Utils::AppVersion() = "Shelem1.0";
    // Cleared first, because RefreshNextReset sends nothing while a season end is known, as the
    // last lines of this test show.
    g.NextReset.reset();
    g.RefreshNextReset();
    ASSERT_TRUE(RunUntil([&] { return g.NextReset.has_value(); }));
    // kStart lies in the middle of January, so the season ends at the start of February.
    EXPECT_EQ(*g.NextReset, PlayFabGateway::FromServiceTime(backend::ServiceClock::NextMonthStart(kStart)));
    EXPECT_EQ(p.Sent("GetLeaderboardAroundPlayer"), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value("PlayFabId", ""), g.PlayFabID);
    EXPECT_EQ(g.MyRank, entries[0].value("Position", -1));
    EXPECT_EQ(g.WorkingTier, Tier::Hematite);
    g.RefreshNextReset();
    Settle();
    EXPECT_EQ(p.Sent("GetLeaderboardAroundPlayer"), 1) << "a known season end is not asked again";
}

}  // namespace
}  // namespace gatewaytest

namespace gatewaytest {
namespace {

// Another player's picture comes from that player's public data when no image server is named;
// a player without one is remembered as having none.
TEST_F(PlayerDataTest, OtherPlayersPictureComesFromTheirPublicData) {
    Player& a = SignedIn("pictured");
    Player& none = SignedIn("plain");
    // Both entries are planted after the owner's sign-in and before the viewer asks, so the
    // picture can reach the viewer only through the service.
    Admin().SetUserData(a.gateway->PlayFabID, "ProfilePictureAccepted", "Y", true);
    Admin().SetUserData(a.gateway->PlayFabID, "ProfilePicture", SmallJpeg(), true);
    Player& b = SignedIn("viewer");
    engine::App::Scope s(*b.app);
    ImageManager images = ImageManager::WithDefaultContent();
    b.gateway->MyImageManager = &images;
    auto* shown = engine::GameObject::Create("Picture")->AddComponent<ui::Image>();
    auto* plain = engine::GameObject::Create("Plain")->AddComponent<ui::Image>();
    images.UpdateProfilePic(shown, a.gateway->PlayFabID);
    images.UpdateProfilePic(plain, none.gateway->PlayFabID);
    // The two lookups finish independently, so the wait covers both outcomes: a texture on one
    // image and an entry in NoImageCache for the player without a picture.
    ASSERT_TRUE(RunUntil([&] { return shown->texture != nullptr && images.NoImageCache.count(none.gateway->PlayFabID); }));
    EXPECT_EQ(shown->texture->width, 4);
    EXPECT_TRUE(images.CachedImages.ContainsKey(a.gateway->PlayFabID));
    EXPECT_EQ(plain->sprite, images.DefaultPicture);
}

// The pending rewards of an earlier run come back when the gateway starts.
TEST_F(PlayerDataTest, PendingRewardsAreRestoredAtStart) {
    Player& p = AddApp("restore");
    {
        engine::App::Scope s(*p.app);
        // The rewards are kept in the app's preferences as encrypted decimal text, and they must
        // be there before the gateway is made.
        p.app->prefs().SetString(Keys::TrophyEarn, AES::EncryptString("12"));
        p.app->prefs().SetString(Keys::XPEarn, AES::EncryptString("40"));
    }
    PlayFabGateway& g = MakeGateway(p);
    // One frame is enough: the rewards come from local storage and do not wait for the sign-in.
    Step();
    EXPECT_EQ(g.NewTrophy, 12);
    EXPECT_EQ(g.NewXP, 40);
}

}  // namespace
}  // namespace gatewaytest
