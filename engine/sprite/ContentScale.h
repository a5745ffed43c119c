#pragma once
// Resource pixels per design point as the director reports it, never zero or NaN, so that
// pixel-to-point conversions stay finite even before the director is configured.

namespace engine {

float currentContentScaleFactor();

}  // namespace engine
