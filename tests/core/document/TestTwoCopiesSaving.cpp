// Two copies of the program on one document: each waits out the other's save, when it opens the document
// and when it saves it, and neither is refused. The other copy is a child run of this test program.
#include "ChildRun.h"
#include "Fixtures.h"
#include "HookGuard.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/LockWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// In a child: its name ("A" or "B"), the document, and the folder where the copies leave their marks.
const char kCopy[] = "PLENMOOR_COPY";
const char kDocument[] = "PLENMOOR_COPY_DOCUMENT";
const char kMarks[] = "PLENMOOR_COPY_MARKS";

QString Mark(const QString& name) {
    return qEnvironmentVariable(kMarks) + QLatin1Char('/') + name;
}

void Leave(const QString& mark) {
    QFile(mark).open(QIODevice::WriteOnly);
}

// A wait for the other copy, not a time limit: false only when it never comes.
bool WaitFor(const QString& mark) {
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(mark) && !deadline.hasExpired())
        QThread::msleep(5);
    return QFileInfo::exists(mark);
}

// Another copy of the program: a child run of this test program.
class Copy : public ChildRun {
public:
    Copy(const QString& name, const QString& document, const QString& marks, const QString& function)
        : ChildRun("TestTwoCopiesSaving", function,
                   {{QString::fromLatin1(kCopy), name},
                    {QString::fromLatin1(kDocument), document},
                    {QString::fromLatin1(kMarks), marks}}) {}
};

void SaveDocumentWith(const QString& path, const QStringList& names) {
    auto& db = Fixtures::NewDocument();
    for (const QString& name : names)
        db.ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES (?)", {Variant(name)});
    QVERIFY(Module_Database::ExportDatabase(path));
    Module_Database::ResetForTesting();
}

} // namespace

class TestTwoCopiesSaving : public QObject {
    Q_OBJECT
private slots:
    void init() { Module_Database::ResetForTesting(); }
    void cleanup() {
        Module_Database::SetWriteFaultForTesting({});
        Module_Database::ResetForTesting();
    }

    // Each copy saves a hundred times while the other does: a document of its own, or the document it
    // opens afresh and changes each time.
    void bothSaveAHundredTimesAtOnce_data() {
        QTest::addColumn<bool>("openEachTime");
        QTest::newRow("each its own document") << false;
        QTest::newRow("open, change, save") << true;
    }
    void bothSaveAHundredTimesAtOnce() {
        QFETCH(bool, openEachTime);
        if (qEnvironmentVariableIsSet(kCopy))
            return SaveAHundredTimes(openEachTime);
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        SaveDocumentWith(path, {"OLD"});
        const QString function = QStringLiteral("bothSaveAHundredTimesAtOnce:") + QTest::currentDataTag();
        Copy a("A", path, dir.path(), function);
        Copy b("B", path, dir.path(), function);

        const QByteArray failedA = a.Failure();
        QVERIFY2(failedA.isEmpty(), failedA.constData());
        const QByteArray failedB = b.Failure();
        QVERIFY2(failedB.isEmpty(), failedB.constData());

        const QStringList names = RegistrarsInFile(path);
        if (openEachTime) {
            // The last save of all is one copy's last.
            QCOMPARE(names.value(0), "OLD");
            QVERIFY2(names.last() == "A99" || names.last() == "B99", qPrintable(names.join(' ')));
        } else {
            QVERIFY2(names == QStringList({"OLD", "A"}) || names == QStringList({"OLD", "B"}),
                     qPrintable(names.join(' ')));
        }
        QCOMPARE(SQLiteDatabase::OpenFile(path, false)
                     ->SelectSQL("PRAGMA integrity_check")
                     .rows[0][0]
                     .StringValue(),
                 QString("ok"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // The other copy's save is held back just before its file replaces the document. An open begun then
    // waits for it and reads what it saved, while that copy goes on running; its own save then succeeds.
    void anOpenDuringTheOtherCopysSave() {
        if (qEnvironmentVariableIsSet(kCopy))
            return SaveSlowlyThenStay();
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        SaveDocumentWith(path, {"OLD"});
        Copy other("A", path, dir.path(), "anOpenDuringTheOtherCopysSave");
        // The message of a check is made even when it passes: the other copy's output is read only on
        // failure.
        if (!WaitFor(dir.filePath("saving")))
            QFAIL(other.Failure().constData());

        QVERIFY(Module_Database::OpenMainDatabase(path));

        QCOMPARE(RegistrarsIn(Module_Database::DB()), QStringList({"OLD", "A"}));
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('B')");
        QVERIFY(Module_Database::ExportDatabase(path));
        QCOMPARE(dialogs->Texts(), QStringList());
        if (!other.Running())
            QFAIL(("the other copy ended: " + other.Failure()).constData());
        Leave(dir.filePath("done"));
        const QByteArray failed = other.Failure();
        QVERIFY2(failed.isEmpty(), failed.constData());
        QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "A", "B"}));
    }

