#pragma once
// Numeric codes of the backend's request errors.
namespace backend::ErrorCode {

inline constexpr int InvalidParams = 1000;            // a malformed request or argument
inline constexpr int AccountNotFound = 1001;
inline constexpr int AccountBanned = 1002;            // details: {reason: [expiry "yyyy-MM-ddTHH:mm:ss"]}
inline constexpr int InvalidEmailAddress = 1005;
inline constexpr int EmailAddressNotAvailable = 1006;
inline constexpr int InvalidPassword = 1008;
inline constexpr int AccountAlreadyLinked = 1011;
inline constexpr int NameNotAvailable = 1058;
inline constexpr int NotSignedIn = 1074;              // no session, or it has expired
inline constexpr int NotAllowed = 1089;               // the caller may not do this (key, role, account)
inline constexpr int InsufficientFunds = 1091;
inline constexpr int WrongPrice = 1092;               // not the price the catalogue or the title data asks
inline constexpr int ItemNotFound = 1093;             // catalogue item or inventory instance
inline constexpr int PlayerNotFound = 1094;
inline constexpr int LimitReached = 1095;             // friend or ban limit
inline constexpr int UnknownOperation = 1096;
inline constexpr int ServiceUnavailable = 1123;
inline constexpr int InvalidEmailOrPassword = 1142;
inline constexpr int OverLimit = 1214;                // group member limit
inline constexpr int ProfaneDisplayName = 1234;
inline constexpr int GroupNotFound = 1298;
inline constexpr int AccountDeleted = 1322;
inline constexpr int BlockedByGroup = 1357;
inline constexpr int AlreadyMember = 1359;
inline constexpr int NoSuchApplication = 1362;
inline constexpr int GroupNameNotAvailable = 1368;
inline constexpr int InternalError = 1500;            // the service failed; nothing was stored

}  // namespace backend::ErrorCode
