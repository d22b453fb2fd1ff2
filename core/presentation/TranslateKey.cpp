/*
 * Maps translation keys to their text names and back through one table whose positions are the
 * enum's numeric values. Going from key to name is a bounds check and an array read; going from
 * name to key is a linear scan that returns the position of the first match. Both directions share
 * the table, so an entry out of place would give wrong answers both ways.
 */
#include "core/presentation/TranslateKey.h"

#include <array>

namespace {
// Entry order must match the enumeration: position 0 is "None" and position 4 is "Back". An entry
// beyond 187 does not compile, but one too few does, leaving an empty view at the end, so change
// the size together with the list. The spelling of each entry is what the name lookup matches.
constexpr std::array<std::string_view, 187> kNames{
    "None", "MatchInfo", "LobbyRejoin", "RoomCreate", "Back", "RoomStart", "RoomReady", "RoomLeave",
    "LobbyStore", "LobbyReward", "LobbySignIn", "LobbyRank", "ProfileAccount", "ProfileReport",
    "Yes", "No", "OK", "LobbyWatch", "LobbyUpdate", "Claim", "Close", "Continue", "Email",
    "Password", "Code", "TitleAvailable", "TitleOnGoing", "PropertyGameEnd", "PropertyGameSpeed",
    "PropertyJoker", "PropertyNares", "PropertyMinimumLevel", "PropertyEntryFee",
    "PropertyGameSpeedOptions", "GameSelect", "GamePass", "GameSurrender", "GamePause", "Exit",
    "Resume", "Sound", "Music", "Loading", "Discard", "Score", "Day", "TimeDueAvailable",
    "TimeDueUnavailable", "DailyReward", "AdConfirmation", "ErrorOffline", "QuitConfirmation",
    "UpdateConfirmation", "ForgotPassword", "CodeVerificationMessage", "SecureAccountMessage",
    "Shelem", "SuperShelem", "GameNares", "GameAceNares", "WaitingForTheHost", "DisconnectMessage",
    "Mute", "Unmute", "ErrorMinimumNameLength", "ErrorChangeName", "ErrorEmailRequired",
    "ErrorPasswordRequired", "ErrorInvalidCredentials", "EmailSent", "ErrorWeakPassword",
    "ErrorFailedAuthenticate", "ErrorWrongCode", "ErrorGeneric", "ErrorServerFull", "ErrorGameEnd",
    "ErrorGameFull", "ErrorUnableJoin", "ErrorSameAccount", "ErrorEnoughCoin",
    "ErrorCreateHigherLevel", "ErrorJoinHigherLevel", "ErrorPurchase", "ErrorMaintainance",
    "ErrorNicknameTaken", "ErrorProfanity", "ErrorAccountDeleted", "ErrorEmailExist",
    "ErrorInvalidEmail", "ErrorInvalidPassword", "ErrorAlreadyLinked", "Language", "SoloPlay",
    "ScoreShelemP", "ScoreP", "ScoreDoubleN", "ScoreN", "GameWin", "GameLose", "GamePrematureWin",
    "GamePrematureLose", "WarningPenalty", "WelcomeMessage", "BonusCoin", "Receive", "Unused",
    "NameChangeDays", "LobbySettings", "Joker", "TableInfo", "StandUp", "LobbyJoin", "GameIsPaused",
    "PlayerIsDisconnected", "LastHand", "PropertyAllowSpectate", "TeamA", "TeamB", "Ranking",
    "LanguageValue", "ChangeNamePhrase", "RequestSpotMessage", "Leader", "PointsBid",
    "PointsEarned", "PointsLost", "TotalPointsUs", "TotalPointsThem", "Summery", "TrumpInfo",
    "ClosedTableInfo", "OpenTableInfo", "FriendlyTable", "ProTable", "EndsIn", "PrizeWords",
    "AdminMessage", "GameMode", "GameModeOptions", "Congratulations", "LevelUp", "Telegram",
    "Discord", "DiscardInfo", "NotificationTitle", "NotificationMessage", "PrePlayDescription",
    "ShowResult", "LeaderBoardEnd", "OnlinePlayers", "Send", "WhatHappend", "PrivateTable",
    "ReportBug", "ThreePasses", "ReferralBonus", "ReferralCodeNotFound", "Referrer", "Referral",
    "ReferralDescription", "PlayerIDCopy", "KickFromRoom", "QuickMessages",
    "QuickMessagesDescription", "AccountBanned", "Prize4th", "Prize5th", "Hello", "TableStatus",
    "Friendslist", "FriendRequestSend", "FriendRequestAccept", "FriendRequestRemove", "Ban",
    "BanRequest", "BanList", "AwaitingAnswer", "SendInvitation", "ReferralNotActiveYet",
    "BackGroundLowLevel", "BackGround", "CardBack", "Accept", "Decline", "InviteToRoom", "Invite",
    "InviteRejected",
};
}  // namespace

std::string_view TranslateKeyName(TranslateKey key) {
    int i = static_cast<int>(key);
    // The limit is TranslateKeyCount, not the table's own size, so the two must agree for the
    // index below to stay inside the array. A value outside the range gives an empty view.
    if (i < 0 || i >= TranslateKeyCount) return {};
    return kNames[static_cast<std::size_t>(i)];
}

std::optional<TranslateKey> TranslateKeyFromName(std::string_view name) {
    // The comparison is exact, including case: "Back" gives the key with value 4, while "back"
    // gives nullopt. An unknown name is therefore distinct from "None", which is found as value 0.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TranslateKey>(i);
    return std::nullopt;
}
