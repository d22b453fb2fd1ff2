// Every phrase the gateway shows by name has a text in both languages (a missing one shows an
// empty message).
#include <gtest/gtest.h>

#include "core/presentation/Localization.h"

namespace {

TEST(GatewayPhrases, EveryShownPhraseHasBothLanguages) {
    const char* phrases[] = {
        // friends and bans
        "MaximumFriendsVIP", "MaximumFriendsFree", "MaximumBanVIP", "MaximumBanFree", "PlayerAlreadyBanned",
        "FriendIsPinned", "FriendIsUnPinned",
        // clans
        "YoungForCreatingClan", "YoungForJoiningClan", "ClanCreated", "ClanWrongID", "ClanAlreadyMember",
        "ClanIAmBanned", "ClanRequestSuccessful", "ClanSuccessfullyAccepted", "ClanApplicationDecided",
        "GroupOverLimit", "KickLimit", "ClanLeaveSuccessful",
        // account
        "GeneratedNameFailed", "VerificationCodeLimit", "SuccessfulEmailRegister", "TransferRequestSent",
        "HighLevelTransferAccount", "TransferAccountSuccess", "MobileTransferMode",
    };
    Localization words;
    words.LoadFromFile(Localization::DefaultTablePath());
    for (Language language : {Language::English, Language::Farsi}) {
        words.CurrentLanguage = language;
        for (const char* phrase : phrases)
            EXPECT_FALSE(words.Translate(phrase).empty()) << phrase << " in language " << static_cast<int>(language);
    }
}

}  // namespace
