/*
 * Carries the game's requests to static Java methods and brings their answers back. A request
 * picks a constant that names its target, packs its arguments as jvalue and goes through callVoid,
 * callBool or callWithStrings. Those share prepare, which gets the thread's environment and finds
 * the method, and finish, which clears whatever the call threw. A failed prepare ends the request
 * before Java is entered. The one request answered with a string runs the same steps itself.
 */
#include "platform/jni/JniHost.h"

#include <array>
#include <string>

#include "platform/jni/JniEnvironment.h"
#include "platform/jni/JniStaticMethod.h"
#include "platform/jni/JniString.h"

namespace jni {
namespace {

/// One call's method and where it lives, also the context of its log lines.
struct MethodName {
    const char* classPath;
    const char* name;
    const char* signature;
};

// The signature decides which jvalue member Java reads from each slot: f for F, i for I, j for J,
// l for a string. "(JI)V" thus needs slot 0 filled through j and slot 1 through i. The compiler
// checks none of this, so change a signature and its wrapper together.
constexpr MethodName kSetWindowSize{kHostClassPath, "setWindowSize", "(FF)V"};
constexpr MethodName kOnSceneEnter{kHostClassPath, "onSceneEnter", "(I)V"};
constexpr MethodName kCheckShowPopUp{kHostClassPath, "checkShowHouseAdPopUp", "()V"};
constexpr MethodName kShowLeaderBoard{kHostClassPath, "rankingShowLeaderBoard", "(I)V"};
constexpr MethodName kReportScore{kHostClassPath, "rankingReportScore", "(JI)V"};
constexpr MethodName kLaunchWebView{kHostClassPath, "launchWebView", "(Ljava/lang/String;)V"};
constexpr MethodName kTwitterMessage{kHostClassPath, "launchTwitterWithMessage",
                                     "(Ljava/lang/String;)V"};
constexpr MethodName kTwitterImage{kHostClassPath, "launchTwitterWithImage",
                                   "(Ljava/lang/String;Ljava/lang/String;)V"};
constexpr MethodName kFlurryGameCount{kHostClassPath, "reportFlurryWithGameCount", "(I)V"};
constexpr MethodName kFlurryEvent{kHostClassPath, "reportFlurryWithEvent", "(Ljava/lang/String;)V"};
// Reached from showInterstitialAdWithCount; here and in the next constant the Java name differs
// from the C++ one, so a search for one does not find the other.
constexpr MethodName kOptionalAd{kHostClassPath, "showOptionalAd", "(I)V"};
constexpr MethodName kOptionalAdRank{kHostClassPath, "showOptionalAdRank", "()V"};
constexpr MethodName kShowIndicator{kHostClassPath, "showIndicator", "()V"};
constexpr MethodName kHideIndicator{kHostClassPath, "hideIndicator", "()V"};
constexpr MethodName kIsConnected{kHostClassPath, "getIsConnected", "()Z"};
constexpr MethodName kPermissionCheck{kHostClassPath, "permissionCheckExternalStorage", "()Z"};
// A Z result ties this to callBool; callVoid fits only signatures ending in V.
constexpr MethodName kPermissionRequest{kHostClassPath, "requestPermissionExternalStorage", "()Z"};
constexpr MethodName kVideoEnabled{kIncentiveClassPath, "isEnableShowVideoAdStir", "()Z"};
constexpr MethodName kShowVideo{kIncentiveClassPath, "showVideoAdStir", "()Z"};
constexpr MethodName kVideoAdType{kIncentiveClassPath, "getIncentiveVideoAdType",
                                  "()Ljava/lang/String;"};

/// The environment and the method for one call, or null/empty (already logged).
struct Call {
    JNIEnv* env = nullptr;
    StaticMethod method;

