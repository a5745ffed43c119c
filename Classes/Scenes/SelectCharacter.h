#pragma once
// The ball-selection screen: a full-screen overlay over the title or the result screen
// with every ball of the roster in two rows (six columns for today's twelve). Unlocked
// balls can be tapped to make them the current ball (stored at once through GameManager);
// locked ones show an empty locked cell and ignore taps. A marker points at the current
// ball; the back button closes the screen and tells the screen below to refresh its coin
// label (without the button's picture, a tap off the grid does).
//
// The grid is built once, when the screen is created: a ball won elsewhere shows up the
// next time the screen is opened.
//
// The opener centres the screen on the visible size (its anchor is the middle of its
// content) and adds it with the z-order and tag of its own choosing.

#include "Utils/BallRoster.h"
#include "engine/core/Node.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class SelectCharacter : public engine::Node {
public:
    /// Children found again by tag; each tag equals the child's z-order.
    enum Tag {
        kTagBackground = 0,
        kTagBackMenu = 1,
        kTagGridMenu = 2,
        kTagHeading = 3,
        kTagChoiceMarker = 4,
    };
    /// Where the openers put the screen (z-order = tag).
    static constexpr int kTitleOverlayZOrder = 28;
    static constexpr int kResultOverlayZOrder = 22;
    /// Screen code sent to the host when the screen shows.
    static constexpr int kScreenCode = 7;
    /// Sent (no data) when the screen closes, so the screen below refreshes its coins.
    static constexpr const char* kEventUpdateCoins = "event_custom_update_coins";
    static constexpr const char* kButtonSound = "SE_Button.mp3";

    static constexpr int kGridRows = 2;
    /// Enough columns for every ball of the roster, the upper row filled first.
    static constexpr int kGridColumns = (BallRoster::kCount + kGridRows - 1) / kGridRows;
    /// Gap between cells before the landscape scale is applied, in points.
    static constexpr float kCellGap = 15.0f;
    /// How the marker leans and which of its points touches the cell corner.
    static constexpr float kMarkerRotation = -30.0f;

    /// Null when the node cannot be initialised. Autoreleased.
    static SelectCharacter* create();

    bool init() override;
    /// Tells the host that the selection screen is showing.
    void onEnterTransitionDidFinish() override;

    /// A ball cell was tapped: its tag is the ball id.
    void itemTouched(engine::Ref* sender);
    /// The back button: closes the screen.
    void close(engine::Ref* sender);

    engine::Sprite* getChoiceMarker() const { return _choiceMarker; }

protected:
    SelectCharacter() = default;

private:
    void addTouchBlocker();
    void addBackground();
    /// Returns the y of the back menu, which the heading shares.
    float addBackButton();
    void addGrid();
    /// How far the grid moves down so that its first column clears the back button.
    float dropBelowBackButton(float firstCellX, float gridTop, float cellWidth,
                              float roomBelow) const;
    /// Puts the marker's anchor on the bottom-right corner of `cell`'s box.
    void pointMarkerAt(const engine::Node& cell);
    /// Whether `worldPoint` lies on a cell of the grid, locked or not.
    bool isOnGrid(const engine::Vec2& worldPoint) const;

    engine::Sprite* _choiceMarker = nullptr;  // a child; the child list keeps it alive
    bool _leaving = false;
};
