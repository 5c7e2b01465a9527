/*
 * Records every dialog the code under test shows and answers it from queues the test filled
 * beforehand, first in, first out. When its queue runs dry, Alert returns Dialogs::None and a file
 * dialog returns an empty path, and both set the unanswered flag; Message needs no answer. The
 * guard swaps this implementation in for its lifetime and puts the previous one back at its end.
 */
#include "ScriptedDialogs.h"

QStringList ScriptedDialogs::Texts() const {
    QStringList texts;
    for (const Shown& s : mShown) {
        if (s.kind == QLatin1String("alert") || s.kind == QLatin1String("message"))
            texts << s.message;
    }
    return texts;
}

void ScriptedDialogs::Clear() {
    mShown.clear();
    mAlertAnswers.clear();
    mMeanwhile.clear();
    mFileAnswers.clear();
    mUnanswered = false;
}

int ScriptedDialogs::Alert(const AlertRequest& request) {
    Shown s;
    s.kind = QStringLiteral("alert");
    s.message = request.message;
    s.explanation = request.explanation;
    s.icon = request.icon;
    s.buttons << request.actionCaption;
    if (!request.cancelCaption.isEmpty())
        s.buttons << request.cancelCaption;
    if (!request.alternateCaption.isEmpty())
        s.buttons << request.alternateCaption;
    // The dialog is recorded before it is answered, so even an unscripted alert appears in
    // shown().
    mShown.push_back(s);
    if (mAlertAnswers.empty()) {
        mUnanswered = true;
        return Dialogs::None;
    }
    int answer = mAlertAnswers.front();
    mAlertAnswers.pop_front();
    // NextAlert pushes both queues together, so each answer has its own meanwhile entry, possibly
    // empty; that entry runs before the answer returns, as if while the alert were open.
    const auto meanwhile = std::move(mMeanwhile.front());
    mMeanwhile.pop_front();
    if (meanwhile)
        meanwhile();
    return answer;
}

void ScriptedDialogs::Message(const QString& message, const QString& explanation, QObject*) {
    Shown s;
    s.kind = QStringLiteral("message");
    s.message = message;
    s.explanation = explanation;
    s.buttons << QStringLiteral("OK");
    mShown.push_back(s);
}

QString ScriptedDialogs::FileAnswer(const QString& kind, const FileRequest& request) {
    Shown s;
    s.kind = kind;
    s.message = request.prompt;
    s.file = request;
    mShown.push_back(s);
    if (mFileAnswers.empty()) {
        mUnanswered = true;
        return {};
    }
    QString answer = mFileAnswers.front();
    mFileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::OpenFile(const FileRequest& request) {
    return FileAnswer(QStringLiteral("open"), request);
}

QString ScriptedDialogs::SaveFile(const FileRequest& request) {
    return FileAnswer(QStringLiteral("save"), request);
}

ScriptedDialogsGuard::ScriptedDialogsGuard() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before ownership moves into Install.
    mDialogs = dialogs.get();
    mPrevious = Dialogs::Install(std::move(dialogs));
}

ScriptedDialogsGuard::~ScriptedDialogsGuard() {
    Dialogs::Install(std::move(mPrevious));
}
