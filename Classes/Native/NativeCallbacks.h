#pragma once
// What the host's answers do in the game. The JNI exports forward here; the desktop host
// and the tests call these directly, so every host takes the same path.
//
// Threading: main (render) thread only; the callbacks touch the director without locks.
//
// Deferred posting: a callback that defers its event runs "wait, then post" as an action
// on the running scene, so the game reacts inside a later engine update rather than inside
// the host's call. With no director or no running scene nothing is posted; a scene
// replaced before the wait ends takes the pending post with it.

namespace NativeInterface {

/// The engine's window width in design points (0 before the engine exists); logged.
float windowSizeX();
/// The engine's window height in design points (0 before the engine exists); logged.
float windowSizeY();
/// Posts "housead" after 0.1 s.
void showHouseAdPopup();
/// Posts "PermissionsResultExternalStorage" with `granted` as a bool Value after 1/60 s.
void requestPermissionsResultExternalStorage(bool granted);
/// The host's end-of-video report; posts "Video_Completed" whatever `completed` says.
void videoAdCompleted(bool completed);
/// Posts "Video_Completed" after 0.1 s; `completed` is logged only, listeners never read it.
void dispatchVideoCompleted(bool completed);
/// Logs the outcome; when `done`, posts "ShareDeHint" at once.
void hintNormCompleted(bool done);
/// Logs the outcome; when `done`, posts "XXXXX" after 0.1 s.
void tweetCompleted(bool done);

}  // namespace NativeInterface
