#pragma once
// What a sprite name asks for. The app's image sets name their pictures
//   "CardFront/<set>/<card byte>", "CardBack/<i>", "Background/<i>", "Rank/<i>", "Tier/<i>",
//   "Picture/<which>" (Loading, Default, Bot, EmptySpot), "Crown", "Ring"
// and anything else is drawn as a plain tile.
#include <string>

namespace render {

struct SpriteName {
    enum class Kind { None, CardFront, CardBack, Background, Rank, Tier, Picture, Other };
    Kind kind = Kind::None;
    int set = 0;     // CardFront: the face set
    int index = 0;   // CardFront: the card byte; CardBack, Background, Rank, Tier: the number
    std::string which;  // Picture: the part after "Picture/"; Other: the whole name

    static SpriteName Parse(const std::string& name);
    // Width over height of the picture's natural shape, 0 when it has none (stretches freely).
    float Aspect() const;
};

}  // namespace render
