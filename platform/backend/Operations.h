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
// "ResetPassword"      {Email, Code, Password}                     error 1142; the code is void
//    after five wrong tries
// "SendVerificationCode" {Email}  mails a six-digit code, valid one hour      error 1005; 1095
//    after three mails to the address within an hour
// "CheckVerificationCode" {Email, Code} -> {Verified, AttemptsLeft?}  five tries; error 1142 when
//    there is no valid code (none sent, expired, tries used up). A right code marks the address
//    verified for this player for an hour; "AddUsernamePassword" needs that (1089 otherwise).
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
//
// ---- statistics and leaderboards ----
// "UpdatePlayerStatistics" {Statistics [{StatisticName, Value}]}  league boards "MonthlyShelem0-8",
//    "MonthlyHokm0-8" add the value within the season and take it only on the board of the player's
//    tier ("TierShelem"/"TierHokm", 8 for a new player), else 1089; others keep the last value;
//    "ProfilePictureRequest" is the service's (1089).
// "GetPlayerStatistics" {StatisticNames?} -> {Statistics}
// "GetLeaderboard" {StatisticName, StartPosition, MaxResultsCount <= 100}
// "GetLeaderboardAroundPlayer" {StatisticName, MaxResultsCount, PlayFabId?}
//    -> {Leaderboard [{PlayFabId, DisplayName, Position, StatValue, Profile {PlayerId, DisplayName,
//        Statistics [{Name, Value}]}}], Version, NextReset (league boards: the season's end)}
//    A player without a value stands after everyone, at 0.
// The season ends at the start of each month (service clock): prizes of "Prize" (ranks 0 to 4 of
//    each tier) into "RewardCoin<Game>" and a tenth as "RewardXP<Game>", VIP days (30 for a prize
//    of 4000 or more, else 7 below rank 10 - tier), medals of tier 0's first three, tiers moved by
//    "TierExchange"/"TierGrow", boards reset under a new Version.
//
// ---- coins, catalogue, inventory ----
// "SubtractUserVirtualCurrency" {VirtualCurrency "CN", Amount > 0} -> {Balance, BalanceChange}  error 1091
// "AddUserVirtualCurrency" always 1089: coins come only from server functions.
// A new service's "ShopItems": BackGround0-9, CardBack0-25, CardFront0-11 at the app's coin prices
//    (index 0 free), VIP0-3 and CoinPack1-5 (class "Shop") not sold for coins, Mute1 (one day).
// "GetCatalogItems" {CatalogVersion} -> {Catalog [{ItemId, ItemClass, DisplayName, CatalogVersion,
//    VirtualCurrencyPrices {CN}, Bundle? {BundledItems}, Consumable? {UsageCount}, Coins?}]}
// "PurchaseItem" {ItemId, Price, VirtualCurrency, CatalogVersion} -> {Items [item instance], Balance}
//    errors 1092 not the catalogue's price, 1093 unknown or not for sale, 1091 short; a bundle
//    grants its items. Charge and grant are one transaction.
// "ConsumeItem" {ItemInstanceId, ConsumeCount} -> {ItemInstanceId, RemainingUses}   error 1093
// "GetUserInventory" {} -> {Inventory, VirtualCurrency}
//
// ---- friends ----
// "GetFriendsList" {} -> {Friends [{FriendPlayFabId, TitleDisplayName, Tags, Profile {PlayerId,
//    DisplayName, BannedUntil?}}]}
// "SetFriendTags" {FriendPlayFabId, Tags}  only ["confirmed"] or ["confirmed","pin"] on a confirmed
//    entry, else 1089.
//
// ---- groups (members and applicants by title-player id {Id, Type "title_player_account"}) ----
// "CreateGroup" {GroupName} -> {Group {Id, Type "group"}, GroupName, AdminRoleId, MemberRoleId,
//    Price, Balance}  costs 5000 coins, taken with the creation; errors 1368 name taken (any
//    case), 1359 already in a group, 1091 short of coins (nothing created)
// "CreateRole" {Group, RoleId, RoleName}             admins
// "SetObjects" {Entity: group, Objects [{ObjectName, DataObject}]} -> {ProfileVersion}   admins
// "GetObjects" {Entity: group} -> {Objects {name: {ObjectName, DataObject}}, ProfileVersion}
// "ApplyToGroup" {Group} -> {Entity, Expires}        errors 1298, 1359, 1357
// "ListGroupApplications" {Group} -> {Applications [{Entity {Key, Lineage {master_player_account {Id}}}, Expires}]}
// "AcceptGroupApplication" {Group, Entity}           admins, officers; errors 1362, 1214, 1359
// "RemoveGroupApplication" {Group, Entity}           admins, officers, the applicant; error 1362
// "ChangeMemberRole" {Group, Members [entity], OriginRoleId, DestinationRoleId}
//    admins any; officers members -> officers, and officers -> admins while the group has no admin
// "RemoveMembers" {Group, Members [entity]}          oneself; admins anyone; officers plain members
// "DeleteGroup" {Group}                              admins, or the last member
// "ListGroupMembers" {Group} -> {Members [{RoleId, RoleName, Members [{Key, Lineage}]}]}
// "ListMembership" {Entity?} -> {Groups [{Group, GroupName, Roles [{RoleId, RoleName}]}]}
// "BlockEntity" {Group, Entity}                      admins: removes and refuses later applications (1357)
// Any other change by a role not named: 1089, nothing stored.
//
// ---- server functions: "ExecuteFunction" {FunctionName, FunctionParameter} ----
//    -> {FunctionName, FunctionResult, Logs [{Level, Message}], Error? {Error, Message}}
// A function's own failure is the answer's Error; acting for another account, or without the
// right, is request error 1089. Every grant is paid once per reason.
// "PurchaseVIP" {ItemIndex, Price}   Price must be the service's price (1092): "SaleRoyalFirstTime"
//    for a first buyer, else "SaleRoyal", else "VipCost", else catalogue "VIP<n>", else 5000,
//    18000, 60000, 120000 (a list shorter than four is skipped) -> {VipIndex, VipExpiry, Price, Balance}
// "CancelVIP" {Refund (ignored)} -> {Refund, Balance}  the refund by the service's formula; NotVip
// "GetVipOffer" {} -> {Prices [4], Refund, Vip, VipIndex, NewVipBuyer}  the caller's prices and the
//    refund a cancellation would pay now, as "PurchaseVIP" and "CancelVIP" will take them
// "ConsumeVIP" {ItemID, ItemIndex (ignored)} -> {VipIndex, VipExpiry}  level from the item id
// "ConsumeCoinpack" {ItemID, Amount (ignored)} -> {Amount, Coins {Balance}}  coins of the catalogue item
// "ClaimWelcomeBonus" -> {Granted, Coins 2000 once, Balance}
// "ClaimDailyReward" -> {Granted, Day, Coins, Balance}  one per service day; the next day counts
//    on, a missed day starts at 1; "DailyRewards" title data (default 100,150,200,250,300,400,500);
//    writes LastRewardTime/LastRewardValue, removes NumberOfKicks and RecentOpponents
// "ClaimLeaguePrize" {Game "Shelem"|"Hokm"} -> {Granted, Coins, Balance}  removes only that game's coin prize
// "ReferPrize" [referrer id, nickname] -> {Coins 500, Balance}; ReferrerNotFound, AlreadyReferred
// "SubmitProfilePicture" {Picture base64} -> {Price, Balance}  0 the first time, then 500 VIP / 1000;
//    sets ProfilePicture, ProfilePictureAccepted "Y", statistic ProfilePictureRequest 1
// "DeleteProfilePicture" -> {DataVersion}
// "DecideProfilePicture" {PlayFabId, Decision "Y"|"R"}  moderators only (1089)
// "GetPlayerMedals2" "<player id>" -> "gold,silver,bronze"
// "DeletePlayer" {PlayFabID (must be the caller's)}, "CancelDeletePlayer"
// "TransferAccountRequest" {ID} -> "OK" | "HighLevelTransferAccount" | "TransferTooSoon"
// "TransferGroup" {ID}, "TransferAccount" {ID, Name}  only by the target the source named;
//    TransferAccount moves the clan membership too (AlreadyInClan when both are in one), all in
//    one transaction
// "ChangeDisplayName" {DisplayName} -> {DisplayName, Price, Balance, PreviousNameChange}  free
//    while no "PreviousNameChange" is kept, then 3000; errors 1058, 1234, 1091 (nothing changed).
//    Once it was used, "UpdateDisplayName" only sets a name imposed as "NewName" (else 1089).
// "SendFriendRequest" {FriendPlayFabId, Name, Language}  not oneself (1000), not past a ban
//    (1089), not past the limit 100 / 400 VIP (1095)
// "AcceptFriendRequest" {FriendPlayFabId}  a received request only (1089); limit (1095)
// "DenyFriendRequest" {FriendPlayFabId}  removes both entries; a ban on the caller stays (1089)
// "BanRequest" {PlayerPlayFabId}  limit (1095)
// "TransferLeadership" {target (title-player id), group_id}  the admin only (1089)
//
// Item instance: {ItemInstanceId, ItemId, ItemClass, DisplayName, CatalogVersion, PurchaseDate,
//                 UnitPrice, UnitCurrency, RemainingUses?, Expiration?}
