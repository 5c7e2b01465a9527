#include "core/base/Dialogs.h"

#include <QDebug>

namespace {

// Used until the application installs its own: no window can be shown, so it answers "cancel" and
// writes the text where a developer will see it.
class HeadlessDialogs : public Dialogs {
public:
    int Alert(const AlertRequest& request) override {
        qWarning().noquote() << "Alert without a dialog implementation:" << request.message;
        return None;
    }
    void Message(const QString& message, const QString&, QObject*) override {
        qWarning().noquote() << "Message without a dialog implementation:" << message;
    }
    QString OpenFile(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
};

std::unique_ptr<Dialogs>& Current() {
    static std::unique_ptr<Dialogs> current = std::make_unique<HeadlessDialogs>();
    return current;
}

} // namespace

Dialogs& Dialogs::Instance() {
    return *Current();
}

std::unique_ptr<Dialogs> Dialogs::Install(std::unique_ptr<Dialogs> dialogs) {
    std::unique_ptr<Dialogs> previous = std::move(Current());
    Current() = dialogs ? std::move(dialogs) : std::make_unique<HeadlessDialogs>();
    return previous;
}
