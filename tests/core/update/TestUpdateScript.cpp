// The update script: each value stays one shell word whatever it holds, and a run in a sandbox swaps the
// program folders and starts the right program, restores the old one, or gives up when the program never
// quits.
#include "TestRegistry.h"
#include "UpdateSandbox.h"
#include "core/update/UpdateScript.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// The script's first lines up to the program's values, run with a line that prints them.
QStringList ValuesAsBashReadsThem(const QString& script, const QStringList& names) {
    // The probe is the script text before the first "readonly true", which is where the value
    // assignments end; if the marker were absent, indexOf gives -1 and QString::left(-1) keeps the
    // whole script.
    const qsizetype end = script.indexOf(QStringLiteral("readonly true"));
    QString probe = script.left(end);
    // Each name gets its own printf line, so one value is one output line; a value holding a line
    // break would span several lines, which is why the names read back avoid NewAppParent and
    // TempFolder.
    for (const QString& name : names)
        probe += QStringLiteral("printf '%s\\n' \"$") + name + QStringLiteral("\"\n");
    QProcess bash;
    // Running the text with -c needs no script file on disk.
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), probe});
    bash.waitForFinished();
    QString out = QString::fromUtf8(bash.readAllStandardOutput());
    // Drops the newline after the last value so split yields no empty last entry: "a\nb\n" becomes
    // "a\nb" and then {"a", "b"}.
    out.chop(1);
    return out.split(QLatin1Char('\n'));
}

// Paths point into the sandbox; AppVersion is what the new program receives after --vesk-success,
// and the script waits on PidFilePath only while that file exists.
Vesk::UpdateScriptValues Values(const UpdateSandbox& box, const QString& pidFile) {
    Vesk::UpdateScriptValues values;
    values.AppName = QStringLiteral("Plenmoor");
    // The doubled trailing slash has to be dropped by the script, since the success test expects
    // the log to name box.Path("apps/Plenmoor") with a single slash.
    values.AppParent = box.Path("apps") + QStringLiteral("//");
    values.AppVersion = QStringLiteral("1.2.1_64-bit");
    values.AppExecutable = QStringLiteral("bin/plenmoor");
    values.NewAppName = QStringLiteral("Plenmoor");
    values.NewAppParent = box.Path("download/decompressed");
    values.NewAppExecutable = QStringLiteral("bin/plenmoor");
    values.TempFolder = box.Path("script/");
    values.PidFilePath = pidFile;
    values.DownloadFolder = box.Path("download");
    return values;
}

// Returns -2 when the script cannot be written and -3 when bash runs longer than 30 seconds;
// neither can be confused with the script's own exit codes, which are 0 to 255.
int RunScript(const UpdateSandbox& box, const Vesk::UpdateScriptValues& values) {
    // The script goes into TempFolder, which the script deletes after a successful swap and leaves
    // in place on the failure paths.
    QDir().mkpath(box.Path("script"));
    QFile file(box.Path("script/vesk_updater.sh"));
    if (!file.open(QIODevice::WriteOnly))
        return -2;
    file.write(Vesk::UpdateScriptText(values).toUtf8());
    file.close();
    QProcess bash;
    // Passing the file to bash means it needs no execute permission.
    bash.start(QStringLiteral("bash"), {file.fileName()});
    if (!bash.waitForFinished(30000))
        return -3;
    return bash.exitCode();
}

} // namespace

