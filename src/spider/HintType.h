#pragma once
// The kind of hint text the HUD shows; the hint finder sends it as the first value of ShowHintText's
// argument array. The numbers are fixed: a saved or traced argument array keeps them.
#include "common/model/EnumNames.h"

#include <cstdint>

namespace Tindra::Spider {

enum class HintType : int32_t
{
    NoUsefulMoves = 0,
    Move = 1,
    FillEmpty = 2,
    Clear = 3,
    Limit = 4,
    TapToContinue = 5,
    DrawDealer = 6,
    Recycle = 7,
    MoveToEmpty = 8,
    DealCard = 9,
    UnrestrictedDeal = 10,
    // The solver's answers: the position can still be won, cannot, or the search ran out of time; and
    // the smart hint's move; and a random deal that the winnable-deals setting could not prove in time.
    StillWinnable = 11,
    NotWinnable = 12,
    WinnableUnknown = 13,
    SmartMove = 14,
    WinnableDealNotFound = 15
};

} // namespace Tindra::Spider

template <> struct Tindra::Common::EnumNames<Tindra::Spider::HintType>
{
    using HintType = Tindra::Spider::HintType;
    static constexpr EnumName<HintType> Table[] = {{HintType::NoUsefulMoves, "NoUsefulMoves"},
                                                   {HintType::Move, "Move"},
                                                   {HintType::FillEmpty, "FillEmpty"},
                                                   {HintType::Clear, "Clear"},
                                                   {HintType::Limit, "Limit"},
                                                   {HintType::TapToContinue, "TapToContinue"},
                                                   {HintType::DrawDealer, "DrawDealer"},
                                                   {HintType::Recycle, "Recycle"},
                                                   {HintType::MoveToEmpty, "MoveToEmpty"},
                                                   {HintType::DealCard, "DealCard"},
                                                   {HintType::UnrestrictedDeal, "UnrestrictedDeal"},
                                                   {HintType::StillWinnable, "StillWinnable"},
                                                   {HintType::NotWinnable, "NotWinnable"},
                                                   {HintType::WinnableUnknown, "WinnableUnknown"},
                                                   {HintType::SmartMove, "SmartMove"},
                                                   {HintType::WinnableDealNotFound, "WinnableDealNotFound"}};
};
