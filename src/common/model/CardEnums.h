#pragma once
// The table's vocabulary: suits, ranks, colours, pile kinds, engine states, deal kinds and suit-count modes.
// The numeric values are part of the saved-game and settings formats; never renumber them.
//
// Every enumeration also has a name table (EnumNames<E>), so that logs, traces, analytics and the CLI
// write and read the same names ("Hearts", "Tableau", "Random") without a switch in each caller.
#include "common/model/EnumNames.h"

#include <cstdint>

namespace Tindra::Common {

enum class CardSuit : int32_t
{
    Hearts = 0,
    Diamonds = 1,
    Clubs = 2,
    Spades = 3
};

enum class CardRank : int32_t
{
    Ace = 0,
    Two = 1,
    Three = 2,
    Four = 3,
    Five = 4,
    Six = 5,
    Seven = 6,
    Eight = 7,
    Nine = 8,
    Ten = 9,
    Jack = 10,
    Queen = 11,
    King = 12
};

enum class CardColor : int32_t
{
    Red = 0,
    Black = 1
};

// Kinds of pile. The Spider table uses Dealer, Foundation, Tableau and ExtraDeal; the others belong to
// layouts of other patience games that share this enumeration and keep their numbers.
enum class DeckType : int32_t
{
    Dealer = 0,
    Free = 1,
    Foundation = 2,
    Tableau = 3,
    Waste = 4,
    ExtraDeal = 5,
    PyramidSevenMode = 6,
    PyramidGizaMode = 7,
    PyramidSevenTableau = 8,
    PyramidGizaTableau = 9,
    PyramidExtraDealSeven = 10,
    PyramidWasteSeven = 11
};

// The card engine's state. Autocomplete, WaitWinAnimation and NoMoves are never entered by Spider.
enum class GameState : int32_t
{
    Default = 0,
    Dealing = 1,
    Playing = 2,
    PlayWinAnimation = 3,
    Win = 4,
    Idle = 5,
    Autocomplete = 6,
    WaitWinAnimation = 7,
    NoMoves = 8
};

// Why a deal happens.
enum class DealType : int32_t
{
    Random = 0,
    Winning = 1,
    Restart = 2,
    DailyDeal = 3
};

// How many suits the 104 cards show; the value is the number of suits (there is no 3).
enum class SuitCountMode : int32_t
{
    OneSuit = 1,
    TwoSuit = 2,
    FourSuit = 4
};

template <> struct EnumNames<CardSuit>
{
    static constexpr EnumName<CardSuit> Table[] = {{CardSuit::Hearts, "Hearts"},
                                                   {CardSuit::Diamonds, "Diamonds"},
                                                   {CardSuit::Clubs, "Clubs"},
                                                   {CardSuit::Spades, "Spades"}};
};

template <> struct EnumNames<CardRank>
{
    static constexpr EnumName<CardRank> Table[] = {
        {CardRank::Ace, "Ace"},   {CardRank::Two, "Two"}, {CardRank::Three, "Three"}, {CardRank::Four, "Four"},
        {CardRank::Five, "Five"}, {CardRank::Six, "Six"}, {CardRank::Seven, "Seven"}, {CardRank::Eight, "Eight"},
        {CardRank::Nine, "Nine"}, {CardRank::Ten, "Ten"}, {CardRank::Jack, "Jack"},   {CardRank::Queen, "Queen"},
        {CardRank::King, "King"}};
};

template <> struct EnumNames<CardColor>
{
    static constexpr EnumName<CardColor> Table[] = {{CardColor::Red, "Red"}, {CardColor::Black, "Black"}};
};

template <> struct EnumNames<DeckType>
{
    static constexpr EnumName<DeckType> Table[] = {{DeckType::Dealer, "Dealer"},
                                                   {DeckType::Free, "Free"},
                                                   {DeckType::Foundation, "Foundation"},
                                                   {DeckType::Tableau, "Tableau"},
                                                   {DeckType::Waste, "Waste"},
                                                   {DeckType::ExtraDeal, "ExtraDeal"},
                                                   {DeckType::PyramidSevenMode, "PyramidSevenMode"},
                                                   {DeckType::PyramidGizaMode, "PyramidGizaMode"},
                                                   {DeckType::PyramidSevenTableau, "PyramidSevenTableau"},
                                                   {DeckType::PyramidGizaTableau, "PyramidGizaTableau"},
                                                   {DeckType::PyramidExtraDealSeven, "PyramidExtraDealSeven"},
                                                   {DeckType::PyramidWasteSeven, "PyramidWasteSeven"}};
};

template <> struct EnumNames<GameState>
{
    static constexpr EnumName<GameState> Table[] = {{GameState::Default, "Default"},
                                                    {GameState::Dealing, "Dealing"},
                                                    {GameState::Playing, "Playing"},
                                                    {GameState::PlayWinAnimation, "PlayWinAnimation"},
                                                    {GameState::Win, "Win"},
                                                    {GameState::Idle, "Idle"},
                                                    {GameState::Autocomplete, "Autocomplete"},
                                                    {GameState::WaitWinAnimation, "WaitWinAnimation"},
                                                    {GameState::NoMoves, "NoMoves"}};
};

template <> struct EnumNames<DealType>
{
    static constexpr EnumName<DealType> Table[] = {{DealType::Random, "Random"},
                                                   {DealType::Winning, "Winning"},
                                                   {DealType::Restart, "Restart"},
                                                   {DealType::DailyDeal, "DailyDeal"}};
};

template <> struct EnumNames<SuitCountMode>
{
    static constexpr EnumName<SuitCountMode> Table[] = {{SuitCountMode::OneSuit, "OneSuit"},
                                                        {SuitCountMode::TwoSuit, "TwoSuit"},
                                                        {SuitCountMode::FourSuit, "FourSuit"}};
};

} // namespace Tindra::Common
