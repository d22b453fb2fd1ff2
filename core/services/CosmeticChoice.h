#pragma once
// Where the player's cosmetic choices are kept: stored preferences holding indexes into the
// image asset's lists, one key per game. The choice screens write them, the card animators read
// them when a game scene starts.
struct CosmeticChoice {
    // The running game's key of each choice.
    static const char* BackGroundKey();
    static const char* CardBackKey();
    static const char* CardFrontKey();

    static void SelectBackGround(int index);
    static void SelectCardBack(int index);
    static void SelectCardFront(int index);
    // A bundle sets each of its indexes above 0 for both games.
    static void StoreBundle(int background, int cardFront, int cardBack);
};
