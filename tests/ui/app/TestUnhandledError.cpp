// An exception that escapes an event handler is reported through the caution alert, and the program goes
// on delivering events.
#include "HookGuard.h"
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "ui/report/Zor_winBugReporter.h"

#include "core/base/Alerts.h"
#include "core/base/Global.h"
#include "ui/app/PlenmoorApplication.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <stdexcept>

using namespace ShellTest;

namespace {

// Fires the timer's timeout as the event loop would, through the application's guarded delivery.
bool FireThroughApplication(QTimer& timer) {
    // The event carries the timer's own id, so delivery runs the timeout connections as a real
    // tick would. The result is GuardedNotify's, and every test here expects it to be true even
    // when the slot throws.
    QTimerEvent event(timer.timerId());
    return PlenmoorApplication::GuardedNotify(qApp, &timer, &event);
}

} // namespace

// Each test starts the shell with a Fixture and queues the answer to the next alert on its
// scripted dialogs. It then makes code under guarded delivery throw, checks what the alert and the
// report opener received, and checks that later events still arrive.
class TestUnhandledError : public QObject {
    Q_OBJECT
private slots:
    // kind picks what the slot throws: 0 is the program's exception, 1 is std::runtime_error and 2
    // is a failed assertion. type is the error type string that the report opener must receive for
    // that kind.
    void exceptionInASlotShowsTheAlertAndTheProgramGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::newRow("program's exception") << 0 << "RuntimeException: KeyNotFoundException";
        QTest::newRow("standard exception") << 1 << "RuntimeException: std.runtime_error";
        QTest::newRow("failed assertion") << 2 << "RuntimeException: Zor_Debug.Zor_AssertFailedException";
    }

    void exceptionInASlotShowsTheAlertAndTheProgramGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, type);
        Fixture f;
        f.Start();
        QString openedType, openedOther, openedLocation, openedStack;
        UnhandledError::Occurrence opened;
        // The lambda handed to ReportOpenerGuard stores its arguments. Choosing "Report Error"
        // therefore yields values the test can compare; no reporter window is opened.
        ReportOpenerGuard opener([&](const UnhandledError::Occurrence& o, const QString& errorType,
                                     const QString& location, const QString& other, const QString& stack) {
            opened = o;
            openedLocation = location;
            openedStack = stack;
            openedType = errorType;
            openedOther = other;
        });
        QTimer timer;
        int calls = 0;
        // calls counts deliveries, and only the first one throws. The second firing then proves
        // that dispatch to the same slot still works and now returns normally.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (++calls > 1)
                return;
            if (kind == 0)
                throw KeyNotFoundException(QStringLiteral("Key not found: 7"));
            if (kind == 1)
                throw std::runtime_error("broken");
            throw Zor_Debug::Zor_AssertFailedException(QStringLiteral("assumption"));
        });
        // With a one-minute interval the timer does not tick by itself during the test, so every
        // delivery here is sent by hand.
        timer.start(60000);
        // Alternate is the "Report Error" button, so the report opener is reached.
        f.dialogs->NextAlert(Dialogs::Alternate);

        QVERIFY(FireThroughApplication(timer));

        // The one throw produced exactly one alert.
        QCOMPARE(f.dialogs->shown().size(), std::size_t(1));
        const auto& alert = f.dialogs->shown().front();
        QCOMPARE(alert.message, QStringLiteral("An Error Occurred"));
        QCOMPARE(alert.explanation,
                 QStringLiteral(
                     "An error occurred that may cause the application to be unstable.  You may want to "
                     "restart the application.\n\nPlease help us fix this bug by reporting it."));
        QCOMPARE(alert.buttons, QStringList({QStringLiteral("OK"), QStringLiteral("Report Error")}));
        QCOMPARE(alert.icon, Dialogs::Icon::Caution);
        QCOMPARE(openedType, type);
        // Only the failed assertion passes its message on as other. For kind 0 the text "Key not
        // found: 7" does not travel there.
        QCOMPARE(openedOther, kind == 2 ? QStringLiteral("assumption") : QString());
        QCOMPARE(opened.sProductName, QStringLiteral("Plenmoor"));
        QCOMPARE(opened.sEmailAddress, Module_Global::ActiveApp().SupportEmail);
        QVERIFY(!opened.sCompanyName.isEmpty());
        QCOMPARE(opened.dtOccurred, Clock::Now());
        // The program's own exceptions carry the stack where they were made; its first line is the
        // location, which names the throwing handler.
        if (kind == 1) {
            // A std::runtime_error carries no stack, so both the stack and the location derived
            // from it stay empty.
            QVERIFY(openedStack.isEmpty());
            QVERIFY(openedLocation.isEmpty());
        } else {
            QVERIFY(!openedStack.isEmpty());
            // The location is the stack's first line, i.e. section 0 to 0 when split at newlines.
            QCOMPARE(openedLocation, openedStack.section(QLatin1Char('\n'), 0, 0));
            // No frame of an exception class's own methods appears, so the stack starts at the
            // code that threw.
            QVERIFY(!openedStack.contains(QStringLiteral("Exception::")));
        }

        // The program goes on: the next event arrives as usual.
        QVERIFY(FireThroughApplication(timer));
        // A second delivery reached the slot and added no alert, so the program went on normally
        // after the report.
        QCOMPARE(calls, 2);
        QCOMPARE(f.dialogs->shown().size(), std::size_t(1));
        QVERIFY(f.window());
    }

    // Action is the OK button. The alert closes and the opener never runs, and RunGuarded returns
    // false because its body threw.
    void okEndsTheReportAndEndExceptionsShowNothing() {
        Fixture f;
        f.Start();
        bool opened = false;
        ReportOpenerGuard opener([&](const UnhandledError::Occurrence&, const QString&, const QString&,
                                     const QString&, const QString&) { opened = true; });
        f.dialogs->NextAlert(Dialogs::Action);
        QVERIFY(!App::RunGuarded([] { throw DatabaseException(QStringLiteral("disk I/O error")); }));
        QCOMPARE(f.dialogs->Texts(), QStringList{QStringLiteral("An Error Occurred")});
        QVERIFY(!opened);

        // Clear forgets the alerts shown so far, so the next check sees only what the end
        // exceptions produce.
        f.dialogs->Clear();
        // Both end exceptions still make RunGuarded return false, but neither shows an alert.
        QVERIFY(!App::RunGuarded([] { throw EndException(); }));
        QVERIFY(!App::RunGuarded([] { throw ThreadEndException(); }));
        QVERIFY(f.dialogs->shown().empty());
    }

    void errorInAMenuHandlerReachesTheAlert() {
        Fixture f;
        f.Start();
        MainMenuBar::Instance().AttachHandler(QStringLiteral("EditUndo"), this, []() -> bool {
            throw OutOfBoundsException(QStringLiteral("Out of bounds"));
        });
        f.dialogs->NextAlert(Dialogs::Action);
        // The menu reports the error itself; nothing escapes the choice of the item.
        QVERIFY(App::RunGuarded([] { MainMenuBar::Instance().Item(QStringLiteral("EditUndo"))->trigger(); }));
        QCOMPARE(f.dialogs->Texts(), QStringList{QStringLiteral("An Error Occurred")});
    }

    void errorDuringAReportDoesNotOpenAnotherAlert() {
        Fixture f;
        f.Start();
        // Events keep arriving while the alert waits for its answer; one of them fails again.
        struct Reentering : ScriptedDialogs {
            // On its first call the alert runs a second failing body before answering. Texts
            // holding one entry afterwards proves that the nested error opened no alert of its
            // own.
            int Alert(const AlertRequest& request) override {
                if (++alerts == 1)
                    App::RunGuarded([] { throw OutOfBoundsException(QStringLiteral("again")); });
                return ScriptedDialogs::Alert(request);
            }
            int alerts = 0;
        };
        auto owned = std::make_unique<Reentering>();
        Reentering* dialogs = owned.get();
        // Install hands back the dialogs it replaces, and the HookGuard's lambda installs them
        // again.
        auto previous = Dialogs::Install(std::move(owned));
        HookGuard restore([&previous] { Dialogs::Install(std::move(previous)); });
        // Two answers are queued, one for the first error and one for the later one.
        dialogs->NextAlert(Dialogs::Action);
        dialogs->NextAlert(Dialogs::Action);

        QVERIFY(!App::RunGuarded([] { throw OutOfBoundsException(QStringLiteral("first")); }));
        QCOMPARE(dialogs->Texts(), QStringList{QStringLiteral("An Error Occurred")});

        // Once the report is over, the next error is reported as usual.
        QVERIFY(!App::RunGuarded([] { throw OutOfBoundsException(QStringLiteral("later")); }));
        QCOMPARE(dialogs->Texts().size(), 2);
    }

    // No Fixture runs and no application object exists, yet the alert still shows and the opener
    // still receives the occurrence.
    void errorBeforeTheIdentityIsReportedWithoutIt() {
        ScriptedDialogsGuard dialogs;
        UnhandledError::Occurrence seen;
        ReportOpenerGuard opener([&](const UnhandledError::Occurrence& o, const QString&, const QString&,
                                     const QString&, const QString&) { seen = o; });
        dialogs->NextAlert(Dialogs::Alternate);
        QVERIFY(!App::Exists());
        QVERIFY(!App::RunGuarded([] { throw NilObjectException(QStringLiteral("Nil")); }));
        QCOMPARE(dialogs->Texts(), QStringList{QStringLiteral("An Error Occurred")});
        // TypeName is the bare class name, without the "RuntimeException: " prefix that the error
        // type string carries.
        QCOMPARE(seen.TypeName, QStringLiteral("NilObjectException"));
    }

    void reportErrorSavesAReportAndTheProgramGoesOn() {
        Fixture f;
        f.Start();
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("report.txt"));
        // NextFile answers the save dialog with a path in the temporary folder, so the saved
        // report can be read back.
        f.dialogs->NextAlert(Dialogs::Alternate); // "Report Error"
        f.dialogs->NextFile(saved);
        bool windowShown = false;
        // The hook runs once the reporter window is shown. It types a description and clicks Save,
        // which writes the report to the queued path.
        Zor_winBugReporter::SetShownHookForTesting([&](Zor_winBugReporter* w) {
            windowShown = true;
            w->userDescription()->setPlainText(QStringLiteral("Picked a term"));
            w->btnSave()->click();
        });
        // The hook is cleared afterwards so that it does not act on reporter windows in later
        // tests.
        HookGuard restore([] { Zor_winBugReporter::SetShownHookForTesting({}); });
        QTimer timer;
        int calls = 0;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (++calls == 1)
                throw OutOfBoundsException(QStringLiteral("Index 9 out of bounds"));
        });
        timer.start(60000);

        QVERIFY(FireThroughApplication(timer));
        QVERIFY(windowShown);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());
        // The entry begins with the error type line followed by the occurrence time line. On
        // failure, qPrintable(report) prints the whole text.
        QVERIFY2(report.contains(QStringLiteral(
                     "RuntimeException: OutOfBoundsException\nDateTime: 2024-05-01 09:30:00\n")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("User description: Picked a term\n")));
        // The stack where the exception was made follows its heading.
        const QStringList lines = report.split(QLatin1Char('\n'));
        // stack > 0 means the heading is not the report's first line. The line after it must hold
        // the first frame.
        const qsizetype stack = lines.indexOf(QStringLiteral("Stack: "));
        QVERIFY(stack > 0 && !lines.value(stack + 1).isEmpty());

        QVERIFY(FireThroughApplication(timer));
        QCOMPARE(calls, 2);
        QVERIFY(f.window());
    }
};

PLENMOOR_TEST(TestUnhandledError)
#include "TestUnhandledError.moc"
