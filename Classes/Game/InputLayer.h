#pragma once
// The touch layer of the play field: the one place where a run's finger input enters the
// game. It claims every touch that reaches it, one at a time. Before the run has started,
// presses and moves are dropped and the first release starts the run; while the run is on
// it hands each press, move and release to its `TouchDelegate` (the play field) together
// with which half of the screen the finger is in; once the run is over it drops everything.

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/core/Layer.h"

class GameScene;
class TouchDelegate;

class InputLayer : public engine::Layer {
public:
    enum TouchStatus : int32_t {
        TouchNone = 1,   ///< no finger down
        TouchLeft = 2,   ///< a finger at x <= half the window width
        TouchRight = 4,  ///< a finger in the right half
    };

    /// Null when the layer cannot be initialised. Autoreleased.
    static InputLayer* create();
    bool init() override;

    TouchStatus getTouchStatus() const { return _touchStatus; }
    /// Not owned; null means events only update the layer's own state.
    virtual TouchDelegate* getTouchDelegate() const { return _touchDelegate; }
    virtual void setTouchDelegate(TouchDelegate* delegate) { _touchDelegate = delegate; }
    /// True once this layer has started the run; never false again.
    bool getIsStarted() const { return _isStarted; }
    /// Where the previous move event was; (0, 0) before the first one.
    const engine::Vec2& getLastMovedPos() const { return _lastMovedPos; }

    /// The parent of the play field, when it is the play scene; else null.
    GameScene* getGameScene() const;
    /// The run is on: started by this layer, and the play scene reports started, not over.
    bool isInGame() const;

    /// Works out the status of a finger at `pos` (world points) and reports it.
    void setTouchStatus(const engine::Vec2& pos, bool pressed);
    /// Reports the movement since the previous move event and remembers `pos`.
    void setTouchMoved(const engine::Vec2& pos);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    InputLayer() = default;

private:
    TouchStatus _touchStatus = TouchNone;
    TouchDelegate* _touchDelegate = nullptr;
    bool _isStarted = false;
    engine::Vec2 _lastMovedPos;
};
