/*
 * Pins down values that other code relies on by position or by exact text, and the behaviour of
 * the small helpers beside them. Fixed texts and numbers are checked at compile time, table
 * entries and sizes at run time. Adjustable constants and the log level are reached through
 * functions that return a reference to the current app's copy, so these tests open a scope before
 * touching them.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/constants/ButtonHelper.h"
#include "core/constants/Callbacks.h"
#include "core/constants/Constants.h"
#include "core/constants/Costs.h"
#include "core/constants/Hint.h"
#include "core/constants/ItemClass.h"
#include "core/constants/Keys.h"
#include "core/constants/Levels.h"
#include "core/constants/Log.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "platform/engine/Engine.h"

namespace {

// Every header stands alone and its texts are usable at compile time.
static_assert(Constants::NO_CARD == 255);
// Comparing two character arrays or pointers with == would compare addresses; string_view compares
// the characters, and does so at compile time.
static_assert(std::string_view(Keys::GameData) == "CewmfpGqo79");
static_assert(std::string_view(PhotonVar::POSITION) == "Position");
static_assert(std::string_view(Hint::ProTable) == "ProTable" && std::string_view(ItemClass::CardBack) == "CardBack");
static_assert(std::is_same_v<InviteFunc::Handler::result_type, void>);

TEST(ConstantsTest, RoomOptionTablesByIndex) {
    EXPECT_EQ(LobbyVar::NormalScore[3], 2165);
    EXPECT_EQ(LobbyVar::JokerScore[3], 2400);
    EXPECT_FLOAT_EQ(LobbyVar::GameTimeout[2], 8.0f);
    // The level tables are shorter than the cost tables, 9 against 12 and 20 against 26, so an
    // index that fits a cost table can lie past the end of its level table.
    EXPECT_EQ(Levels::CardFront.size(), 9u);
    EXPECT_EQ(Costs::CardFront.size(), 12u);
    EXPECT_EQ(Levels::CardBack.size(), 20u);
    EXPECT_EQ(Costs::CardBack.size(), 26u);
}

TEST(ConstantsTest, AdjustableEntriesArePerApp) {
    engine::App a{{.name = "a", .echoLog = false}}, b{{.name = "b", .echoLog = false}};
    {
        engine::App::Scope s(a);
        // Assigning through the returned reference changes the entry for app a alone.
        Constants::CARD_SCALE_DOWN() = 0.7f;
        Constants::CARD_POSITION_OFFSET_WIDE() = 2.37f;
        LobbyVar::PenaltyXP() = 40;
    }
    engine::App::Scope s(b);
    // App b still sees the starting values, although a has changed three of these entries.
    EXPECT_FLOAT_EQ(Constants::CARD_SCALE_DOWN(), 1.0f);
    EXPECT_FLOAT_EQ(Constants::CARD_POSITION_OFFSET_WIDE(), 2.0f);
    EXPECT_FLOAT_EQ(Constants::CARD_POSITION_OFFSET_TIGHT(), 0.2f);
    EXPECT_EQ(LobbyVar::PenaltyXP(), 0);
    // A scope can be opened inside another: the newest one decides, and a's values are still
    // there.
    engine::App::Scope back(a);
    EXPECT_FLOAT_EQ(Constants::CARD_SCALE_DOWN(), 0.7f);
    EXPECT_EQ(LobbyVar::PenaltyXP(), 40);
}

TEST(LogTest, LevelFiltersEachCall) {
    engine::App app{{.echoLog = false}};
    engine::App::Scope s(app);
    app.log().echo = false;
    std::vector<std::pair<engine::LogType, std::string>> seen;
    app.log().messageReceived.Add([&](const std::string& m, const std::string&, engine::LogType t) {
        seen.emplace_back(t, m);
    });
    // One call per level in rising order, so what passes a given level is the tail of this list.
    auto writeAll = [] {
        Log::Debug("d");
        Log::Info("i");
        Log::Warning("w");
        Log::Error("e");
        Log::Critical("c");
    };

    struct Case {
        LogLevel level;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases{
        {LogLevel::Debug, {"d", "i", "w", "e", "c"}},
        {LogLevel::Info, {"i", "w", "e", "c"}},
        {LogLevel::Warning, {"w", "e", "c"}},
        {LogLevel::Error, {"e", "c"}},
        {LogLevel::Critical, {"c"}},
    };
    // A new app starts at Debug, which lets everything through.
    EXPECT_EQ(Log::level(), LogLevel::Debug);
    for (const auto& c : cases) {
        seen.clear();
        Log::level() = c.level;
        writeAll();
        std::vector<std::string> texts;
        for (auto& [t, m] : seen) texts.push_back(m);
        EXPECT_EQ(texts, c.written) << "level " << static_cast<int>(c.level);
    }

    Log::level() = LogLevel::Debug;
    seen.clear();
    writeAll();
    // Five levels share three log types: Debug and Info become Log, Error and Critical become
    // Error.
    const std::vector<engine::LogType> types{engine::LogType::Log, engine::LogType::Log,
                                             engine::LogType::Warning, engine::LogType::Error,
                                             engine::LogType::Error};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(seen.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(seen[i].first, types[i]) << i;
}

TEST(ButtonHelperTest, InvokeRaisesClickEventWhenBound) {
    engine::App app{{.echoLog = false}};
    engine::App::Scope s(app);
    auto* go = engine::GameObject::Create("button");
    auto* helper = go->AddComponent<ButtonHelper>();
    helper->InvokeButton();  // nothing bound: no effect
    int clicks = 0;
    helper->clickEvent.Add([&] { ++clicks; });
    helper->InvokeButton();
    helper->InvokeButton();
    // The call made before a handler was added is not counted later.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
