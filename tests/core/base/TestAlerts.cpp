// Typed alerts and notices through the dialogs seam, and the inert assertion and logging hooks.
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/base/Alerts.h"

#include <QTest>

class TestAlerts : public QObject {
    Q_OBJECT
private slots:
    // Each row scripts which button is pressed and lists the buttons expected on screen. An empty
    // cancel or alternate caption leaves that button out. The icon number equals the type for 2, 3
    // and 4, while type 9 leaves the icon at -1.
    void alertShowsOnlyTheButtonsWithCaptions_data() {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("alternate");
        QTest::addColumn<int>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        QTest::newRow("action alone") << qint64(2) << ""
                                      << "" << int(Dialogs::Action) << QStringList{"OK"} << 2;
        QTest::newRow("with cancel") << qint64(4) << "Cancel"
                                     << "" << int(Dialogs::Cancel) << QStringList{"OK", "Cancel"} << 4;
        QTest::newRow("three buttons, plain")
            << qint64(3) << "Cancel"
            << "Report Error" << int(Dialogs::Alternate) << QStringList{"OK", "Cancel", "Report Error"} << 3;
        QTest::newRow("unknown type keeps default icon")
            << qint64(9) << ""
            << "" << int(Dialogs::Action) << QStringList{"OK"} << -1;
    }
    // Alert must return the value of the scripted button, show exactly one dialog, and pass on its
    // buttons, icon and explanation unchanged.
    void alertShowsOnlyTheButtonsWithCaptions() {
        QFETCH(qint64, type);
        QFETCH(QString, cancel);
        QFETCH(QString, alternate);
        QFETCH(int, press);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        // The guard's dialogs answer with the press queued by NextAlert and record each dialog
        // shown, so nothing waits for a user.
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(press);
        qint64 answer = modAlerts::Alert(type, "Message", "Explanation", "OK", cancel, alternate);
        QCOMPARE(answer, qint64(press));
        QCOMPARE(dialogs->shown().size(), size_t(1));
        const auto& shown = dialogs->shown().front();
        QCOMPARE(shown.buttons, buttons);
        QCOMPARE(int(shown.icon), icon);
        QCOMPARE(shown.explanation, QString("Explanation"));
    }

    // Unlike cancel and alternate, an empty action caption still gives one button with empty text,
    // and pressing it answers 1.
    void emptyActionCaptionStillShowsTheButton() {
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        QCOMPARE(modAlerts::Alert(modAlerts::AlertTypes::Note, "M", "", "", "", ""), qint64(1));
        QCOMPARE(dialogs->shown().front().buttons, QStringList{""});
    }

    // MessageBox adds one dialog with its first text as the message. The assertion and both
    // logging calls add none, so the count stays at one afterwards.
    void messageBoxAndHooks() {
        ScriptedDialogsGuard dialogs;
        modAlerts::MessageBox("Saved", "All good");
        QCOMPARE(dialogs->Texts(), QStringList{"Saved"});
        Zor_Debug::Assert(false, "ignored");
        Module_ErrorHandling::LogReport(RuntimeException("x"), "here");
        Module_ErrorHandling::LogDebugError("x", true);
        QCOMPARE(dialogs->shown().size(), size_t(1));
        QCOMPARE(Zor_Debug::Zor_AssertFailedException("").Message(), QString());
        QCOMPARE(Zor_Debug::Zor_AssertFailedException("broken").Message(), QString("broken"));
    }
};

PLENMOOR_TEST(TestAlerts)
#include "TestAlerts.moc"
