#pragma once
// What the full-screen scenes (the title, the result screen) share: their own sprite sheet,
// kept in the caches while any screen built from it lives, and the event dispatcher they
// register their listeners with.
//
// A screen holds a `ScreenSheet` member. Each one loads the sheet into the frame cache; the
// last one of a sheet to go removes the sheet's frames and its texture from the caches. The
// count matters because a new screen is built while the one before it is still leaving (a
// fade): unloading with the old one would take away frames the new one builds from later.
// Sprites keep what they use, so nothing on screen is lost when the caches drop a sheet.

#include <string>

namespace engine {
class EventDispatcher;
}  // namespace engine

class ScreenSheet {
public:
    /// Loads `plist` (its texture is cached under `texture`) for as long as this lives.
    ScreenSheet(std::string plist, std::string texture);
    ~ScreenSheet();
    ScreenSheet(const ScreenSheet&) = delete;
    ScreenSheet& operator=(const ScreenSheet&) = delete;

    /// How many living screens hold `plist`.
    static int holders(const std::string& plist);

private:
    std::string _plist;
    std::string _texture;
};

/// The director's event dispatcher.
engine::EventDispatcher* eventDispatcher();
