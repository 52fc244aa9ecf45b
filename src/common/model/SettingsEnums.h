/*
 * Ties the integer value of each visual setting to a text name. Every enum here has its own
 * EnumNames table, and NameOf, IsDefined, ParseEnum and EnumCount work from that table alone. An
 * enumerator without a row still compiles but counts as undefined, so an enum and its table have
 * to change together.
 */
#pragma once
// The enumerations kept by the settings store: screen orientation and the art styles of faces, backs and
// background. Stored as their integer values; a style's value is its position in the designer's list.
#include "common/model/EnumNames.h"

#include <cstdint>

namespace Tindra::Common {

// The values are written out because the number is what gets stored: renumbering would change the
// meaning of settings already saved.
enum class OrientationType : int32_t
{
    Auto = 0,
    Portrait = 1,
    Landscape = 2
};

// Counting starts at 0, so the stored value is one less than the number in the name: Face_1 is 0
// and Face_17 is 16. A new face belongs at the end, since inserting one shifts every later value.
enum class CardFaceType : int32_t
{
    Face_1 = 0,
    Face_2,
    Face_3,
    Face_4,
    Face_5,
    Face_6,
    Face_7,
    Face_8,
    Face_9,
    Face_10,
    Face_11,
    Face_12,
    Face_13,
    Face_14,
    Face_15,
    Face_16,
    Face_17
};

// Stored values run from 0 (CardBack_1) to 7 (CardBack_8).
enum class CardBackType : int32_t
{
    CardBack_1 = 0,
    CardBack_2,
    CardBack_3,
    CardBack_4,
    CardBack_5,
    CardBack_6,
    CardBack_7,
    CardBack_8
};

// Backgrounds of the table, not card backs, despite the Back_ prefix. Back_9 is stored as 8.
enum class BackgroundType : int32_t
{
    Back_1 = 0,
    Back_2,
    Back_3,
    Back_4,
    Back_5,
    Back_6,
    Back_7,
    Back_8,
    Back_9
};

template <> struct EnumNames<OrientationType>
{
    static constexpr EnumName<OrientationType> Table[] = {{OrientationType::Auto, "Auto"},
                                                          {OrientationType::Portrait, "Portrait"},
                                                          {OrientationType::Landscape, "Landscape"}};
};

// EnumCount gives 17 from this table. A stored 17 matches no row, as the last face is 16, so
// IsDefined answers false for it.
template <> struct EnumNames<CardFaceType>
{
    static constexpr EnumName<CardFaceType> Table[] = {
        {CardFaceType::Face_1, "Face_1"},   {CardFaceType::Face_2, "Face_2"},   {CardFaceType::Face_3, "Face_3"},
        {CardFaceType::Face_4, "Face_4"},   {CardFaceType::Face_5, "Face_5"},   {CardFaceType::Face_6, "Face_6"},
        {CardFaceType::Face_7, "Face_7"},   {CardFaceType::Face_8, "Face_8"},   {CardFaceType::Face_9, "Face_9"},
        {CardFaceType::Face_10, "Face_10"}, {CardFaceType::Face_11, "Face_11"}, {CardFaceType::Face_12, "Face_12"},
        {CardFaceType::Face_13, "Face_13"}, {CardFaceType::Face_14, "Face_14"}, {CardFaceType::Face_15, "Face_15"},
        {CardFaceType::Face_16, "Face_16"}, {CardFaceType::Face_17, "Face_17"}};
};

template <> struct EnumNames<CardBackType>
{
    static constexpr EnumName<CardBackType> Table[] = {
        {CardBackType::CardBack_1, "CardBack_1"}, {CardBackType::CardBack_2, "CardBack_2"},
        {CardBackType::CardBack_3, "CardBack_3"}, {CardBackType::CardBack_4, "CardBack_4"},
        {CardBackType::CardBack_5, "CardBack_5"}, {CardBackType::CardBack_6, "CardBack_6"},
        {CardBackType::CardBack_7, "CardBack_7"}, {CardBackType::CardBack_8, "CardBack_8"}};
};

// ParseEnum compares names exactly, so "Back_1" is found and "back_1" is not.
template <> struct EnumNames<BackgroundType>
{
    static constexpr EnumName<BackgroundType> Table[] = {
        {BackgroundType::Back_1, "Back_1"}, {BackgroundType::Back_2, "Back_2"}, {BackgroundType::Back_3, "Back_3"},
        {BackgroundType::Back_4, "Back_4"}, {BackgroundType::Back_5, "Back_5"}, {BackgroundType::Back_6, "Back_6"},
        {BackgroundType::Back_7, "Back_7"}, {BackgroundType::Back_8, "Back_8"}, {BackgroundType::Back_9, "Back_9"}};
};

} // namespace Tindra::Common
