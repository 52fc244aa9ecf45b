#pragma once
// The small enumerations the windows share.
namespace Tindra::UI {

enum class WindowMode
{
    Fullscreen = 0, // opening it replaces the window above the HUD
    Overlay = 1     // it stacks on top
};

enum class ScreenEdge
{
    Bottom = 0,
    Top = 1,
    Left = 2,
    Right = 3
};

enum class Orientation
{
    Landscape = 0,
    Portrait = 1,
    Unknown = 2
};

enum class ScreenType
{
    Phone = 0,
    Tablet = 1
};

} // namespace Tindra::UI
