/*
 * Builds the picture ids of one face style from the numeric values of suit and rank; it makes
 * strings only and loads no picture.
 */
#include "core/CardSprites.h"

#include "common/model/CardIndex.h"

#include <string>

namespace Tindra::Common {

CardSprites CardSprites::ForStyle(const std::string& style)
{
    CardSprites sprites;
    sprites._style = style;
    for (int r = 0; r < TotalRanksCount; ++r) {
        const std::string rank = std::to_string(r);
        sprites._redRanksSprites[size_t(r)] = "rank/" + style + "/red/" + rank;
        sprites._blackRanksSprites[size_t(r)] = "rank/" + style + "/black/" + rank;
    }
    for (int s = 0; s < TotalSuitsCount; ++s) {
        const std::string suit = std::to_string(s);
        sprites._suitsSprites[size_t(s)] = "suit/" + style + "/" + suit;
        // Style "1", suit 3 and rank 12 give "face/1/3/12". The loop bounds must not exceed the
        // arrays' 4 and 13 places, as [] checks nothing.
        for (int r = 0; r < TotalRanksCount; ++r)
            sprites._facesSprites[size_t(s)].Ranks[size_t(r)] =
                "face/" + style + "/" + suit + "/" + std::to_string(r);
    }
    return sprites;
}

} // namespace Tindra::Common
