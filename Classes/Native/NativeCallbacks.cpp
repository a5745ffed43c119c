/*
 * Turns the host's reports into custom events on the engine's dispatcher. Reports are posted
 * through `postAfterDelay`, which hangs a wait-then-post action on the running scene, except the
 * hint report, which dispatches directly. The two window-size queries only read the director. No
 * state is kept here: each call looks the director up again, so a report that finds none leaves
 * nothing but its log line.
 */
#include "Native/NativeCallbacks.h"

#include <string>
#include <utility>

#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"

namespace NativeInterface {
namespace {

using engine::Director;

/// Runs "wait `delaySeconds`, then post `eventName`" on the running scene, or nothing
/// when there is no scene to run it on.
void postAfterDelay(const char* eventName, float delaySeconds, engine::Value userData = {}) {
    Director* director = Director::peekInstance();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        QV_LOGD(kTag, "%s not posted: no running scene", eventName);
        return;
    }
    auto* wait = engine::DelayTime::create(delaySeconds);
    // The action runs after this function has returned, so the name is copied into a string and
    // the data moved into the closure; nothing in it refers back to the caller's arguments.
    auto* post =
        engine::CallFunc::create([name = std::string(eventName), data = std::move(userData)] {
            // The director may have been torn down while the post was pending.
            if (Director* current = Director::peekInstance()) {
                current->getEventDispatcher()->dispatchCustomEvent(name, data);
            }
        });
    auto* sequence = engine::Sequence::create(wait, post);
    if (!sequence) {
        QV_LOGE(kTag, "%s not posted: could not build its action", eventName);
        return;
    }
    scene->runAction(sequence);
}

float windowSize(const char* axisName, bool width) {
    QV_LOGD(kTag, "%s", axisName);
    Director* director = Director::peekInstance();
    float size = 0.0f;
    if (director) size = width ? director->getWinSize().width : director->getWinSize().height;
    QV_LOGD(kTag, "%s %f", axisName, static_cast<double>(size));
    return size;
}

}  // namespace

float windowSizeX() {
    return windowSize("windowSizeX", true);
}

float windowSizeY() {
    return windowSize("windowSizeY", false);
}

void showHouseAdPopup() {
    postAfterDelay(kEventHouseAd, kCallbackDelaySeconds);
}

void requestPermissionsResultExternalStorage(bool granted) {
    // A refusal is posted too: the answer travels as the event's data, so false reaches the
    // listeners as a value and not as a missing event.
    postAfterDelay(kEventPermissionsResultExternalStorage, kPermissionCallbackDelaySeconds,
                   engine::Value(granted));
}

void videoAdCompleted(bool completed) {
    dispatchVideoCompleted(completed);
}

void dispatchVideoCompleted(bool completed) {
    QV_LOGD(kTag, "videoAdCompleted %s", completed ? "true" : "false");
    postAfterDelay(kEventVideoCompleted, kCallbackDelaySeconds);
}

void hintNormCompleted(bool done) {
    if (!done) {
        QV_LOGD(kTag, "ヒントを得るためのノルマをこなしていない");
        return;
    }
    QV_LOGD(kTag, "ヒントを得るためのノルマ達成");
    // Needs only a director, not a running scene, because nothing has to wait as an action.
    if (Director* director = Director::peekInstance()) {
        director->getEventDispatcher()->dispatchCustomEvent(kEventShareDeHint);
    }
}

void tweetCompleted(bool done) {
    if (!done) {
        QV_LOGD(kTag, "ツイートのノルマをこなしていない");
        return;
    }
    QV_LOGD(kTag, "ツイート完了");
    postAfterDelay(kEventTweetCompleted, kCallbackDelaySeconds);
}

}  // namespace NativeInterface