    // Other copies keep saving the document while this one opens it: each time the open waits, the save
    // under way puts its file in the document's place, and the next save already holds the new file. The
    // open waits its whole time, however many files it finds at the name, and reads the last one.
    void anOpenWaitsItsWholeTimeBesideCopiesThatKeepSaving() {
        constexpr int kSaves = 30;
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        SaveDocumentWith(path, {"OLD"});
        // A save of another copy: its lock on the document, then its file in the document's place under
        // the lock of the save after it. Connections of this process keep each other out as another
        // process's would.
        auto saving = std::make_unique<OtherProgram>(path);
        QVERIFY(saving->Run("BEGIN EXCLUSIVE"));
        int saves = 0;
        bool placed = true;
        const HookGuard hook([] { Module_Database::SetLockWaitHookForTesting({}); });
        Module_Database::SetLockWaitHookForTesting([&] {
            if (saves == kSaves) {
                saving.reset();
                return;
            }
            const QString next = dir.filePath(QStringLiteral("save %1").arg(++saves));
            placed = placed && QFile::copy(path, next);
            auto after = std::make_unique<OtherProgram>(next);
            placed =
                placed && after->Add(qPrintable(QStringLiteral("S%1").arg(saves))) &&
                after->Run("BEGIN EXCLUSIVE") &&
                std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
            saving = std::move(after);
        });

        const bool opened = Module_Database::OpenMainDatabase(path);

        QVERIFY(placed);
        QVERIFY(opened);
        QCOMPARE(saves, kSaves);
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(RegistrarsIn(Module_Database::DB()).size(), 1 + kSaves);
        QCOMPARE(RegistrarsIn(Module_Database::DB()).last(), QStringLiteral("S%1").arg(kSaves));
    }

private:
    // In a child copy.
    void SaveAHundredTimes(bool openEachTime) {
        ScriptedDialogsGuard dialogs;
        const QString copy = qEnvironmentVariable(kCopy);
        const QString path = qEnvironmentVariable(kDocument);
        if (!openEachTime)
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD'), (?)",
                                               {Variant(copy)});
        for (int round = 0; round < 100; ++round) {
            if (openEachTime) {
                QVERIFY2(Module_Database::OpenMainDatabase(path), qPrintable(QString::number(round)));
                Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES (?)",
                                                 {Variant(copy + QString::number(round))});
            }
            QVERIFY2(Module_Database::ExportDatabase(path), qPrintable(dialogs->Texts().join('\n')));
        }
        QCOMPARE(dialogs->Texts(), QStringList());
    }

    // In a child copy: a save that stops for a moment before its file replaces the document, then a window
    // left open until the other copy is done.
    void SaveSlowlyThenStay() {
        ScriptedDialogsGuard dialogs;
        const QString path = qEnvironmentVariable(kDocument);
        QVERIFY(Module_Database::OpenMainDatabase(path));
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('A')");
        Module_Database::SetWriteFaultForTesting([] {
            Leave(Mark("saving"));
            QThread::msleep(500);
        });
        QVERIFY(Module_Database::ExportDatabase(path));
        QVERIFY(WaitFor(Mark("done")));
        QCOMPARE(dialogs->Texts(), QStringList());
    }
};

PLENMOOR_TEST(TestTwoCopiesSaving)
#include "TestTwoCopiesSaving.moc"
