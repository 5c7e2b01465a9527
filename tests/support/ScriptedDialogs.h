// A dialogs implementation for tests: answers come from a script, every dialog shown is recorded.
#pragma once

#include "core/base/Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "alert", "message", "open", "save"
        QString message;
        QString explanation;
        QStringList buttons; // alert: action, cancel, alternate (only those shown)
        Dialogs::Icon icon = Dialogs::Icon::Default;
        FileRequest file;
    };

    // Queue the answer of the next alert (Dialogs::Action, Cancel, Alternate), and what happens elsewhere
    // while it is shown.
    void NextAlert(int answer, std::function<void()> meanwhile = {}) {
        mAlertAnswers.push_back(answer);
        mMeanwhile.push_back(std::move(meanwhile));
    }
    // Queue the answer of the next file dialog; empty means cancelled.
    void NextFile(const QString& path) { mFileAnswers.push_back(path); }

    const std::vector<Shown>& shown() const { return mShown; }
    // Messages and alert texts in the order shown.
    QStringList Texts() const;
    void Clear();
    // True when a dialog came that the script had no answer for.
    bool unanswered() const { return mUnanswered; }

    int Alert(const AlertRequest& request) override;
    void Message(const QString& message, const QString& explanation, QObject* parent) override;
    QString OpenFile(const FileRequest& request) override;
    QString SaveFile(const FileRequest& request) override;

private:
    QString FileAnswer(const QString& kind, const FileRequest& request);

    std::deque<int> mAlertAnswers;
    std::deque<std::function<void()>> mMeanwhile;
    std::deque<QString> mFileAnswers;
    std::vector<Shown> mShown;
    bool mUnanswered = false;
};

// Installs a ScriptedDialogs for the lifetime of the guard and puts the previous one back after.
class ScriptedDialogsGuard {
public:
    ScriptedDialogsGuard();
    ~ScriptedDialogsGuard();
    ScriptedDialogs* operator->() { return mDialogs; }
    ScriptedDialogs& operator*() { return *mDialogs; }

private:
    ScriptedDialogs* mDialogs;
    std::unique_ptr<Dialogs> mPrevious;
};
