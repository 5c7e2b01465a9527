// The update checker against a loopback update server: which entries are offered and with what result, the
// ways a check fails, the error dialog, the skipped versions file and the one end event per check.
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "UpdateFixtures.h"
#include "core/update/VeskException.h"

#include <QFile>
#include <QTest>

using namespace UpdateFixtures;
using Result = Vesk::UpdateChecker::ResultType;
// Registers ResultType with Qt's type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Vesk::UpdateChecker::ResultType)

class TestUpdateChecker : public QObject {
    Q_OBJECT
private slots:
    void newCheckerDefaults() {
        QTemporaryDir prefs;
        Vesk::UpdateChecker checker(prefs.path(), QStringLiteral("Vesk_Preferences"));
        QCOMPARE(checker.Result(), Result::NotYetChecked);
        // 0xFFFF: every interaction bit allowed.
        QCOMPARE(checker.AllowedInteraction, 0xFFFFu);
        QCOMPARE(checker.AllowedStage, 0);
        QVERIFY(checker.HonorIgnored && checker.DefaultUseTransparency && checker.QuitOnCancelIfRequired);
        QVERIFY(checker.Allow32bitTo64bitUpdates);
        QVERIFY(!checker.AllowRedirection);
        QVERIFY(checker.IgnoredVersions().isEmpty());
        // An empty preferences folder is refused at construction.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Vesk::UpdateChecker(QString(), QStringLiteral("x")));
    }

    // Each row gives a signed list, the versions to skip, whether skips count, AllowedStage, the
    // expected Result, and the versions offered to the window in order.
    void offersAndResults_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<bool>("honorIgnored");
        QTest::addColumn<qint64>("allowedStage");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QStringList>("offered");
        const QStringList none;
        // An entry with this minimum counts as required, while a minimum of 1.2.1 (the row below)
        // does not.
        const QString required = QStringLiteral("\"MinimumRequiredVersion\": \"1.2.5\"");

