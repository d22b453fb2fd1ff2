// The feedback forms and the picture review in the lobby: opened by name, and the profile card's
// report step opening the player report.
#include <gtest/gtest.h>

#include "economy/ProfilePanelOperations.h"
#include "lobby/tests/LobbyRig.h"
#include "social/panels/AdminOperations.h"
#include "social/panels/CustomFeedback.h"
#include "social/panels/FeedbackForm.h"

namespace lobbytest {
namespace {

TEST_F(LobbyRig, TheLobbyOpensTheFeedbackFormsAndThePictureReview) {
    AddApp("reporter");
    ToLobby(0, "Shelem");
    auto form = [&](const std::string& name) {
        return In(0, [&]() -> FeedbackForm* {
            for (auto* f : engine::GameObject::FindObjectsOfType<FeedbackForm>(true))
                if (f->gameObject()->name == name) return f;
            return nullptr;
        });
    };
    for (const auto& [openerName, object] : {std::pair{"Feedback", "FeedbackForm"}, std::pair{"CoinFeedback", "CoinFeedbackForm"},
                                             std::pair{"RecoveryFeedback", "RecoveryForm"}}) {
        // A copy: clang does not let a lambda capture a structured binding.
        const char* opener = openerName;
        FeedbackForm* f = form(object);
        ASSERT_NE(f, nullptr) << object;
        EXPECT_FALSE(f->IsOpen());
        EXPECT_TRUE(In(0, [&] { return Lobby(0)->OpenPanel(opener); }));
        EXPECT_TRUE(f->IsOpen()) << opener;
        In(0, [&] {
            f->Close();
            return 0;
        });
    }
    // A clan line reports to the form on "ReportChat".
    EXPECT_NE(In(0, [] { return engine::GameObject::Find("ReportChat"); }), nullptr);

    auto* card = In(0, [] { return engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true); });
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->actions.ReportPlayer);
    In(0, [&] {
        card->actions.ReportPlayer("0123456789ABCDEF", "Someone");
        return 0;
    });
    FeedbackForm* report = form("ReportPlayerForm");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->IsOpen());
    EXPECT_EQ(report->gameObject()->GetComponent<CustomFeedback>()->ChatPlayerId, "0123456789ABCDEF");

    EXPECT_TRUE(In(0, [&] { return Lobby(0)->OpenPanel("PictureReview"); }));
    EXPECT_NE(Shown(0, "PictureReview"), nullptr);
}

}  // namespace
}  // namespace lobbytest
