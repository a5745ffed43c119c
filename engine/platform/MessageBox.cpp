/*
 * Passes each notice to one installed presenter, held in a function-local static that starts as
 * the logging one. Setting null puts a logging one back, so showing a notice needs no null check.
 */
#include "engine/platform/MessageBox.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace {
constexpr const char* kTag = "messagebox";
}  // namespace

namespace engine {
namespace {

std::unique_ptr<MessageBoxPresenter>& presenter() {
    static std::unique_ptr<MessageBoxPresenter> current =
        std::make_unique<LogMessageBoxPresenter>();
    return current;
}

// Edits its own copy, taken by value; each break character becomes one space, so "\r\n" leaves
// two.
std::string onOneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

void LogMessageBoxPresenter::showMessageBox(const std::string& message, const std::string& title) {
    QV_LOGI(kTag, "%s: %s", onOneLine(title).c_str(), onOneLine(message).c_str());
}

void setMessageBoxPresenter(std::unique_ptr<MessageBoxPresenter> newPresenter) {
    presenter() =
        newPresenter ? std::move(newPresenter) : std::make_unique<LogMessageBoxPresenter>();
}

void showMessageBox(const std::string& message, const std::string& title) {
    presenter()->showMessageBox(message, title);
}

}  // namespace engine