        // Neither 1.2.1, 1.2 nor the prerelease 1.2.1b9 counts as newer, so nothing is offered.
        QTest::newRow("nothing newer than 1.2.1") << List({Entry("1.2.1"), Entry("1.2"), Entry("1.2.1b9")})
                                                  << none << true << 0LL << Result::NoUpdate << none;
        QTest::newRow("newer version offered")
            << List({Entry("1.3")}) << none << true << 0LL << Result::UpdateAvailable << QStringList{"1.3"};
        // Entries are offered in list order, not sorted, and the entry that is not newer is left
        // out.
        QTest::newRow("offers keep packet order")
            << List({Entry("1.4"), Entry("1.2"), Entry("1.3")}) << none << true << 0LL
            << Result::UpdateAvailable << QStringList{"1.4", "1.3"};
        QTest::newRow("skipped version")
            << List({Entry("1.3")}) << QStringList{"1.3"} << true << 0LL << Result::IgnoredUpdate << none;
        // Skipped versions are matched without regard to letter case.
        QTest::newRow("skipped version in other letter case")
            << List({Entry("1.3b1")}) << QStringList{"1.3B1"} << true << 0LL << Result::IgnoredUpdate << none;
        QTest::newRow("skipped list not honoured") << List({Entry("1.3")}) << QStringList{"1.3"} << false
                                                   << 0LL << Result::UpdateAvailable << QStringList{"1.3"};
        QTest::newRow("required entry bypasses the skipped list")
            << List({Entry("1.3", required)}) << QStringList{"1.3"} << true << 0LL << Result::RequiredUpdate
            << QStringList{"1.3"};
        // The newer 1.4 makes the result UpdateAvailable, and the skipped 1.3 is not offered with
        // it.
        QTest::newRow("an offer after a skipped one replaces the skip")
            << List({Entry("1.3"), Entry("1.4")}) << QStringList{"1.3"} << true << 0LL
            << Result::UpdateAvailable << QStringList{"1.4"};
        // A single required entry raises the whole result to RequiredUpdate, while the other
        // offers stay in the list.
        QTest::newRow("one required offer makes the result required")
            << List({Entry("1.4"), Entry("1.3", required)}) << none << true << 0LL << Result::RequiredUpdate
            << QStringList{"1.4", "1.3"};
        QTest::newRow("minimum not above the running version")
            << List({Entry("1.3", "\"MinimumRequiredVersion\": \"1.2.1\"")}) << none << true << 0LL
            << Result::UpdateAvailable << QStringList{"1.3"};
        // Neither entry has a download this build accepts. Such entries are quietly dropped,
        // giving NoUpdate rather than Error.
        QTest::newRow("no download for this platform")
            << List(
                   {R"({"Version": "1.3", "Security Token": "t", "MacBinary": {"URL": "u", "Hash": "h"},
                "WindowsBinary64bit": {"URL": "u", "Hash": "h", "ExecutableName": "p.exe"}})",
                    R"({"Version": "1.4", "Security Token": "t", "LinuxBinary": {"URL": "u", "Hash": "h"}})"})
            << none << true << 0LL << Result::NoUpdate << none;
        // Stage 3 keeps out both the alpha and the beta; stage 2 lets in only the beta.
        QTest::newRow("stage below the allowed one")
            << List({Entry("1.3a1"), Entry("1.3b1")}) << none << true << 3LL << Result::NoUpdate << none;
        QTest::newRow("beta allowed from stage 2") << List({Entry("1.3a1"), Entry("1.3b1")}) << none << true
                                                   << 2LL << Result::UpdateAvailable << QStringList{"1.3b1"};
        // An empty list and an empty object both read as "nothing new", whereas a non-empty object
        // is an error.
        QTest::newRow("empty list") << QStringLiteral("[]") << none << true << 0LL << Result::NoUpdate
                                    << none;
        QTest::newRow("empty object")
            << QStringLiteral("{}") << none << true << 0LL << Result::NoUpdate << none;

        // Unreadable lists: nothing is offered, not even the good entries before the fault.
        QTest::newRow("one entry without token rejects all")
            << List({Entry("1.3"), R"({"Version": "1.4", "LinuxBinary64bit": {"URL": "u", "Hash": "h"}})"})
            << none << true << 0LL << Result::Error << none;
        // Only the 1.4 entry loses its token, yet the whole list is rejected.
        QTest::newRow("empty token") << List({Entry("1.3"), Entry("1.4").replace("s3cr3t", "")}) << none
                                     << true << 0LL << Result::Error << none;
        // The trailing space makes the version malformed: versions are not trimmed.
        QTest::newRow("malformed version")
            << List({Entry("1.4"), Entry("1.3 ")}) << none << true << 0LL << Result::Error << none;
        QTest::newRow("element not an object")
            << List({Entry("1.3"), "1"}) << none << true << 0LL << Result::Error << none;
        QTest::newRow("object instead of a list")
            << QStringLiteral(R"({"Version": "1.3"})") << none << true << 0LL << Result::Error << none;
        QTest::newRow("not JSON") << QStringLiteral("[{") << none << true << 0LL << Result::Error << none;
    }

    // Runs one asynchronous check. The window hook must be called once exactly when something is
    // offered. An empty AsyncCheckers afterwards shows that the finished checker unregistered
    // itself.
    void offersAndResults() {
        QFETCH(QString, list);
        QFETCH(QStringList, ignored);
        QFETCH(bool, honorIgnored);
        QFETCH(qint64, allowedStage);
        QFETCH(Result, result);
        QFETCH(QStringList, offered);

        ScriptedDialogsGuard dialogs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // The packet is signed with the shared key the checker verifies against.
        server.SetReply("/versions", 200, SigningKey::Shared().Packet(list).toUtf8(), "text/html");
        QTemporaryDir prefs;
        // Without a path, MakeChecker points the checker at /versions, where the reply was just
        // set.
        auto checker = MakeChecker(prefs, server);
        for (const QString& version : ignored)
            checker->IgnoreVersion(version);
        checker->HonorIgnored = honorIgnored;
        checker->AllowedStage = allowedStage;

        int completions = 0;
        QVERIFY(RunAsync(*checker, &completions));
        QCOMPARE(completions, 1);
        QCOMPARE(checker->Result(), result);
        QCOMPARE(window.offered, offered);
        QCOMPARE(window.calls, offered.isEmpty() ? 0 : 1);
        // The program's automatic check never shows the error dialog.
        QVERIFY(dialogs->shown().empty());
        QVERIFY(Vesk::UpdateChecker::AsyncCheckers().empty());
    }

    // The explanation is what the error dialog must show; empty means no dialog at all, even when
    // one is allowed.
    void failedChecks_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("page not found") << "/missing" << Result::PageNotFound << "";
        QTest::newRow("HTML page") << "/html" << Result::Error
                                   << "The update packet signature marker was incorrect.";
        QTest::newRow("server error page")
            << "/broken" << Result::Error << "The update packet signature marker was incorrect.";
        QTest::newRow("signed by another key")
            << "/otherkey" << Result::Error << "The RSA signature of the update packet cannot be verified.";
        // An empty body gets its own message, distinct from a missing marker.
        QTest::newRow("empty page") << "/empty" << Result::Error << "No update data was available.";
        QTest::newRow("unreadable list")
            << "/notoken" << Result::Error << "The update data cannot be read. - Missing security token";
        // A byte-order mark is not skipped, so the page fails just as HTML does.
        QTest::newRow("byte-order mark before the marker")
            << "/bom" << Result::Error << "The update packet signature marker was incorrect.";
        QTest::newRow("no answer before the deadline")
            << "/stalled" << Result::Error << "No complete answer within 0.5 seconds";
        // At 16 bytes every 100 ms, at most about 80 bytes arrive within the 500 ms deadline. The
        // deadline therefore covers the whole answer, not just its start.
        QTest::newRow("body stalled before the deadline")
            << "/trickle" << Result::Error << "No complete answer within 0.5 seconds";
        // The checker refuses answers above 1048576 bytes (1 MiB).
        QTest::newRow("packet over the size limit")
            << "/huge" << Result::Error << "The answer is larger than 1048576 bytes";
        QTest::newRow("packet over the size limit, no length announced")
            << "/endless" << Result::Error << "The answer is larger than 1048576 bytes";
        QTest::newRow("packet over the size limit announced, body held back")
            << "/held" << Result::Error << "The answer is larger than 1048576 bytes";
    }

    void failedChecks() {
        QFETCH(QString, path);
        QFETCH(Result, result);
        QFETCH(QString, explanation);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/html", 200, "<html><body>Moved</body></html>", "text/html");
        server.SetReply("/broken", 500, "<html>Internal error</html>", "text/html");
        server.SetReply("/otherkey", 200, SigningKey::Other().Packet(List({Entry("1.3")})).toUtf8(),
                        "text/html");
        server.SetReply("/empty", 200, "", "text/html");
        server.SetReply("/notoken", 200, SigningKey::Shared().Packet("[{\"Version\": \"1.3\"}]").toUtf8(),
                        "text/html");
        server.SetReply("/bom", 200,
                        "\xEF\xBB\xBF" + SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8(),
                        "text/html");
        LoopbackHttpServer::Reply stalled;
        // The 60-second delay lies far beyond the 500 ms deadline set below.
        stalled.delayMs = 60000;
        server.SetReply("/stalled", stalled);
        LoopbackHttpServer::Reply trickle;
        trickle.body = SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8();
        trickle.trickleMs = 100;
        trickle.trickleBytes = 16;
        server.SetReply("/trickle", trickle);
        // A signed packet padded with blanks past 1 MiB: read whole, it would offer 1.3.
        LoopbackHttpServer::Reply huge;
        // The padding alone is 1048576 bytes, so the body passes the limit whatever the packet's
        // own size.
        huge.body = SigningKey::Shared().Packet(List({Entry("1.3")}) + QString(1024 * 1024, ' ')).toUtf8();
        server.SetReply("/huge", huge);
        // The same body without a length announced: the limit must be enforced by counting the
        // bytes as they arrive.
        huge.announceLength = false;
        server.SetReply("/endless", huge);
        // Only the header comes and the connection stays open: the announced length alone refuses it.
        LoopbackHttpServer::Reply held;
        // Only the length of the huge body is announced; this reply has no body of its own.
        held.announcedLength = huge.body.size();
        held.holdOpen = true;
        server.SetReply("/held", held);
        // Both blocks below share this one preferences folder.
        QTemporaryDir prefs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);

        // Without leave to show the dialog the check ends at once.
        {
            ScriptedDialogsGuard dialogs;
            auto checker = MakeChecker(prefs, server, path);
            // 500 ms yields the "0.5 seconds" in the expected messages.
            checker->DeadlineMs = 500;
            int completions = 0;
            QVERIFY(RunAsync(*checker, &completions));
            QCOMPARE(completions, 1);
            QCOMPARE(checker->Result(), result);
            QVERIFY(dialogs->shown().empty());
        }
        // With leave, the dialog explains the failure; "Later" ends the check.
        {
            ScriptedDialogsGuard dialogs;
            // Cancel stands for "Later".
            dialogs->NextAlert(Dialogs::Cancel);
            auto checker = MakeChecker(prefs, server, path);
            checker->DeadlineMs = 500;
            checker->AllowedInteraction = Vesk::kAllowUpdateWindow | Vesk::kAllowErrorDialog;
            int completions = 0;
            QVERIFY(RunAsync(*checker, &completions));
            QCOMPARE(completions, 1);
            QCOMPARE(checker->Result(), result);
            // A missing page shows no dialog even with leave to show one.
            if (explanation.isEmpty()) {
                QVERIFY(dialogs->shown().empty());
            } else {
                QCOMPARE(dialogs->shown().size(), size_t(1));
                const ScriptedDialogs::Shown& shown = dialogs->shown().front();
                QCOMPARE(shown.message,
                         QStringLiteral("An error has occurred. Would you like to try again now or later?"));
                QCOMPARE(shown.explanation, explanation);
                QCOMPARE(shown.buttons, (QStringList{"Try Again", "Later"}));
            }
        }
        // No failed check ever opens the update window, with or without the dialog.
        QCOMPARE(window.calls, 0);
    }

    // Each "Try Again" fetches the page anew: two of them and then "Later" make three requests and
    // three dialogs, yet still only one end event.
    void tryAgainFetchesAgain() {
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        dialogs->NextAlert(Dialogs::Action);
        dialogs->NextAlert(Dialogs::Cancel);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/versions", 200, "<html/>", "text/html");
        QTemporaryDir prefs;
        auto checker = MakeChecker(prefs, server);
        checker->AllowedInteraction = Vesk::kAllowErrorDialog;
        int completions = 0;
        QVERIFY(RunAsync(*checker, &completions));
        QCOMPARE(completions, 1);
        QCOMPARE(server.Requests().size(), 3);
        QCOMPARE(dialogs->shown().size(), size_t(3));
        QCOMPARE(checker->Result(), Result::Error);
    }

    void tryAgainCanSucceed() {
        // The first answer is refused; by the retry the server has the signed list.
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply empty;
        empty.body = "";
        // The delay holds the first answer back while the reply is swapped below.
        empty.delayMs = 200;
        server.SetReply("/versions", empty);
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        QTemporaryDir prefs;
        auto checker = MakeChecker(prefs, server);
        // 0xFFFF allows both the error dialog and the update window.
        checker->AllowedInteraction = 0xFFFF;
        QSignalSpy done(checker.get(), &Vesk::Checker::ExecuteAsyncComplete);
        checker->ExecuteAsync();
        QTRY_COMPARE(server.Requests().size(), 1);
        server.SetReply("/versions", 200, SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8(),
                        "text/html");
        QVERIFY(done.wait(5000));
        // 50 ms more gives a second end event time to appear before the count is checked.
        QTest::qWait(50);
        QCOMPARE(done.count(), 1);
        QCOMPARE(server.Requests().size(), 2);
        QCOMPARE(dialogs->shown().size(), size_t(1));
        QCOMPARE(checker->Result(), Result::UpdateAvailable);
        QCOMPARE(window.offered, QStringList{"1.3"});
    }

    // The same checker runs twice against a refused port: first silently, then with the dialog,
    // whose explanation must be exactly LastError's message.
    void connectionFailure() {
        QTemporaryDir prefs;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        auto checker = MakeChecker(prefs, server);
        checker->UpdateURL =
            QStringLiteral("http://127.0.0.1:%1/versions").arg(LoopbackHttpServer::RefusingPort());
        {
            ScriptedDialogsGuard dialogs;
            int completions = 0;
            QVERIFY(RunAsync(*checker, &completions));
            QCOMPARE(completions, 1);
            QCOMPARE(checker->Result(), Result::Error);
            QVERIFY(checker->LastError);
            QVERIFY(!checker->LastError->Message().isEmpty());
            QVERIFY(dialogs->shown().empty());
        }
        {
            ScriptedDialogsGuard dialogs;
            dialogs->NextAlert(Dialogs::Cancel);
            checker->AllowedInteraction = Vesk::kAllowErrorDialog;
            QVERIFY(RunAsync(*checker));
            QCOMPARE(dialogs->shown().size(), size_t(1));
            QCOMPARE(dialogs->shown().front().explanation, checker->LastError->Message());
        }
    }

    // Refused starts send nothing and emit no end event. An open update window yields
    // UpdateWindowOpen, both for ExecuteAsync and for TestUpdate. A blank URL, or AllowRedirection
    // left false, throws instead, and neither throw changes the earlier result.
    void refusedStarts() {
        ScriptedDialogsGuard dialogs;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        QTemporaryDir prefs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        auto checker = MakeChecker(prefs, server);
        QSignalSpy done(checker.get(), &Vesk::Checker::ExecuteAsyncComplete);

        window.open = true;
        checker->ExecuteAsync();
        QCOMPARE(checker->Result(), Result::UpdateWindowOpen);
        checker->TestUpdate(List({Entry("1.3")}));
        QCOMPARE(checker->Result(), Result::UpdateWindowOpen);
        window.open = false;

        // A URL of only whitespace counts as missing.
        checker->UpdateURL = QStringLiteral(" \t");
        try {
            checker->ExecuteAsync();
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            QCOMPARE(error.Message(), QStringLiteral("The update URL is missing."));
            QCOMPARE(error.Stack().last(), QStringLiteral("Vesk.UpdateChecker.Precheck"));
        }
        checker->UpdateURL = server.BaseUrl().toString() + "/versions";
        // Already the default, as newCheckerDefaults shows; it is set here only to make the case
        // plain.
        checker->AllowRedirection = false;
        try {
            checker->ExecuteAsync();
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            QCOMPARE(error.Message(),
                     QStringLiteral("AllowRedirection must be set to True when using asynchrous operations"));
        }
        // 100 ms gives any queued end event the chance to fire before the count is checked.
        QTest::qWait(100);
        QCOMPARE(done.count(), 0);
        QVERIFY(server.Requests().isEmpty());
        QCOMPARE(checker->Result(), Result::UpdateWindowOpen);
    }

    // Destroying the checker while its request waits removes it from AsyncCheckers. The late
    // answer, after 500 ms against a 300 ms delay, reaches no window.
    void checkerGoneWhileItsRequestIsInFlight() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8();
        slow.delayMs = 300;
        server.SetReply("/versions", slow);
        QTemporaryDir prefs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        auto checker = MakeChecker(prefs, server);
        checker->ExecuteAsync();
        QCOMPARE(checker->Result(), Result::CheckInProgress);
        QCOMPARE(Vesk::UpdateChecker::AsyncCheckers().size(), size_t(1));
        checker.reset();
        QVERIFY(Vesk::UpdateChecker::AsyncCheckers().empty());
        QTest::qWait(500);
        QCOMPARE(window.calls, 0);
    }

    // IgnoreVersion drops empty names and case-insensitive repeats, and it keeps the first
    // spelling in insertion order. The list is found again by a new checker on the same folder.
    // ResetIgnored empties it, so afterwards only "3.0" remains.
    void skippedVersionsFile() {
        QTemporaryDir prefs;
        const QString file = prefs.filePath("Vesk_Preferences");
        {
            Vesk::UpdateChecker checker(prefs.path(), "Vesk_Preferences");
            // "1.2B4" repeats "1.2b4" and is dropped; "2.0 (12)" is kept as given.
            for (const char* version : {"1.3", "", "1.2b4", "1.3", "1.2B4", "2.0 (12)"})
                checker.IgnoreVersion(QString::fromUtf8(version));
            QCOMPARE(checker.IgnoredVersions(), (QStringList{"1.3", "1.2b4", "2.0 (12)"}));
        }
        {
            Vesk::UpdateChecker checker(prefs.path(), "Vesk_Preferences");
            QCOMPARE(checker.IgnoredVersions(), (QStringList{"1.3", "1.2b4", "2.0 (12)"}));
            checker.ResetIgnored();
            checker.IgnoreVersion("3.0");
        }
        QCOMPARE(Vesk::UpdateChecker(prefs.path(), "Vesk_Preferences").IgnoredVersions(), QStringList{"3.0"});

        // Keys of other names are not read; a damaged file reads as empty and is written anew.
        const QList<QByteArray> files = {
            R"({"OtherPref": ["9"], "IgnoreVersionsPrefX": ["8"], "IgnoreVersionsPref": ["1.4"]})",
            "{ not json", R"(["1.4"])", R"({"IgnoreVersionsPref": "1.4"})", "\xff\xfe"};
        // Only the exact key IgnoreVersionsPref holding an array is read; every other file yields
        // an empty list.
        const QList<QStringList> lists = {{"1.4"}, {}, {}, {}, {}};
        // Each file is overwritten first, and after one IgnoreVersion a second checker must find
        // the list read from it plus "5.0".
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile write(file);
            QVERIFY(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
            write.write(files[i]);
            write.close();
            {
                Vesk::UpdateChecker checker(prefs.path(), "Vesk_Preferences");
                QCOMPARE(checker.IgnoredVersions(), lists[i]);
                checker.IgnoreVersion("5.0");
            }
            QCOMPARE(Vesk::UpdateChecker(prefs.path(), "Vesk_Preferences").IgnoredVersions(),
                     lists[i] + QStringList{"5.0"});
        }
    }

    // With a folder in the file's place, neither IgnoreVersion nor destruction may throw, and the
    // folder is left as it was.
    void savingNeverThrows() {
        QTemporaryDir prefs;
        // The file's place is a folder: it cannot be written, and the checker goes quietly.
        QVERIFY(QDir(prefs.path()).mkdir("Vesk_Preferences"));
        auto checker = std::make_unique<Vesk::UpdateChecker>(prefs.path(), "Vesk_Preferences");
        checker->IgnoreVersion("1.3");
        checker.reset();
        QVERIFY(QFileInfo(prefs.filePath("Vesk_Preferences")).isDir());
    }

    // TestUpdate hands over a list without fetching anything. For this directly built checker both
    // 1.0 and 0.9 are offered, and 0.9's minimum makes the result required. The 5.0 entry has a
    // token but no download, so it is left out without making the list unreadable. The window
    // receives this same checker.
    void dryRun() {
        ScriptedDialogsGuard dialogs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        QTemporaryDir prefs;
        Vesk::UpdateChecker checker(prefs.path(), "Vesk_Preferences");
        checker.AllowedInteraction = Vesk::kAllowUpdateWindow;
        checker.TestUpdate(List({Entry("1.0"), Entry("0.9", "\"MinimumRequiredVersion\": \"0.1\""),
                                 R"({"Version": "5.0", "Security Token": "t"})"}));
        QVERIFY(checker.DryRun());
        QCOMPARE(checker.Result(), Result::RequiredUpdate);
        QCOMPARE(window.offered, (QStringList{"1.0", "0.9"}));
        QCOMPARE(window.checker, &checker);
    }

    void windowFailureIsAnUnreadableList() {
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Cancel);
        Vesk::UpdateWindowHooks hooks;
        // A ChooseUpdate hook that throws turns into Result::Error, with the exception's message
        // after "The update data cannot be read. - ".
        hooks.ChooseUpdate = [](Vesk::UpdateChecker&, const std::vector<Vesk::UpdateInformationPtr>&) {
            throw RuntimeException(QStringLiteral("no window"));
        };
        // Put in place before the hooks are replaced, so the default hooks come back even when a
        // QCOMPARE leaves the slot early.
        HookGuard restore([] { Vesk::SetUpdateWindowHooks({}); });
        Vesk::SetUpdateWindowHooks(hooks);
        QTemporaryDir prefs;
        Vesk::UpdateChecker checker(prefs.path(), "Vesk_Preferences");
        checker.TestUpdate(List({Entry("1.3")}));
        QCOMPARE(checker.Result(), Result::Error);
        QCOMPARE(dialogs->shown().front().explanation,
                 QStringLiteral("The update data cannot be read. - no window"));
    }

    // The blocking Execute follows the 302 even though AllowRedirection is left false, and a 404
    // gives PageNotFound. Neither run emits ExecuteAsyncComplete.
    void blockingCheckFollowsRedirects() {
        ScriptedDialogsGuard dialogs;
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply moved;
        moved.status = 302;
        moved.headers = {{"Location", server.BaseUrl().toString().toUtf8() + "/versions"}};
        server.SetReply("/latest", moved);
        server.SetReply("/versions", 200, SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8(),
                        "text/html");
        QTemporaryDir prefs;
        auto checker = MakeChecker(prefs, server, "/latest");
        QSignalSpy done(checker.get(), &Vesk::Checker::ExecuteAsyncComplete);
        checker->Execute();
        QCOMPARE(checker->Result(), Result::UpdateAvailable);
        QCOMPARE(window.offered, QStringList{"1.3"});
        checker->UpdateURL = server.BaseUrl().toString() + "/gone";
        checker->Execute();
        QCOMPARE(checker->Result(), Result::PageNotFound);
        QCOMPARE(done.count(), 0);
    }

    // The rows put bytes in front of the signed packet; explanations are the dialog texts
    // expected, in order.
    void blockingCheckReadsThePageAsSent_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("explanations");
        QTest::newRow("signed packet")
            << QByteArray() << Result::UpdateAvailable << QStringList{"1.3"} << QStringList();
        // As the asynchronous check: a byte-order mark is a byte before the marker, not one to drop.
        QTest::newRow("byte-order mark before the marker")
            << QByteArray("\xEF\xBB\xBF") << Result::Error << QStringList()
            << QStringList{"The update packet signature marker was incorrect."};
    }

    void blockingCheckReadsThePageAsSent() {
        QFETCH(QByteArray, before);
        QFETCH(Result, result);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, explanations);
        ScriptedDialogsGuard dialogs;
        // Queued so that the error row's dialog is answered "Later"; the good row never asks for
        // it.
        dialogs->NextAlert(Dialogs::Cancel);
        WindowRecorder window;
        WindowHooksGuard hooks(window);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/versions", 200, before + SigningKey::Shared().Packet(List({Entry("1.3")})).toUtf8(),
                        "text/html");
        QTemporaryDir prefs;
        auto checker = MakeChecker(prefs, server);
        checker->AllowedInteraction = Vesk::kAllowUpdateWindow | Vesk::kAllowErrorDialog;
        checker->Execute();
        QCOMPARE(checker->Result(), result);
        QCOMPARE(window.offered, offered);
        QStringList shown;
        for (const ScriptedDialogs::Shown& dialog : dialogs->shown())
            shown << dialog.explanation;
        QCOMPARE(shown, explanations);
    }
};

PLENMOOR_TEST(TestUpdateChecker)
#include "TestUpdateChecker.moc"
