#pragma once
// Catalogue classes of the cosmetic items.

struct ItemClass {
    static constexpr const char* BackGround = "BackGround";
    static constexpr const char* CardFront = "CardFront";
    static constexpr const char* CardBack = "CardBack";
};
