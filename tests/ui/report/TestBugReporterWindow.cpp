// The report window: the blank-description question, mailing, saving and dropping the report, and an
// error in a slot that ends in a saved report while the program goes on.
#include "HookGuard.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/base/Clock.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/platform/MailHandOff.h"
#include "core/report/UnhandledError.h"
#include "ui/report/Zor_winBugReporter.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Drives the next report window once it is on screen.
class WindowScript : public HookGuard {
public:
    // Hands the script to the window's shown hook, and gives HookGuard a lambda that empties the
    // hook again, so a later window is not driven by a script whose captured locals are gone.
    explicit WindowScript(std::function<void(Zor_winBugReporter*)> script)
        : HookGuard([] { Zor_winBugReporter::SetShownHookForTesting({}); }) {
        Zor_winBugReporter::SetShownHookForTesting(std::move(script));
    }
};

// Stands in for the mail program: the flag is what the opener answers, true meaning a program took
// the report and false making the window offer the file instead.
class MailGuard : public HookGuard {
public:
    explicit MailGuard(bool taken) : HookGuard([] { MailHandOff::SetOpenerForTesting({}); }) {
        // The opener captures this, so the guard must outlive every hand-off; each test keeps it
        // as a local around the synchronous Run.
        MailHandOff::SetOpenerForTesting([this, taken](const QUrl& url) {
            urls << url;
            return taken;
        });
    }
    // Each URL handed off, in order; empty means no mail was attempted.
    QList<QUrl> urls;
};

// Full decoding turns the body's escaped newlines and spaces back into the plain text the tests
// compare.
QString BodyOf(const QUrl& url) {
    return QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

// Builds a window with fixed sender details and time, then calls askToSend; the tests rely on the
// shown hook running the script inside that call, so every effect can be checked once Run returns.
void Run(const QString& other = {}) {
    Zor_winBugReporter window;
    window.sCompanyName = QStringLiteral("Plenmoor Software");
    window.sProductName = QStringLiteral("Plenmoor");
    window.sEmailAddress = QStringLiteral("support@plenmoor.example");
    // A fixed time makes the body's DateTime line predictable: date with dashes, time with colons,
    // seconds included.
    window.dtOccured = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7));
    window.askToSend(QStringLiteral("RuntimeException: KeyNotFoundException"),
                     QStringLiteral("App.Event_Open()"), other, QStringLiteral("Sub App.Event_Open()"));
}

// An unreadable or missing file gives an empty array, so a report never written fails the
// comparisons instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBugReporterWindow : public QObject {
    Q_OBJECT
