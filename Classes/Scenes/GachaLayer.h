#pragma once
// The capsule machine: a full-screen overlay opened over the title or the result screen. A
// tap on the machine costs `GachaPrice` coins and wins one ball, stored and selected at
// once; a scripted animation of about five seconds then reveals it, and the reveal's close
// button returns to the machine. Leaving tells the screen below that the coins changed.
//
// Two states: ready (`gettapEnabled()`: the machine takes a tap, the back button leaves)
// and drawing (from an accepted tap until the reveal is closed: both are ignored).
//
// The opener centres the layer on the visible size and adds it above its own nodes; the
// layer claims and swallows every touch that reaches it while it is shown. Without the
// picture of the back button, a tap off the machine leaves the ready gacha; without that of
// the reveal's close button, a tap anywhere closes the reveal.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace engine {
class Label;
class Ref;
class Sprite;
}  // namespace engine

class GachaLayer : public engine::Node {
public:
    /// Coins one draw costs.
    static constexpr int GachaPrice = 20;

    /// Tags of the children, each equal to the child's z-order.
    enum Tag : int {
        kTagBackground = 0,
        kTagBody = 2,
        kTagHandle = 3,
        kTagPrompt = 4,
        kTagPricePlate = 5,
        kTagCoinLabel = 6,
        kTagBackMenu = 7,
        kTagVeil = 8,
        kTagGlow = 9,
        kTagBall = 10,
        kTagHalfA = 11,
        kTagHalfB = 12,
        kTagCaption = 13,
        kTagCloseMenu = 14,
    };

    /// Uniform 32-bit random numbers for the draws.
    using RandomSource = std::function<uint32_t()>;
    /// Replaces the game's random source for the draws only (tests fix them); an empty source
    /// restores it.
    static void setRandomSource(RandomSource source);

    /// Built without any picture or label that cannot be made (each named in the log).
    /// Autoreleased.
    static GachaLayer* create();
    bool init() override;

    /// Tells the host that the gacha is showing.
    void onEnter() override;

    /// A finished tap at `worldPoint`: a draw when ready, on the machine, with enough coins.
    void checkTapOnBox(const engine::Vec2& worldPoint);
    /// The tap prompt blinks while a draw is affordable and is hidden otherwise.
    void checkShowComponent();
    /// Stops the tap prompt's blinking and shows or hides it.
    void showTextBlink(bool visible);
    /// Handler of the reveal's close button: back to the ready machine.
    void closeNewBallUiComponents();
    /// Handler of the back button: leaves the gacha when ready.
    void close(engine::Ref* pressedButton);

    /// The ball the next draw wins, given what is owned now: a locked ordinary ball if any,
    /// else a locked rare ball, else any ball but the starter (a duplicate). Ordinary and rare
    /// are the roster's (BallRoster). Uses the random source.
    static int chooseCharacter();

    bool gettapEnabled() const { return _tapEnabled; }
    engine::Label* getcoinLabel() const { return _coinLabel; }

protected:
    GachaLayer() = default;

private:
    void buildHeader(const engine::Size& visible);
    void buildMachine(const engine::Size& visible);
    void buildReveal(const engine::Size& visible);
    /// Halves back to the body's centre, reveal nodes hidden, nothing of a draw running.
    void resetStage();
    void runDrawSequence();
    engine::Sprite* spriteByTag(int tag) const;
    /// Whether `worldPoint` lies on the machine's body.
    bool isOnMachine(const engine::Vec2& worldPoint) const;

    bool _tapEnabled = false;
    /// The won ball is on show (until the reveal is closed).
    bool _revealShown = false;
    engine::Label* _coinLabel = nullptr;  // a child: the layer keeps it alive
};
