#pragma once
// The pictures of one face style: rank glyphs in red and black, suit symbols, and the face picture of
// every suit and rank. Picture ids are those of the art set:
//   "rank/<style>/red/<rank>", "rank/<style>/black/<rank>", "suit/<style>/<suit>", "face/<style>/<suit>/<rank>",
// with <suit> and <rank> the enumeration values (3 = Spades, 12 = King).
#include "common/model/CardEnums.h"

#include <array>
#include <string>

namespace Tindra::Common {

class CardSprites
{
  public:
    struct FaceSprites
    {
        std::array<std::string, 13> Ranks; // by rank value
    };

    CardSprites() = default;
    // Every picture of the style named `style` ("0", "1", ...).
    static CardSprites ForStyle(const std::string& style);

    const std::string& GetRedSprite(CardRank rank) const { return _redRanksSprites[size_t(rank)]; }
    const std::string& GetBlackSprite(CardRank rank) const { return _blackRanksSprites[size_t(rank)]; }
    const std::string& GetSprite(CardSuit suit) const { return _suitsSprites[size_t(suit)]; }
    const std::string& GetFaceSprite(CardSuit suit, CardRank rank) const
    {
        return _facesSprites[size_t(suit)].Ranks[size_t(rank)];
    }
    const std::string& Style() const { return _style; }

  private:
    std::string _style;
    std::array<std::string, 13> _redRanksSprites;
    std::array<std::string, 13> _blackRanksSprites;
    std::array<std::string, 4> _suitsSprites;
    std::array<FaceSprites, 4> _facesSprites;
};

} // namespace Tindra::Common
