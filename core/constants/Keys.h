/*
 * Maps readable names to the texts under which preferences are stored. The text, not the
 * constant's name, identifies a stored value: a constant can be renamed freely, but changing its
 * text makes values already saved on a device unreachable.
 */
#pragma once
// Stored-preference key names. A flag key counts as set when it exists, whatever its value.

struct Keys {
    static constexpr const char* Language = "Language";
    static constexpr const char* Sound = "Sound";
    static constexpr const char* Music = "Music";
    static constexpr const char* DeviceId = "PrefabKeyDeviceID";
    // The numbers in these texts follow no order, and 9, 14, 21 and 22 do not occur in this list.
    // Two constants with the same text would overwrite each other's value.
    static constexpr const char* UserName = "PrefabKey1";
    static constexpr const char* PassWord = "PrefabKey2";
    static constexpr const char* ShelemXP = "PrefabKey5";
    static constexpr const char* ShelemLevel = "PrefabKey6";
    static constexpr const char* Coin = "PrefabKey7";
    // Background, card back and card front are stored separately for each of the two games. Check
    // the numbers one by one: Shelem has the lower one for background and back, but the higher
    // one, 26, for the front.
    static constexpr const char* BackGroundChoiceShelem = "PrefabKey15";
    static constexpr const char* BackGroundChoiceHokm = "PrefabKey17";
    static constexpr const char* CardBackChoiceShelem = "PrefabKey16";
    static constexpr const char* CardBackChoiceHokm = "PrefabKey18";
    static constexpr const char* CardFrontChoiceShelem = "PrefabKey26";
    static constexpr const char* CardFrontChoiceHokm = "PrefabKey25";
    static constexpr const char* TrophyEarn = "PrefabKey19";
    static constexpr const char* XPEarn = "PrefabKey20";
    static constexpr const char* MaxLevel = "PrefabKey24";
    static constexpr const char* Leaver = "PrefabKey27";
    static constexpr const char* LeaverPenalty = "PrefabKey28";
    static constexpr const char* MyTier = "PrefabKey32";  // suffix after the game name
    static constexpr const char* GamePosition = "PrefabKey3";
    static constexpr const char* RoomName = "PrefabKey4";
    static constexpr const char* IsItReJoin = "PrefabKey8";
    static constexpr const char* IsNares = "PrefabKey10";
    static constexpr const char* IsJoker = "PrefabKey11";
    static constexpr const char* EndScore = "PrefabKey12";
    static constexpr const char* ScoreType = "PrefabKey23";
    static constexpr const char* PrePlay = "PrefabKey13";
    static constexpr const char* GameData = "CewmfpGqo79";
    // Seven keys come from this prefix, "GameChat0" to "GameChat6".
    static constexpr const char* GameChat = "GameChat";  // prefix, followed by 0..6
    static constexpr const char* TermsAndCondition = "DisclaimerTerms";
    static constexpr const char* DisclaimerChat = "DisclaimerChat";
    static constexpr const char* DisclaimerChatPrivate = "DisclaimerChatPrivate";
    static constexpr const char* DisclaimerQuickMessage = "DisclaimerQuickMessage";
    static constexpr const char* CoinAmount = "PrefabKey29";
    static constexpr const char* CoinIndex = "PrefabKey30";
    static constexpr const char* CoinAuthority = "PrefabKey31";
    // Each chat partner gets a key of their own, so clearing one leaves the others' entries in
    // place.
    static constexpr const char* Unread = "unread-";  // prefix, followed by a chat partner's id
    static constexpr const char* LastMsgPrefKey = "LastMsgTimeToken2";
    // 33 is the highest number in use among the numbered keys.
    static constexpr const char* VIP = "PrefabKey33";
};