class TestUpdateScript : public QObject {
    Q_OBJECT
private slots:
    // An apostrophe cannot appear inside single quotes, so it closes the quote, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'; an empty value still becomes one word, ''.
    void quoting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("apostrophe") << "it's"
                                    << "'it'\\''s'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("blanks and dollars") << "a b $HOME `x`"
                                            << "'a b $HOME `x`'";
        QTest::newRow("placeholder in a value") << "@@APP_PARENT@@"
                                                << "'@@APP_PARENT@@'";
    }
    void quoting() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(Vesk::ShellQuote(text), quoted);
    }

    // Trailing slashes are removed before quoting, so "/a/b///" and "/a/b" give the same word.
    void pathsLoseTrailingSlashes() {
        QCOMPARE(Vesk::ShellPathQuote(QStringLiteral("/a/b///")), QStringLiteral("'/a/b'"));
        QCOMPARE(Vesk::ShellPathQuote(QStringLiteral("/a/b")), QStringLiteral("'/a/b'"));
    }

    // Values that hold quotes, placeholders, line breaks and shell characters come back to bash unchanged:
    // nothing is filled twice and nothing breaks out of its word.
    void everyValueIsOneWordAsGiven() {
        Vesk::UpdateScriptValues values;
        // If quoting let the command substitution through, bash would run touch while the probe
        // prints the values.
        values.AppName = QStringLiteral("Plen'moor $(touch /tmp/x) @@APP_PARENT@@");
        values.AppParent = QStringLiteral("/opt/it's/");
        values.AppVersion = QStringLiteral("1.2.1_64-bit");
        values.AppExecutable = QStringLiteral("bin/plen moor");
        values.NewAppName = QStringLiteral("@@PID_FILE_PATH@@");
        values.NewAppParent = QStringLiteral("/tmp/a\nb");
        values.NewAppExecutable = QStringLiteral("'");
        values.TempFolder = QStringLiteral("/tmp/t\r\nx");
        values.PidFilePath = QStringLiteral("/tmp/$PID_FILE");
        const QString script = Vesk::UpdateScriptText(values);
        QVERIFY(!script.contains(QStringLiteral("\r\n#")));
        QVERIFY(script.startsWith(QStringLiteral("#!/bin/bash\n")));
        const QStringList read =
            ValuesAsBashReadsThem(script, {"APP_NAME", "APP_PARENT", "NEW_APP_NAME", "APP_EXECUTABLE",
                                           "NEW_APP_EXECUTABLE", "PID_FILE"});
        // read.value(i) gives an empty string when bash printed fewer lines, so a missing line
        // fails the comparison instead of reading past the list.
        QCOMPARE(read.value(0), values.AppName);
        // APP_PARENT comes back without its trailing slash, as ShellPathQuote strips it, while the
        // apostrophe in the middle survives.
        QCOMPARE(read.value(1), QStringLiteral("/opt/it's"));
        QCOMPARE(read.value(2), values.NewAppName);
        QCOMPARE(read.value(3), values.AppExecutable);
        QCOMPARE(read.value(4), values.NewAppExecutable);
        QCOMPARE(read.value(5), values.PidFilePath);
    }

    void successSwapsFoldersAndStartsTheNewProgram() {
        UpdateSandbox box;
        box.StubSleep();
        const QString oldApp = box.MakeApp(box.Path("apps/Plenmoor"), "old-started");
        box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");
        // The PID file does not exist, so the script goes straight to the swap without waiting.
        QCOMPARE(RunScript(box, Values(box, box.Path("no-such-marker"))), 0);

        // The started program writes its marker on its own after the script has ended, so
        // QTRY_VERIFY polls for it.
        QTRY_VERIFY(QFileInfo::exists(box.Path("new-started")));
        // The new program received the success marker followed by the old AppVersion, one argument
        // per line.
        QCOMPARE(box.Lines("new-started"), QStringList({"--vesk-success", "1.2.1_64-bit"}));
        // The installed path now holds the program that writes "new-started", so the folders were
        // swapped.
        QCOMPARE(UpdateSandbox::Identity(oldApp), QStringLiteral("new-started"));
        // The backup is gone, and so are the download's folder and the script's.
        QVERIFY(!QFileInfo::exists(box.Path("download")));
        // Only Plenmoor is left in apps, so the copy moved aside during the swap was removed.
        QCOMPARE(QDir(box.Path("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Plenmoor"}));
        QVERIFY(!QFileInfo::exists(box.Path("script")));
        QVERIFY(!QFileInfo::exists(box.Path("old-started")));
        const QStringList log = box.Lines("log");
        QCOMPARE(log.first(), QStringLiteral("STARTING UPDATE OF Plenmoor"));
        QVERIFY(log.contains(QStringLiteral("Starting new application at ") + box.Path("apps/Plenmoor")));
        QVERIFY(log.last() == QStringLiteral("Removing temp folder"));
    }

    // With no downloaded folder the move-in fails; the script still exits 0, moves the old folder
    // back, starts it with --vesk-fail and keeps its own folder.
    void failedMoveInRestoresTheOldFolder() {
        UpdateSandbox box;
        box.StubSleep();
        const QString oldApp = box.MakeApp(box.Path("apps/Plenmoor"), "old-started");
        // The new folder is missing, so it cannot be moved in.
        QCOMPARE(RunScript(box, Values(box, box.Path("no-such-marker"))), 0);

        QTRY_VERIFY(QFileInfo::exists(box.Path("old-started")));
        QCOMPARE(box.Lines("old-started"), QStringList({"--vesk-fail"}));
        QCOMPARE(UpdateSandbox::Identity(oldApp), QStringLiteral("old-started"));
        QCOMPARE(QDir(box.Path("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Plenmoor"}));
        QVERIFY(QFileInfo::exists(box.Path("script/vesk_updater.sh")));
        QVERIFY(box.Lines("log").contains(QStringLiteral("Could not move in new application")));
    }

    // The marker file stays in place, so the script keeps finding the program running and exits
    // with 1.
    void programThatNeverQuitsIsLeftAlone() {
        UpdateSandbox box;
        box.StubSleep();
        const QString oldApp = box.MakeApp(box.Path("apps/Plenmoor"), "old-started");
        const QString newApp = box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");
        QFile marker(box.Path("running"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QCOMPARE(RunScript(box, Values(box, marker.fileName())), 1);

        const QStringList log = box.Lines("log");
        // 12 log lines are the start line, ten checks counting 10 down to 1, and the error line.
        QCOMPARE(log.size(), 12);
        QCOMPARE(log.at(1),
                 QStringLiteral("Checking to see if ") + marker.fileName() + QStringLiteral(" exists, 10"));
        QCOMPARE(log.at(10),
                 QStringLiteral("Checking to see if ") + marker.fileName() + QStringLiteral(" exists, 1"));
        QCOMPARE(log.at(11), QStringLiteral("ERROR: Could not update app, it never quit"));
        QCOMPARE(UpdateSandbox::Identity(oldApp), QStringLiteral("old-started"));
        QCOMPARE(UpdateSandbox::Identity(newApp), QStringLiteral("new-started"));
        // The pause lets any program that had been started write its marker before the absence
        // checks.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(box.Path("old-started")));
        QVERIFY(!QFileInfo::exists(box.Path("new-started")));
    }

    // With no installed folder the rename fails first: the script exits 0, starts nothing, leaves
    // the download where it is and keeps the script.
    void failedMoveAsideStartsNothing() {
        UpdateSandbox box;
        box.StubSleep();
        const QString newApp = box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");
        // No installed folder to move aside.
        QCOMPARE(RunScript(box, Values(box, box.Path("no-such-marker"))), 0);
        QTest::qWait(200);
        QCOMPARE(UpdateSandbox::Identity(newApp), QStringLiteral("new-started"));
        QVERIFY(!QFileInfo::exists(box.Path("new-started")));
        QVERIFY(QFileInfo::exists(box.Path("script/vesk_updater.sh")));
        QVERIFY(box.Lines("log").last().startsWith(QStringLiteral("Could not rename old application to ")));
    }
};

PLENMOOR_TEST(TestUpdateScript)
#include "TestUpdateScript.moc"