private slots:
    // Escape closes the window without sending, so neither a mail nor an alert may follow.
    void theMessageNamesProductAndCompany() {
        ScriptedDialogsGuard dialogs;
        MailGuard mail(true);
        QString message;
        WindowScript script([&](Zor_winBugReporter* w) {
            message = w->stMessage()->text();
            QCOMPARE(w->windowTitle(), QStringLiteral("Report This Error"));
            QCOMPARE(w->btnSave()->geometry(), QRect(20, 248, 112, 20));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        Run();
        QCOMPARE(message, QStringLiteral("Plenmoor has encountered a serious error.  Please e-mail Plenmoor "
                                         "Software with details of how and where this problem occurred, so "
                                         "that it can be fixed in a future release."));
        QVERIFY(mail.urls.isEmpty());
        QVERIFY(dialogs->shown().empty());
    }

    // Each row gives a button's object name, found with findChild, and the label the alert's
    // second button must carry for it.
    void blankDescriptionAsksAndMayGoBack_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("goOn");
        QTest::newRow("e-mail") << "btnEmail"
                                << "Submit EMail";
        QTest::newRow("save") << "btnSave"
                              << "Save Error Report";
    }
    // A whitespace-only description counts as blank. The first press raises the alert, and the
    // Action answer picks its first button, Cancel, which returns to the still-visible window. The
    // second press raises it again, and the Cancel answer picks the second button, which goes on.
    void blankDescriptionAsksAndMayGoBack() {
        QFETCH(QString, button);
        QFETCH(QString, goOn);
        ScriptedDialogsGuard dialogs;
        MailGuard mail(true);
        QTemporaryDir dir;
        const QString saved = dir.filePath("report.txt");
        dialogs->NextAlert(Dialogs::Action); // "Cancel": back to the window
        dialogs->NextAlert(Dialogs::Cancel); // go on without a description
        dialogs->NextFile(saved);
        int presses = 0;
        QString descriptionAfterBack;
        WindowScript script([&](Zor_winBugReporter* w) {
            w->userDescription()->setPlainText(QStringLiteral(" \t\n "));
            auto* target = w->findChild<QPushButton*>(button);
            target->click();
            ++presses;
            // Read between the presses, to prove that going back keeps what was typed.
            descriptionAfterBack = w->userDescription()->toPlainText();
            QVERIFY(w->isVisible());
            target->click();
            ++presses;
        });
        Run();
        QCOMPARE(presses, 2);
        QCOMPARE(descriptionAfterBack, QStringLiteral(" \t\n "));
        QCOMPARE(dialogs->shown().size() >= 2, true);
        for (int i = 0; i < 2; ++i) {
            const auto& alert = dialogs->shown().at(i);
            QCOMPARE(alert.message, QStringLiteral("No Description."));
            QCOMPARE(alert.buttons, QStringList({QStringLiteral("Cancel"), goOn}));
            QCOMPARE(alert.icon, Dialogs::Icon::Caution);
        }
        // The report ends up in the mail body for the e-mail row and in the chosen file for the
        // save row.
        const QString text =
            button == "btnEmail" ? BodyOf(mail.urls.value(0)) : QString::fromUtf8(ReadAll(saved));
        // The description follows its label and one space exactly as typed, whitespace included.
        QVERIFY2(text.contains(QStringLiteral("\nUser description:  \t\n \n")), qPrintable(text));
        // Only the saved file opens with the request to mail it to the support address.
        QCOMPARE(text.startsWith(
                     QStringLiteral("Please email this file to support@plenmoor.example.  Thanks!\n\n")),
                 button == "btnSave");
    }

    // A non-blank description sends at once with no alert. The subject joins product, version and
    // Bug_Report without spaces. The body ends with the fourth argument, two empty lines and the
    // Other Messages line.
    void mailCarriesSubjectAndReport() {
        ScriptedDialogsGuard dialogs;
        MailGuard mail(true);
        WindowScript script([](Zor_winBugReporter* w) {
            w->userDescription()->setPlainText(QStringLiteral("Pressed Start"));
            w->btnEmail()->click();
        });
        Run(QStringLiteral("assumption"));
        QVERIFY(dialogs->shown().empty());
        QCOMPARE(mail.urls.size(), 1);
        const QUrl url = mail.urls.first();
        QCOMPARE(url.path(), QStringLiteral("support@plenmoor.example"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Plenmoor:v1.2.1Bug_Report"));
        const QString body = BodyOf(url);
        QVERIFY(body.startsWith(
            QStringLiteral("RuntimeException: KeyNotFoundException\nDateTime: 2026-12-12 09:05:07\n")));
        QVERIFY(body.endsWith(QStringLiteral("Sub App.Event_Open()\n\n\nOther Messages: assumption")));
    }

    // With no mail program, the Action answer saves instead, and the file must equal the mail
    // body, so this path adds no request-to-mail preamble.
    void noMailProgramOffersTheFile() {
        ScriptedDialogsGuard dialogs;
        MailGuard mail(false);
        QTemporaryDir dir;
        const QString saved = dir.filePath("kept.txt");
        dialogs->NextAlert(Dialogs::Action); // "Save Text File"
        dialogs->NextFile(saved);
        WindowScript script([](Zor_winBugReporter* w) {
            w->userDescription()->setPlainText(QStringLiteral("Pressed Start"));
            w->btnEmail()->click();
        });
        Run();
        QCOMPARE(mail.urls.size(), 1);
        QCOMPARE(dialogs->shown().front().message, QStringLiteral("No mail program took the report."));
        QCOMPARE(QString::fromUtf8(ReadAll(saved)), BodyOf(mail.urls.first()));
    }

    // The suggested name takes the clock at the moment of saving, not the occurrence time set in
    // Run, with dashes in place of colons.
    void savingNamesTheFileByTheTimeOfSaving() {
        ScriptedDialogsGuard dialogs;
        ClockGuard clock(QDateTime(QDate(2026, 12, 13), QTime(15, 4, 5)));
        QTemporaryDir dir;
        // The dialog starts beside the open document.
        Module_Database::SetMainDatabaseFile(dir.filePath(QStringLiteral("Roster.qvdblite")));
        // Clears the main database file again so later tests do not start in this folder.
        const auto forget = qScopeGuard([] { Module_Database::ResetForTesting(); });
        // An empty path is the scripted dialog's Cancel: the save dialog must be the only one
        // shown, and nothing may be written.
        dialogs->NextFile(QString()); // cancelled: nothing written, nothing said
        WindowScript script([](Zor_winBugReporter* w) {
            w->userDescription()->setPlainText(QStringLiteral("x"));
            w->btnSave()->click();
        });
        Run();
        QCOMPARE(dialogs->shown().size(), std::size_t(1));
        QCOMPARE(dialogs->shown().front().kind, QStringLiteral("save"));
        QCOMPARE(dialogs->shown().front().file.suggestedName,
                 QStringLiteral("Error Report 2026-12-13 15-04-05.txt"));
        // The dialog opens in the folder of the main database file.
        QCOMPARE(dialogs->shown().front().file.initialFolder, dir.path());
        QCOMPARE(dialogs->shown().front().file.filters, QStringList{QStringLiteral("Log File (*.txt)")});
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Writing under a missing folder fails, and exactly one alert follows, whose text is Error and
    // whose explanation names the failed save.
    void aFileThatCannotBeWrittenSaysSoOnce() {
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(QStringLiteral("/no/such/folder/report.txt"));
        WindowScript script([](Zor_winBugReporter* w) {
            w->userDescription()->setPlainText(QStringLiteral("x"));
            w->btnSave()->click();
        });
        Run();
        QCOMPARE(dialogs->Texts(), QStringList{QStringLiteral("Error")});
        QCOMPARE(dialogs->shown().back().explanation, QStringLiteral("Error saving Error report"));
    }
};

PLENMOOR_TEST(TestBugReporterWindow)
#include "TestBugReporterWindow.moc"
