#pragma once
// The native message box: a short notice the player must acknowledge. The platform
// installs a presenter that shows a real dialog; the default one writes a log line, which
// is all a headless run can do.

#include <memory>
#include <string>

namespace engine {

/// Shows a notice. Implementations may block until the player closes it.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual void showMessageBox(const std::string& message, const std::string& title) = 0;
};

/// The default presenter: one Info line, "messagebox: <title>: <message>", with line
/// breaks of either text written as spaces so the notice stays on one line.
class LogMessageBoxPresenter final : public MessageBoxPresenter {
public:
    void showMessageBox(const std::string& message, const std::string& title) override;
};

/// Replaces the presenter; null restores the logging one. Main thread only.
void setMessageBoxPresenter(std::unique_ptr<MessageBoxPresenter> presenter);

/// Shows `message` under `title` through the installed presenter.
void showMessageBox(const std::string& message, const std::string& title);

}  // namespace engine
