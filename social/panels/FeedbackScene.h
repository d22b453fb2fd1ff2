#pragma once
// Builds the feedback forms and the picture review into a screen: the general report form, the
// coin-purchase and account-recovery forms, the player report ("ReportPlayerForm") the profile
// card opens, the chat report ("ReportChat") a clan line opens, and the review screen. Install
// builds them all, gives the profile card its report step and registers the openers "Feedback",
// "CoinFeedback", "RecoveryFeedback" and "PictureReview".
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

class AdminOperations;
class CustomFeedback;
class Localization;

struct FeedbackPanels {
    CustomFeedback* feedback = nullptr;      // "FeedbackForm", category "Bug"
    CustomFeedback* coin = nullptr;          // "CoinFeedbackForm", category "Coin"
    CustomFeedback* recovery = nullptr;      // "RecoveryForm", category "Recovery"
    CustomFeedback* reportPlayer = nullptr;  // "ReportPlayerForm"
    CustomFeedback* reportChat = nullptr;    // "ReportChat"
    AdminOperations* review = nullptr;       // "PictureReview", hidden until opened
};

struct FeedbackSceneOptions {
    Localization* translator = nullptr;  // null: the app's translation asset
};

class FeedbackScene {
public:
    using RegisterOpener = std::function<void(const std::string& name, std::function<void()> open)>;

    static FeedbackPanels Build(engine::GameObject* parent, const FeedbackSceneOptions& options = {});
    static FeedbackPanels Install(engine::GameObject* parent, const RegisterOpener& registerOpener,
                                  const FeedbackSceneOptions& options = {});

    struct FormLayout {
        const char* object;
        const char* category;
        const char* title;          // phrase
        const char* sentMessage;    // phrase shown after a send
        int minimumDetailLength;
        std::vector<const char*> fields;  // "Name", "LevelShelem", "LevelHokm", "Device", "BankNumber", "Details"
    };
    static CustomFeedback* BuildForm(engine::GameObject* parent, const FormLayout& layout, const FeedbackSceneOptions& options);
    static AdminOperations* BuildReview(engine::GameObject* parent, const FeedbackSceneOptions& options);
};
