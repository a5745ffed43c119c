/*
 * Keeps a plain, non-owning pointer to the application object that registered first.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "application";
}  // namespace

namespace engine {
namespace {
Application* g_application = nullptr;
}  // namespace

Application* Application::getInstance() {
    return g_application;
}

Application::Application() {
    if (g_application) {
        QV_LOGE(kTag, "a second application object was made; the first stays the instance");
        return;
    }
    g_application = this;
}

Application::~Application() {
    // A refused second object leaves the pointer alone when it dies, so the first stays reachable.
    if (g_application == this) g_application = nullptr;
}

}  // namespace engine
