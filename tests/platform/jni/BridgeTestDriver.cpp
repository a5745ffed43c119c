// Native entry points the JVM test needs besides the bridge itself: a headless engine to
// run frames on, a record of the custom events it delivers and of the log, and a way to
// call each bridge function by name with text arguments.

#include <jni.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "platform/jni/JniString.h"

namespace {

// Both records live as long as the process. Callbacks append to them and only a take empties them,
// so entries from before a restart of the engine remain until they are taken. Nothing locks them,
// so engine frames, bridge calls and takes must not overlap on different threads.
std::vector<std::string> deliveredEvents;
std::vector<std::string> logLines;

// The sink belongs to the process, not to the engine, and one installation outlasts every restart.
// The entry points that start the engine, take the log or call the bridge all come through here,
// so whichever runs first turns the capture on.
void ensureLogCapture() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    engine::setLogSink([](engine::LogLevel, std::string_view tag, std::string_view message) {
        logLines.push_back(std::string(tag) + "|" + std::string(message));
    });
}

// Newlines go between entries and not after the last: "a" and "b" give "a\nb", and no entries give
// "". An entry that itself contains a newline reads as two lines on the Java side.
std::string joinAndClear(std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    lines.clear();
    return joined;
}

// The listener is added to the dispatcher passed in, so a new director needs the call again for
// each event name.
void listenTo(engine::EventDispatcher* dispatcher, const char* eventName) {
    dispatcher->addCustomEventListener(eventName, [](engine::EventCustom* event) {
        std::string entry = event->getEventName();
        // Only a Bool payload is written out. An event with any other payload, or with none, is
        // recorded by its name alone.
        if (event->getUserData().getType() == engine::Value::Type::Bool) {
            entry += event->getUserData().asBool() ? "=true" : "=false";
        }
        deliveredEvents.push_back(entry);
    });
}

template <class T>
T parseNumber(const std::string& text) {
    // from_chars leaves the value alone when it fails, so text that is no number, or one too large
    // for T, gives 0. It stops at the first character that does not fit: "12x" gives 12 for an
    // int. Leading spaces and a plus sign are not accepted.
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

/// Calls the bridge function `name`; its answer as text ("" for functions without one).
std::string callBridge(const std::string& name, const std::string& a, const std::string& b) {
    using namespace NativeInterface;
    // Arguments a function does not take are ignored, so the Java side can pass anything for them.
    // A new bridge function needs a branch here before the JVM test can call it.
    if (name == "setWindowSize") {
        setWindowSize(parseNumber<float>(a), parseNumber<float>(b));
    } else if (name == "onSceneEnter") {
        onSceneEnter(parseNumber<int>(a));
    } else if (name == "checkShowPopUp") {
        checkShowPopUp();
    } else if (name == "rankingShowLeaderBoard") {
        rankingShowLeaderBoard(parseNumber<int>(a));
    } else if (name == "rankingReportScore") {
        // The score is parsed as 64 bits and the board as int, so a score such as 5000000123 gets
        // through whole.
        rankingReportScore(parseNumber<int64_t>(a), parseNumber<int>(b));
    } else if (name == "launchWebView") {
        launchWebView(a);
    } else if (name == "launchTwitterWithMessage") {
        launchTwitterWithMessage(a);
    } else if (name == "launchTwitterWithImage") {
        launchTwitterWithImage(a, b);
    } else if (name == "reportFlurryWithGameCount") {
        reportFlurryWithGameCount(parseNumber<int>(a));
    } else if (name == "reportFlurryWithEvent") {
        reportFlurryWithEvent(a);
    } else if (name == "showInterstitialAdWithCount") {
        showInterstitialAdWithCount(parseNumber<int>(a));
    } else if (name == "showInterstitialAdEveryTime") {
        showInterstitialAdEveryTime();
    } else if (name == "showIndicator") {
        showIndicator();
    } else if (name == "hideIndicator") {
        hideIndicator();
    } else if (name == "getIsConnected") {
        return boolText(getIsConnected());
    } else if (name == "permissionCheckExternalStorage") {
        return boolText(permissionCheckExternalStorage());
    } else if (name == "requestPermissionExternalStorage") {
        return boolText(requestPermissionExternalStorage());
    } else if (name == "isEnableShowVideoAdStir") {
        return boolText(isEnableShowVideoAdStir());
    } else if (name == "showVideoAdStir") {
        return boolText(showVideoAdStir());
    } else if (name == "getIncentiveVideoAdType") {
        return getIncentiveVideoAdType();
    } else {
        // The answer names the unknown function, so a misspelt name cannot pass for a function
        // without an answer, which gives "".
        return "unknown bridge function " + name;
    }
    return {};
}

}  // namespace

