#pragma once
// Names of the custom events the host's callbacks post through the engine's dispatcher.

namespace NativeInterface {

/// A rewarded video has ended (no data); the play field revives the ball.
inline constexpr const char* kEventVideoCompleted = "Video_Completed";
/// The answer to a storage-permission request; user data: a bool Value, true when granted.
inline constexpr const char* kEventPermissionsResultExternalStorage =
    "PermissionsResultExternalStorage";
/// The host asks for the house-advertisement popup (no data).
inline constexpr const char* kEventHouseAd = "housead";
/// A hint quota was completed (no data, no listener in the game).
inline constexpr const char* kEventShareDeHint = "ShareDeHint";
/// A tweet was completed (no data, no listener in the game).
inline constexpr const char* kEventTweetCompleted = "XXXXX";

/// How long a callback waits before posting its event, in seconds.
inline constexpr float kCallbackDelaySeconds = 0.1f;
inline constexpr float kPermissionCallbackDelaySeconds = 1.0f / 60.0f;

}  // namespace NativeInterface
