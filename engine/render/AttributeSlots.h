#pragma once
// Which vertex attribute arrays the GL backend switches on and off between draws. Kept
// free of GL so the bookkeeping is tested on its own: a wrong answer here leaves an array
// disabled, and GL then feeds the shader a constant (every texel read at (0, 0)), which
// draws nothing visible for most sprites and fails no GL call.

namespace engine {

/// Bit i is attribute slot i.
struct SlotChanges {
    unsigned enable = 0;
    unsigned disable = 0;
    constexpr bool operator==(const SlotChanges&) const = default;
};

/// The cached state when the backend does not know what GL has (after a custom command).
inline constexpr unsigned kUnknownSlots = 0xffffffffu;

/// Calls needed to go from `enabled` (or kUnknownSlots: every slot is set) to `wanted`, for
/// the slots of `allSlots`.
constexpr SlotChanges slotChanges(unsigned enabled, unsigned wanted, unsigned allSlots) {
    // Plain integer masks: GCC 12 at -O2 miscompiled the per-slot bool form of this test
    // (it switched on the slots that were already on and skipped the new one).
    const unsigned differ = enabled == kUnknownSlots ? allSlots : (enabled ^ wanted) & allSlots;
    return {differ & wanted, differ & ~wanted};
}

}  // namespace engine