extern "C" {

/// A fresh headless engine, running an empty scene when `withScene`.
JNIEXPORT void JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_startEngine(JNIEnv*, jclass,
                                                                               jboolean withScene) {
    // Capture comes first, so that lines logged while the old engine goes and the new one starts
    // are recorded too.
    ensureLogCapture();
    // getInstance would hand back a director that still exists, so the old one has to go first for
    // the engine to be fresh.
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(1136, 640);
    // The frame is exactly twice the design size, 1136 / 568 = 640 / 320 = 2, so one design unit
    // covers two pixels in both directions.
    director->setDesignResolutionSize(568, 320, engine::ResolutionPolicy::FixedHeight);
    // Events under other names are delivered without being recorded; a new one must be added to
    // this list.
    for (const char* name :
         {NativeInterface::kEventVideoCompleted,
          NativeInterface::kEventPermissionsResultExternalStorage, NativeInterface::kEventHouseAd,
          NativeInterface::kEventShareDeHint, NativeInterface::kEventTweetCompleted}) {
        listenTo(director->getEventDispatcher(), name);
    }
    // Without a scene the test can see how the bridge behaves when nothing is running.
    if (withScene == JNI_TRUE) director->runWithScene(engine::Scene::create());
}

/// Drops the engine: no director afterwards.
JNIEXPORT void JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_stopEngine(JNIEnv*, jclass) {
    engine::Director::destroyInstance();
}

JNIEXPORT void JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_advanceFrames(JNIEnv*, jclass,
                                                                                 jint count,
                                                                                 jfloat dt) {
    // peekInstance creates no director, so after stopEngine this call does nothing instead of
    // bringing up a new engine. A count of 0 or less runs no frames either.
    engine::Director* director = engine::Director::peekInstance();
    for (jint i = 0; director && i < count; ++i) director->mainLoop(dt);
}

/// Events delivered since the last take, one per line ("name" or "name=true").
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_takeEvents(JNIEnv* env,
                                                                                 jclass) {
    // release() gives up the wrapper's hold on the local reference, which must stay valid as the
    // return value; the JVM frees it once Java has taken it.
    return jni::newJavaString(env, joinAndClear(deliveredEvents)).release();
}

/// Log lines since the last take, one per line ("tag|message").
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_takeLog(JNIEnv* env, jclass) {
    ensureLogCapture();
    return jni::newJavaString(env, joinAndClear(logLines)).release();
}

JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_call(JNIEnv* env, jclass,
                                                                           jstring name, jstring a,
                                                                           jstring b) {
    ensureLogCapture();
    // The arguments are turned into UTF-8 strings before the call, so callBridge handles no Java
    // references itself.
    const std::string answer =
        callBridge(jni::toUtf8(env, name), jni::toUtf8(env, a), jni::toUtf8(env, b));
    return jni::newJavaString(env, answer).release();
}

/// Calls the bridge function `name` `times` times inside this one native call, so local
/// references it failed to delete would pile up where -Xcheck:jni reports them.
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_NativeDriver_callRepeatedly(
    JNIEnv* env, jclass, jstring name, jstring a, jstring b, jint times) {
    ensureLogCapture();
    // Converting the arguments once, outside the loop, means that references which grow with
    // `times` can come only from the bridge function.
    const std::string function = jni::toUtf8(env, name);
    const std::string first = jni::toUtf8(env, a);
    const std::string second = jni::toUtf8(env, b);
    std::string answer;
    // Only the last answer is returned, and with `times` at 0 or below it is "".
    for (jint i = 0; i < times; ++i) answer = callBridge(function, first, second);
    return jni::newJavaString(env, answer).release();
}

}  // extern "C"
