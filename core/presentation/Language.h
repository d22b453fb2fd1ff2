#pragma once
// The interface language the player chose; stored as an integer under the preference "Language".

enum class Language : int { None = 0, English = 1, Farsi = 2 };

// Number of Language values: a stored value counts only when it lies between None and this.
inline constexpr int LanguageCount = 3;
