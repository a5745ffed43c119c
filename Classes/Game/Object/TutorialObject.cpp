/*
 * Builds a progress bar from the line picture and a finger sprite beside it, then animates each
 * with its own endless sequence. Nothing synchronises the two sequences at run time; they stay in
 * step because they start together and have equal total lengths. The finger's start and end points
 * are derived from the bar's bounding box, so the bar has to be fully placed before the finger.
 */
#include "Game/Object/TutorialObject.h"

#include <new>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/draw/ProgressActions.h"

namespace {

constexpr const char* kLineFrame = "tutorial_line.png";
constexpr const char* kFingerFrame = "tutorial_finger.png";
constexpr float kFullPercent = 100.0f;
constexpr uint8_t kOpaque = 255;

}  // namespace

TutorialObject* TutorialObject::create() {
    auto* tutorial = new (std::nothrow) TutorialObject();
    return engine::createdOrNull(tutorial, tutorial && tutorial->init());
}

bool TutorialObject::init() {
    if (!engine::Node::init()) return false;
    // A missing frame is named by the frame cache; the node then fails as a whole.
    engine::Sprite* lineSprite = engine::Sprite::createWithSpriteFrameName(kLineFrame);
    if (!lineSprite) return false;
    engine::Sprite* fingerSprite = engine::Sprite::createWithSpriteFrameName(kFingerFrame);
    if (!fingerSprite) return false;

    setContentSize(lineSprite->getContentSize());
    setAnchorPoint({0.5f, 0.5f});

    _lineTimer = engine::ProgressTimer::create(lineSprite);
    if (!_lineTimer) return false;
    _lineTimer->setType(engine::ProgressTimer::Type::Bar);
    _lineTimer->setMidpoint({0.0f, 0.0f});
    // Midpoint x = 0 with a change rate of (1, 0) makes the bar grow from its left end along its
    // width only, at full height.
    _lineTimer->setBarChangeRate({1.0f, 0.0f});
    _lineTimer->setPosition(getContentSize().toVec2() / 2.0f);
    _lineTimer->setRotation(kLineRotationDegrees);
    addChild(_lineTimer);
    _lineTimer->setCascadeOpacityEnabled(true);

    _finger = fingerSprite;
    const engine::Size fingerSize = _finger->getContentSize();
    // The box already includes the rotation set above; computing this before setRotation would use
    // the unslanted line and put the finger at the wrong height.
    _fingerStart = {fingerSize.width / 2.0f,
                    _lineTimer->getBoundingBox().getMaxY() - fingerSize.height / 2.0f - kFingerGap};
    _finger->setPosition(_fingerStart);
    addChild(_finger);
    return true;
}

engine::Vec2 TutorialObject::getFingerTarget() const {
    const engine::Rect lineBox = _lineTimer->getBoundingBox();
    return {lineBox.getMaxX(), lineBox.getMinY() - kFingerGap};
}

void TutorialObject::startAnimation() {
    // A second start begins from the resting state rather than from mid-slide.
    _lineTimer->stopAllActions();
    _finger->stopAllActions();
    _finger->setPosition(_fingerStart);
    _finger->setOpacity(kOpaque);
    _lineTimer->setPercentage(0.0f);
    _lineTimer->setOpacity(kOpaque);

    // The callback needs only the timer, which is also the node running the action, so the
    // captured pointer is valid whenever it fires.
    engine::ProgressTimer* timer = _lineTimer;
    auto* lineLoop = engine::Sequence::create(
        engine::ProgressTo::create(kSlideSeconds, kFullPercent),
        engine::FadeOut::create(kFadeOutSeconds), engine::DelayTime::create(kLineWaitSeconds),
        engine::CallFunc::create([timer] {
            timer->setPercentage(0.0f);
            timer->setOpacity(kOpaque);
        }));
    _lineTimer->runAction(engine::RepeatForever::create(lineLoop));

    // Placing the finger 6 units lower and moving it up by the same 6 ends at the start position,
    // so the next slide begins without a jump.
    const engine::Vec2 dropped = _fingerStart - engine::Vec2{0.0f, kFingerDrop};
    // The steps add up to 0.65 + 0.5 + 0.4 + 0.3 + 0.2 = 2.05 s, matching 0.65 + 0.5 + 0.9 for the
    // line. Changing one duration alone makes the loops drift apart. The slide's target is
    // computed once, here, not on each repetition.
    auto* fingerLoop = engine::Sequence::create(
        engine::MoveTo::create(kSlideSeconds, getFingerTarget()),
        engine::FadeOut::create(kFadeOutSeconds), engine::DelayTime::create(kFingerWaitSeconds),
        engine::Place::create(dropped), engine::FadeIn::create(kFingerFadeInSeconds),
        engine::MoveBy::create(kFingerRiseSeconds, {0.0f, kFingerDrop}));
    _finger->runAction(engine::RepeatForever::create(fingerLoop));
}
