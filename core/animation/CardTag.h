#pragma once
// The tags that classify the animator's card objects.
namespace CardTag {

inline constexpr const char* Untagged = "Untagged";      // new
inline constexpr const char* NotPlayed = "NotPlayed";    // in a hand
inline constexpr const char* PlayedCard = "PlayedCard";  // in the current trick
inline constexpr const char* LastHand = "LastHand";      // in the last finished trick
inline constexpr const char* Pile0 = "Pile0";            // won by screen indexes 0 and 2
inline constexpr const char* Pile1 = "Pile1";            // won by screen indexes 1 and 3
inline constexpr const char* Pile = "Pile";              // collected, of no side
inline constexpr const char* Discard = "Discard";

}  // namespace CardTag
