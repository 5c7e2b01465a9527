// File > Quit ends the process while the dictionary is still being built, stuck or not. The run is a child
// copy of this program, so that a quit that waits for the build shows as a child that never ends.
#include "ChildRun.h"
#include "ShellTestSupport.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/EditableListBox.h"
#include "ui/pages/registrars/cc_Registrars.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <sys/stat.h>

namespace {

const char kChild[] = "PLENMOOR_QUIT_CHILD";

// The started program with a registrar chosen and a misspelt word typed into its notes.
QTextEdit* TypeIntoNotes(ShellTest::Fixture& f) {
    const QString document = f.path(QStringLiteral("A.qvdblite"));
    ShellTest::MakeDocumentFile(document);
    f.Start({document});
    if (!f.window() || !QTest::qWaitForWindowExposed(f.window()))
        return nullptr;
    auto* page = qobject_cast<cc_Registrars*>(f.window()->CurrentPage());
    auto* notes = f.window()->findChild<QTextEdit*>(QStringLiteral("ta_Notes"));
    if (!page || !notes)
        return nullptr;
    EditableListBox* list = page->lb_Registrars();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QTest::mouseClick(notes->viewport(), Qt::LeftButton);
    QTest::keyClicks(notes, QStringLiteral("The nigth roster"));
    return notes;
}

} // namespace

class TestQuitWhileDictionaryBuilds : public QObject {
    Q_OBJECT
private slots:
    void quitEndsTheProcess_data() {
        QTest::addColumn<QString>("stuck");
        // A named pipe never gets a writer: opening it for reading would wait for ever.
        QTest::newRow("word list is a named pipe") << "fifo";
        QTest::newRow("build stuck") << "build";
    }
    void quitEndsTheProcess() {
        QFETCH(QString, stuck);
        if (qEnvironmentVariableIsSet(kChild)) {
            RunThenQuit(stuck);
            return;
        }
        // The child needs a few seconds.
        ChildRun child(metaObject()->className(),
                       QStringLiteral("quitEndsTheProcess:") + QString::fromUtf8(QTest::currentDataTag()),
                       {{QString::fromLatin1(kChild), QStringLiteral("1")}});
        const QByteArray failed = child.Failure(20000);
        QVERIFY2(failed.isEmpty(), failed.constData());
    }

private:
    // In the child: the real quit, the event loop of main() and the application's end after it.
    void RunThenQuit(const QString& stuck) {
        DictionaryFolderGuard dictionary;
        const HookGuard unhook([] { SpellChecker::SetBeforeBuildForTesting(nullptr); });
        const QString list = SpellChecker::PersonalWordListPath();
        if (stuck == "fifo") {
            QVERIFY(QDir().mkpath(QFileInfo(list).absolutePath()));
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else {
            // As a read from a hung network home would: it never returns.
            SpellChecker::SetBeforeBuildForTesting([] { QSemaphore().acquire(); });
        }
        ShellTest::Fixture f;
        f.app->Quitter = [](int code) { QCoreApplication::exit(code); };
        QTextEdit* notes = TypeIntoNotes(f);
        QVERIFY(notes);
        if (stuck == "fifo") {
            // Checked without the list's words.
            QTRY_COMPARE(SpellFixtures::Marked(notes->document()), QStringList{"nigth"});
        } else {
            QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        }
        // "Don't Save" when asked about the typed notes.
        f.dialogs->NextAlert(Dialogs::Alternate);
        QTimer::singleShot(0, f.app.get(), [&f] { f.app->MenuBar().Run(QStringLiteral("FileQuit")); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(f.app->HasEnded());
    }
};

PLENMOOR_TEST(TestQuitWhileDictionaryBuilds)
#include "TestQuitWhileDictionaryBuilds.moc"