    // Without an environment the method stays empty too; with one, a failed lookup still leaves a
    // null id, so both are tested.
    explicit operator bool() const { return env && method; }
};

// The result owns the class reference, so callers keep it in a local until the Java call has
// returned.
Call prepare(const MethodName& name) {
    Call call;
    call.env = currentEnv();
    if (call.env)
        call.method = findStaticMethod(call.env, name.classPath, name.name, name.signature);
    return call;
}

/// Logs and clears an exception the call left pending; true when there was none.
bool finish(JNIEnv* env, const MethodName& name) {
    const std::string context = std::string(name.classPath) + "." + name.name;
    return !clearPendingException(env, context.c_str());
}

// Null arguments suit only signatures with empty parentheses; otherwise the array needs one jvalue
// per parameter, in signature order.
void callVoid(const MethodName& name, const jvalue* arguments = nullptr) {
    Call call = prepare(name);
    if (!call) return;
    call.env->CallStaticVoidMethodA(call.method.owner.get(), call.method.id, arguments);
    // The result has no use here, but the call does: an exception left pending would break the
    // next JNI call on this thread.
    finish(call.env, name);
}

bool callBool(const MethodName& name) {
    Call call = prepare(name);
    if (!call) return false;
    const jboolean answer =
        call.env->CallStaticBooleanMethodA(call.method.owner.get(), call.method.id, nullptr);
    // finish comes first so the exception is cleared whatever the answer was; after a throw the
    // answer means nothing and false is returned.
    return finish(call.env, name) && answer == JNI_TRUE;
}

/// Calls a method taking only strings; skipped when a string cannot be made.
template <size_t N>
void callWithStrings(const MethodName& name, const std::array<const std::string*, N>& texts) {
    Call call = prepare(name);
    if (!call) return;
    // These own the Java strings, while the jvalue array holds only raw handles, so they must live
    // until the call below has returned.
    std::array<LocalRef<jstring>, N> strings;
    std::array<jvalue, N> arguments{};
    for (size_t i = 0; i < N; ++i) {
        strings[i] = newJavaString(call.env, *texts[i]);
        // Strings already made are deleted by their LocalRef, and newJavaString has cleared the
        // error, so finish is not needed.
        if (!strings[i]) return;
        arguments[i].l = strings[i].get();
    }
    call.env->CallStaticVoidMethodA(call.method.owner.get(), call.method.id, arguments.data());
    finish(call.env, name);
}

jvalue intValue(int value) {
    jvalue v;
    v.i = static_cast<jint>(value);
    return v;
}

}  // namespace

void JniHost::setWindowSize(float width, float height) {
    jvalue arguments[2];
    // The array form of the call takes a float as it is, without the promotion to double that
    // variadic arguments get.
    arguments[0].f = width;
    arguments[1].f = height;
    callVoid(kSetWindowSize, arguments);
}

void JniHost::onSceneEnter(int screenCode) {
    const jvalue argument = intValue(screenCode);
    callVoid(kOnSceneEnter, &argument);
}

void JniHost::checkShowPopUp() {
    callVoid(kCheckShowPopUp);
}

void JniHost::rankingShowLeaderBoard(int board) {
    const jvalue argument = intValue(board);
    callVoid(kShowLeaderBoard, &argument);
}

void JniHost::rankingReportScore(int64_t score, int board) {
    jvalue arguments[2];
    // The score keeps all 64 bits through j; intValue would cut it to 32.
    arguments[0].j = static_cast<jlong>(score);
    arguments[1].i = static_cast<jint>(board);
    callVoid(kReportScore, arguments);
}

void JniHost::launchWebView(const std::string& key) {
    // N is spelled out because it cannot be deduced from a braced list. The array holds addresses
    // of the caller's strings, which are read only during this call.
    callWithStrings<1>(kLaunchWebView, {&key});
}

void JniHost::launchTwitterWithMessage(const std::string& message) {
    callWithStrings<1>(kTwitterMessage, {&message});
}

void JniHost::launchTwitterWithImage(const std::string& message, const std::string& imagePath) {
    callWithStrings<2>(kTwitterImage, {&message, &imagePath});
}

void JniHost::reportFlurryWithGameCount(int gameCount) {
    const jvalue argument = intValue(gameCount);
    callVoid(kFlurryGameCount, &argument);
}

void JniHost::reportFlurryWithEvent(const std::string& eventName) {
    callWithStrings<1>(kFlurryEvent, {&eventName});
}

void JniHost::showInterstitialAdWithCount(int gameCount) {
    const jvalue argument = intValue(gameCount);
    callVoid(kOptionalAd, &argument);
}

void JniHost::showInterstitialAdEveryTime() {
    callVoid(kOptionalAdRank);
}

void JniHost::showIndicator() {
    callVoid(kShowIndicator);
}

void JniHost::hideIndicator() {
    callVoid(kHideIndicator);
}

bool JniHost::getIsConnected() {
    // False also covers a failed lookup and a throwing method, so it does not prove that Java
    // answered no.
    return callBool(kIsConnected);
}

bool JniHost::permissionCheckExternalStorage() {
    return callBool(kPermissionCheck);
}

bool JniHost::requestPermissionExternalStorage() {
    return callBool(kPermissionRequest);
}

bool JniHost::isEnableShowVideoAdStir() {
    return callBool(kVideoEnabled);
}

bool JniHost::showVideoAdStir() {
    return callBool(kShowVideo);
}

std::string JniHost::getIncentiveVideoAdType() {
    Call call = prepare(kVideoAdType);
    if (!call) return {};
    // Wrapped before the exception check so that the reference is deleted on both ways out.
    LocalRef<jstring> answer(call.env, static_cast<jstring>(call.env->CallStaticObjectMethodA(
                                           call.method.owner.get(), call.method.id, nullptr)));
    // Must precede toUtf8, whose string calls are not allowed while an exception is pending.
    if (!finish(call.env, kVideoAdType)) return {};
    return toUtf8(call.env, answer.get());
}

}  // namespace jni
