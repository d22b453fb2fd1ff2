// Player data, title data and the client's request order and test controls.
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Drives the data requests as two players and checks both the answer to a request and what is
// stored after it. The first tests go through the fixture's helpers, where an index picks the
// calling player, and read the data back as that player or as the other one. The last ones call
// the client directly inside an app scope and then advance time with Step, because answers reach
// their handlers only while the apps are stepped.
class DataTest : public BackendFixture {
protected:
    void SetUp() override { ids = Players(2); }
    std::vector<std::string> ids;
};

TEST_F(DataTest, ServerOwnedKeysAreRefusedAndNothingOfTheWriteIsStored) {
    // Each key is tried twice, once as a write and once as a removal, since either would change a
    // value that belongs to the service.
    for (const char* key : {"VipExpiry", "VipIndex", "TierShelem", "RewardCoinHokm", "Debug", "Deleted", "TransferFrom",
                            "TransferTo", "ReferralTo", "Stat_Plus", "LastTransferAccount", "ProfilePictureAccepted"}) {
        SCOPED_TRACE(key);
        Fail(0, "UpdateUserData", {{"Data", {{"Shelem_XP", "99"}, {key, "1"}}}}, Code::NotAllowed);
        Fail(0, "UpdateUserData", {{"KeysToRemove", {key}}}, Code::NotAllowed);
    }
    Json data = UserData(0);
    // Shelem_XP travelled beside every refused key, so its absence shows that a write is refused
    // as a whole and not key by key.
    EXPECT_FALSE(data.contains("Shelem_XP"));
    EXPECT_EQ(data["TierShelem"]["Value"], "8");  // the starting tier stays
    // Giving up an XP prize is allowed; a coin prize is the service's to clear.
    Admin().SetUserData(ids[0], "RewardXPShelem", "50", true);
    // A null value in Data removes the key.
    Ok(0, "UpdateUserData", {{"Data", {{"RewardXPShelem", nullptr}}}});
    EXPECT_FALSE(UserData(0).contains("RewardXPShelem"));
}

TEST_F(DataTest, PermissionAndVersionSeenFromBothSides) {
    long long v0 = Ok(0, "GetUserData")["DataVersion"];
    Ok(0, "UpdateUserData", {{"Data", {{"Biography", "hi"}}}, {"Permission", "Public"}});
    long long v1 = Ok(0, "UpdateUserData", {{"Data", {{"RecentOpponents", "X,Y"}}}})["DataVersion"];
    // Each successful update raises the version by one, so two updates after v0 give v0 + 2.
    EXPECT_EQ(v1, v0 + 2);
    Json own = UserData(0);
    EXPECT_EQ(own["Biography"]["Value"], "hi");
    // The second update named no permission and its key is Private. The Public of the first update
    // covers only the keys sent with it.
    EXPECT_EQ(own["RecentOpponents"]["Permission"], "Private");
    Json seen = UserData(1, ids[0]);
    EXPECT_EQ(seen["Biography"]["Value"], "hi");
    // A private key is left out of another player's answer; the request itself still succeeds.
    EXPECT_FALSE(seen.contains("RecentOpponents"));
    // A removal shows on both sides too.
    Ok(0, "UpdateUserData", {{"KeysToRemove", {"Biography"}}});
    EXPECT_FALSE(UserData(1, ids[0]).contains("Biography"));
    EXPECT_FALSE(UserData(0).contains("Biography"));
    // The caller writes only its own data, whatever the body says.
    Ok(1, "UpdateUserData", {{"PlayFabId", ids[0]}, {"Data", {{"Note", "x"}}}});
    EXPECT_FALSE(UserData(0).contains("Note"));
    EXPECT_TRUE(UserData(1).contains("Note"));
    // Values must be strings, so the number 5 is refused, and so is a permission the service does
    // not know.
    Fail(0, "UpdateUserData", {{"Data", {{"Note", 5}}}}, Code::InvalidParams);
    Fail(0, "UpdateUserData", {{"Data", {{"Note", "x"}}}, {"Permission", "Everyone"}}, Code::InvalidParams);
}

