// Every message box, question and file dialog of the program goes through this interface, so that tests
// can answer them from a script. The application installs the Qt implementation at start-up.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class Dialogs {
public:
    // Icons of an alert; the values are those of the alert types.
    enum class Icon { Stop = 0, Note = 1, Caution = 2, Plain = 3, Question = 4, Default = -1 };
    // Answers of an alert.
    enum Button { None = 0, Action = 1, Cancel = 2, Alternate = 3 };

    struct AlertRequest {
        Icon icon = Icon::Default;
        QString message;
        QString explanation;
        QString actionCaption = QStringLiteral("OK");
        // An empty caption hides the button.
        QString cancelCaption;
        QString alternateCaption;
        // A window-modal sheet over this window; application-modal when null.
        QObject* parent = nullptr;
    };

    struct FileRequest {
        QString prompt;
        QString suggestedName;
        // Name filters as the dialog shows them, e.g. "Plenmoor roster (*.qvdblite)".
        QStringList filters;
        QString initialFolder;
        QObject* parent = nullptr;
    };

    virtual ~Dialogs() = default;

    virtual int Alert(const AlertRequest& request) = 0;
    // A notice with a single "OK" button.
    virtual void Message(const QString& message, const QString& explanation = {},
                         QObject* parent = nullptr) = 0;
    // Return the chosen path, or an empty text when the user cancelled.
    virtual QString OpenFile(const FileRequest& request) = 0;
    virtual QString SaveFile(const FileRequest& request) = 0;

    static Dialogs& Instance();
    // Takes ownership; returns the previous implementation.
    static std::unique_ptr<Dialogs> Install(std::unique_ptr<Dialogs> dialogs);
};

// Shorthand for the plain "OK" message box used all over the program.
inline void MsgBox(const QString& message) {
    Dialogs::Instance().Message(message);
}
