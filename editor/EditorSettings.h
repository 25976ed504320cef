#pragma once

// The maker's website is build configuration (see the top-level CMakeLists).
#ifndef BORSTENHARFE_WEBSITE
 #error "BORSTENHARFE_WEBSITE must be defined by the build"
#endif

namespace editor_settings
{
inline constexpr const char* website = BORSTENHARFE_WEBSITE;

// One line crediting both embedded recordings with title, author and licence (UTF-8).
inline constexpr const char* recordingsCredits =
    u8"Aufnahmen: »farm animal 00« von Stefan de Konink (GPL-2.0-or-later), »pig_death« von Wildfire Games (CC BY-SA)";
} // namespace editor_settings
