// The GL backend's attribute-array bookkeeping, replayed against a model of GL's state:
// after every change the arrays GL has on must be exactly the ones the draw reads. The
// masks come from a volatile table so the optimiser sees run-time values, as in the backend.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/AttributeSlots.h"

namespace {

using engine::kUnknownSlots;
using engine::SlotChanges;
using engine::slotChanges;

constexpr unsigned kAll = 7u;

TEST(AttributeSlots, EveryTransitionLeavesExactlyTheWantedArraysOn) {
    // Masks the backend meets: colour only (3), textured (7), a custom program's leftovers
    // (unknown), position only (1), none.
    static volatile unsigned sequence[] = {
        3, 7, 3, 3, 7, 7, kUnknownSlots, 3, 7, kUnknownSlots, 7, 1, 7, 0, 5, 2, 6, 4, 7};
    unsigned glState = 0b101;  // whatever a custom command left on
    unsigned cached = kUnknownSlots;
    for (unsigned raw : sequence) {
        if (raw == kUnknownSlots) {  // a custom command ran: GL state is anything
            glState ^= 0b010;
            cached = kUnknownSlots;
            continue;
        }
        const unsigned wanted = raw;
        const SlotChanges changes = slotChanges(cached, wanted, kAll);
        EXPECT_EQ(changes.enable & changes.disable, 0u);
        glState = (glState | changes.enable) & ~changes.disable;
        EXPECT_EQ(glState & kAll, wanted) << "from cached " << cached << " to " << wanted;
        cached = wanted;
    }
}

TEST(AttributeSlots, KnownStateTouchesOnlyTheSlotsThatDiffer) {
    static volatile unsigned enabledValues[] = {3, 7, 7, 0, kUnknownSlots, kUnknownSlots};
    static volatile unsigned wantedValues[] = {7, 3, 7, 5, 3, 0};
    const SlotChanges expected[] = {{4, 0}, {0, 4}, {0, 0}, {5, 0}, {3, 4}, {0, 7}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(slotChanges(enabledValues[i], wantedValues[i], kAll), expected[i])
            << "case " << i;
    }
}

}  // namespace
