#pragma once
// The operations a Client can call, with the fields each reads and answers. Times are texts
// "yyyy-MM-ddTHH:mm:ssZ" of the service's clock. Every operation but the sign-ins, the
// recovery pair and GetTime needs the session of a sign-in; the caller is always that session's
// player, whatever the body names.
//
// ---- accounts ----
// "LoginWithEmail"     {Email, Password, InfoRequest?}            errors 1001, 1142, 1002, 1322
// "LoginWithCustomId"  {CustomId, CreateAccount?, InfoRequest?}   errors 1001, 1002, 1322
//    -> {PlayFabId, NewlyCreated, SessionTicket, SessionExpiration, LoginCountry, LastLoginTime,
//        EntityToken {Entity {Id, Type "title_player_account"}, TokenExpiration}, InfoResultPayload}
//    1002 carries details {reason: [expiry "yyyy-MM-ddTHH:mm:ss"]}.
// "RegisterUser"       {Email, Password, Username?, DisplayName?} -> as a sign-in, plus Username
//                       errors 1005 address, 1006 taken, 1008 password (6 to 100 characters)
// "AddUsernamePassword" {Username, Email, Password} -> {Username}  errors 1011, 1005, 1006, 1008
// "AddOrUpdateContactEmail" {EmailAddress}                        error 1005
// "SendAccountRecoveryEmail" {Email}  queues a mail with a one-hour code (same answer for any address)
// "ResetPassword"      {Email, Code, Password}                     error 1142
// "UpdateDisplayName"  {DisplayName} -> {DisplayName}              errors 1058 taken (any case), 1234
// "GetPlayerInfo"      {PlayFabId?, InfoRequest} -> {PlayFabId, InfoResultPayload}   error 1001
//
// InfoRequest flags (true to include): Profile, ContactEmails, BannedUntil, Locations, Currency,
// Statistics, TitleData, AccountInfo, UserData, Inventory. InfoResultPayload:
//   PlayerProfile {PlayerId, DisplayName, ContactEmailAddresses [{EmailAddress}], BannedUntil,
//                  Locations [{CountryCode, LastLogin}]}
//   UserVirtualCurrency {"CN": n}     PlayerStatistics [{StatisticName, Value, Version}]
//   TitleData {key: text}             AccountInfo {PlayFabId, Username, Created, PrivateInfo {Email},
//                                                  TitleInfo {DisplayName, TitlePlayerAccount {Id, Type}}}
//   UserData {key: {Value, Permission "Public"|"Private", LastUpdated}}, UserDataVersion
//   UserInventory [item instance]
// Another player's payload holds public user data, no contact e-mail, coins, inventory or
// private account info.
//
// ---- player data ----
// "UpdateUserData" {Data {key: text or null}, KeysToRemove [key], Permission?} -> {DataVersion}
//    error 1089 for a key the service keeps (VipExpiry, VipIndex, Tier*, Reward*, Debug, Deleted,
//    TransferFrom, TransferTo, ReferralTo, Stat_*, LastTransferAccount, ProfilePictureAccepted,
//    ProfilePicture); RewardXPShelem and RewardXPHokm may be removed. Nothing of a refused write is stored.
// "GetUserData"    {PlayFabId?, Keys?} -> {PlayFabId, Data, DataVersion}
// "GetTitleData"   {Keys?} -> {Data}      (never the service's secrets)
// "GetTime"        {} -> {Time}
//
// Item instance: {ItemInstanceId, ItemId, ItemClass, DisplayName, CatalogVersion, PurchaseDate,
//                 UnitPrice, UnitCurrency, RemainingUses?, Expiration?}