TEST_F(DataTest, TitleDataNeverCarriesSecrets) {
    Admin().SetTitleData("VipCost", "5000,18000,60000,120000");
    EXPECT_THROW(Admin().SetTitleData("EmailPassword", "x"), backend::ServiceError);
    // The row goes straight into the table, past the refusal just tested, so that the filter on
    // reading is checked by itself.
    service->store().Execute("INSERT INTO title_data (key, value) VALUES ('ImageServerKey', 'k')");
    Json d = Ok(0, "GetTitleData")["Data"];
    EXPECT_EQ(d["VipCost"], "5000,18000,60000,120000");
    EXPECT_FALSE(d.contains("ImageServerKey"));
    // Keys narrows the answer to the named entries.
    EXPECT_EQ(Ok(0, "GetTitleData", {{"Keys", {"VipCost"}}})["Data"].size(), 1u);
    EXPECT_EQ(Ok(0, "GetTime")["Time"], backend::ServiceClock::Format(kStart));
}

TEST_F(DataTest, HandlersRunInRequestOrderUnderDelaysAndHolds) {
    std::vector<std::string> order;
    engine::App::Scope s(*apps[0]);
    // The label is captured by copy because the handler runs long after note has returned; order
    // is captured by reference and must outlive the handlers.
    auto note = [&](std::string what) { return [&order, what](const Json&) { order.push_back(what); }; };
    // A delay or hold applies to the next request of that name, so it has to be set before the
    // call.
    C(0).DelayNext("GetTime", 1.0);
    C(0).Call("GetTime", Json::object(), note("time"));
    C(0).Call("GetTitleData", Json::object(), note("title"));
    C(0).HoldNext("GetUserData");
    C(0).Call("GetUserData", Json::object(), note("data"));
    C(0).Call("GetTitleData", Json::object(), note("title2"));
    Step(30);
    EXPECT_TRUE(order.empty());  // the first answer is still on its way
    Step(40);
    // The undelayed title answer had to wait for time, which was asked first. Once the delay is
    // over both arrive, and title2 stays queued behind the held data.
    EXPECT_EQ(order, (std::vector<std::string>{"time", "title"}));
    EXPECT_EQ(C(0).HeldCount(), 1u);
    // More time does not end a hold; only Release does, and the handlers then run in the next
    // step.
    Step(10);
    EXPECT_EQ(order.size(), 2u);
    C(0).Release("GetUserData");
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"time", "title", "data", "title2"}));
    EXPECT_EQ(C(0).PendingRequests(), 0u);
}

TEST_F(DataTest, AForcedErrorNeverReachesTheService) {
    Error seen;
    {
        engine::App::Scope s(*apps[0]);
        C(0).ForceNextError("UpdateUserData", Code::ServiceUnavailable);
        C(0).Call("UpdateUserData", {{"Data", {{"Note", "x"}}}}, {}, [&](const Error& e) { seen = e; });
    }
    Step();
    EXPECT_EQ(seen.code, Code::ServiceUnavailable);
    // The forced error replaces the request, so the service has stored nothing.
    EXPECT_FALSE(UserData(0).contains("Note"));
    // Only the next request was forced.
    Ok(0, "UpdateUserData", {{"Data", {{"Note", "x"}}}});
}

TEST_F(DataTest, WithoutAServiceTheAnswerIsUnavailable) {
    engine::App lone(engine::AppOptions{.name = "lone", .echoLog = false});
    // The app joins the cluster so that Step runs it, but it is never attached to the service.
    cluster.Add(lone);
    Error seen;
    {
        engine::App::Scope s(lone);
        backend::Client::For(lone).Call("GetTime", Json::object(), {}, [&](const Error& e) { seen = e; });
    }
    Step();
    EXPECT_EQ(seen.code, Code::ServiceUnavailable);
    // An attached client gets a different code for a name the service does not know.
    Fail(0, "NoSuchOperation", Json::object(), Code::UnknownOperation);
}

}  // namespace
}  // namespace backendtest
