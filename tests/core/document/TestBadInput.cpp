// What a damaged or hostile file, or a disk that fails, does to the store and the readers: a clear error
// or a sane value, the old files untouched, and no crash.
#include "FileSizeLimit.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/base/SafeWrite.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/Preferences.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/Shift.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

namespace {

// SHA-256 of the file's bytes, used to show that a failed save left the file byte for byte as it
// was; an unreadable file gives an empty array, which is why the first hash is checked to be
// non-empty.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// depth opening brackets, then as many closing ones, so Nested(2) is "[[]]": valid JSON in which
// only the nesting depth is under test.
QByteArray Nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The application name under which preferences are kept; init deletes its data folder so that each
// case starts without a preference file.
const QString kApp = QStringLiteral("PlenmoorBadInputTest");

QString PrefFile() {
    return Module_Preferences::PrefFolder(kApp) + "/" + kApp + ".pref";
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    // Runs before every slot: it resets the document store and removes any preference folder an
    // earlier case left.
    void init() {
        Module_Database::ResetForTesting();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + kApp)
            .removeRecursively();
    }

    void aReadOnlyDocumentIsNotReplaced_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file") << false;
        QTest::newRow("a link to it") << true;
    }
    // The document is saved, made read-only, then changed in memory and marked changed; the save
    // must fail with exactly one message, keep the changed flag, keep the file's bytes and
    // read-only mode, and add no file.
    void aReadOnlyDocumentIsNotReplaced() {
        QFETCH(bool, throughLink);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Kept')");
        QVERIFY(Module_Database::ExportDatabase(path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = FileHash(path);
        QString target = path;
        if (throughLink) {
            target = dir.filePath("Link.qvdblite");
            QVERIFY(QFile::link(path, target));
        }
        Module_Database::DB().ExecuteSQL("DELETE FROM Registrars");
        Module_Database::SetChanged(true);

        QVERIFY(!Module_Database::ExportDatabase(target));
        // Even when the save goes through the link, the message names the file the link points to.
        QCOMPARE(dialogs->Texts(),
                 QStringList{"\"Roster.qvdblite\" is read-only, so it cannot be saved over. Choose File > "
                             "Save As... to save a copy of the document under another name."});
        QVERIFY(Module_Database::Changed());
        QCOMPARE(FileHash(path), before);
        QCOMPARE(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // Two entries when the link exists, one otherwise: the failed save left no temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), throughLink ? 2 : 1);
    }

    // A preference save that cannot finish must leave the former file as the only file in the
    // folder, with the same hash.
    void aFullDiskKeepsTheOldPreferences() {
        Module_Preferences::InitializePreferences(kApp);
        auto* prefs = Module_Preferences::Preferences();
        prefs->Set("RecentFiles", "[\"/docs/Roster.qvdblite\"]");
        QVERIFY(prefs->Save());
        const QByteArray before = FileHash(PrefFile());
        QVERIFY(!before.isEmpty());

        // A value of over 20000 characters, so that the file to write is larger than the 4096
        // bytes allowed in the block below.
        prefs->Set("RecentFiles", QString(QString("[\"/docs/%1.qvdblite\"]").arg(QString(20000, 'x'))));
        {
            FileSizeLimit limit(4096);
            QVERIFY(!prefs->Save());
        }
        QCOMPARE(FileHash(PrefFile()), before);
        const QStringList left =
            QDir(Module_Preferences::PrefFolder(kApp)).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{kApp + ".pref"});

        // Nothing written, and a write cut short: the system's reason either way, the old file kept.
        for (const rlim_t bytes : {rlim_t(10), rlim_t(4096)}) {
            QString error;
            {
                FileSizeLimit limit(bytes);
                // WriteWholeFile reports failure by returning false and putting the reason in
                // error; both limits fall short of the 100000 bytes written.
                QVERIFY(!SafeWrite::WriteWholeFile(PrefFile(), QByteArray(100000, 'x'), &error));
            }
            QCOMPARE(error, QString("File too large"));
            QCOMPARE(FileHash(PrefFile()), before);
            QCOMPARE(QDir(Module_Preferences::PrefFolder(kApp)).entryList(QDir::Files | QDir::Hidden),
                     QStringList{kApp + ".pref"});
        }
    }

    // 300 levels must parse and write back exactly, while 200000 nested arrays or 100000 nested
    // objects must raise JSONException rather than crash.
    void deeplyNestedJsonIsAParseError_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("300 levels") << 300 << true;
        QTest::newRow("200,000 levels") << 200000 << false;
        // A negative depth selects nested objects, that many levels deep, built below.
        QTest::newRow("objects 100,000 levels") << -100000 << false;
    }
    void deeplyNestedJsonIsAParseError() {
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        QByteArray text;
        if (depth > 0) {
            text = Nested(depth);
        } else {
            // For depth -2 this builds {"a":{"a":1}}.
            for (int i = 0; i < -depth; ++i)
                text += "{\"a\":";
            text += "1" + QByteArray(-depth, '}');
        }
        if (accepted) {
            const Variant value = Json::Parse(text);
            // Accepted text must come back byte for byte, since compact output of the nested
            // brackets is exactly the input.
            QCOMPARE(Json::Generate(value).toUtf8(), text);
        } else {
            QVERIFY_THROWS_EXCEPTION(JSONException, Json::Parse(text));
        }
    }

    // Setting a dictionary into itself makes a cycle through the shared container, and Generate
    // must throw JSONException rather than keep descending.
    void writingAContainerThatHoldsItselfIsAnError() {
        Dictionary dictionary;
        dictionary.Set("self", Variant(dictionary));
        QVERIFY_THROWS_EXCEPTION(JSONException, Json::Generate(Variant(dictionary)));
        dictionary.Remove("self");
    }

    // A preference file nested too deeply to parse is read as if it were absent, so the defaults
    // are in force, such as the default for LastUpdateCheck.
    void nestedPreferencesReadAsDefaults() {
        QDir().mkpath(Module_Preferences::PrefFolder(kApp));
        QFile file(PrefFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Nested(200000));
        file.close();
        Module_Preferences::InitializePreferences(kApp);
        QCOMPARE(Module_Preferences::Preferences()->Get("LastUpdateCheck").StringValue(),
                 QString("2000-01-01"));
    }

    // The term's DailyRoster text is nested too deeply to parse, and loading the term must raise
    // JSONException, as it does for any other term text it cannot parse.
    void aNestedTermTextTakesTheTermsErrorPath() {
        TermFixtures::BuildSmallTermDocument();
        Module_Database::DB().ExecuteSQL("UPDATE Terms SET DailyRoster = ?1 WHERE Term_ID = 1",
                                         {Variant(QString::fromLatin1(Nested(200000)))});
        Roster::SetCurrentTermID(TermFixtures::Small::TermID);
        QVERIFY_THROWS_EXCEPTION(JSONException, Roster::LoadCurrentTerm());
    }

    // IntegerValue clamps a real outside the qint64 range to the nearer limit, an infinity to the
    // maximum and NaN to 0, while a real within the range has its fraction dropped.
    void numbersOutOfRangeTakeTheNearestInteger_data() {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("1e300") << Variant(1e300) << max;
        QTest::newRow("-1e300") << Variant(-1e300) << min;
        // 2^63 is one more than the largest qint64, so it clamps to the maximum rather than
        // wrapping to the minimum.
        QTest::newRow("2^63") << Variant(9223372036854775808.0) << max;
        QTest::newRow("-2^63") << Variant(-9223372036854775808.0) << min;
        QTest::newRow("infinity") << Variant(std::numeric_limits<double>::infinity()) << max;
        QTest::newRow("not a number") << Variant(std::numeric_limits<double>::quiet_NaN()) << qint64(0);
        QTest::newRow("2.9") << Variant(2.9) << qint64(2);
        // Text in exponent form is read as a number before clamping, so "1e300" also gives the
        // maximum.
        QTest::newRow("text 1e300") << Variant(QString("1e300")) << max;
        // A number read by Json::Parse clamps the same way as one built in code.
        QTest::newRow("JSON 1e400") << Json::Parse(QByteArray("[1e300]")).ArrayValue().At(0) << max;
    }
    void numbersOutOfRangeTakeTheNearestInteger() {
        QFETCH(Variant, value);
        QFETCH(qint64, expected);
        QCOMPARE(value.IntegerValue(), expected);
    }

    // Both the term's stored Shifts text and the Shifts table get out-of-range block numbers;
    // loading then reads Duration 9000000000000000000 as 7, BlockDaysPre -5 as 0 and BlockDaysPost
    // 1e300 as 6.
    void hugeBlockNumbersReadAsTheNearestAllowed() {
        TermFixtures::BuildSmallTermDocument();
        QString shifts = Module_Database::DB()
                             .SelectSQL("SELECT Shifts FROM Terms WHERE Term_ID = 1")
                             .rows[0][0]
                             .StringValue();
        // Checks that the fixture text still holds this exact fragment, so that the replace below
        // really changes it.
        QVERIFY(shifts.contains("\"Duration\":5,\"BlockDaysPre\":0,\"BlockDaysPost\":2"));
        shifts.replace("\"Duration\":5,\"BlockDaysPre\":0,\"BlockDaysPost\":2",
                       "\"Duration\":9000000000000000000,\"BlockDaysPre\":-5,\"BlockDaysPost\":1e300");
        Module_Database::DB().ExecuteSQL("UPDATE Terms SET Shifts = ?1 WHERE Term_ID = 1", {Variant(shifts)});
        Module_Database::DB().ExecuteSQL(
            "UPDATE Shifts SET Duration = 9000000000000000000, BlockDaysPre = -5, "
            "BlockDaysPost = 1e300 WHERE Shift_ID = 3");
        TermFixtures::LoadTerm(TermFixtures::Small::TermID);
        const Roster::Shift night(TermFixtures::Small::NightBlock);
        QCOMPARE(night.Duration(), qint64(7));
        QCOMPARE(night.BlockDaysPre(), qint64(0));
        QCOMPARE(night.BlockDaysPost(), qint64(6));
        // The whole-block check ends, over at most a week.
        auto chen = Roster::Registrars().back();
        // The result is not checked: the case fails only if this call does not return.
        chen->CanAcceptShift(TermFixtures::Small::Day(0), night, true, true);
    }

    void aFileThatIsNoRosterIsNotOpened_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("SQLite file of another program") << "foreign";
        QTest::newRow("roster without its holiday table") << "partial";
        QTest::newRow("roster whose terms are a view of that name") << "view";
    }
    // In each case the open fails, and the open document, its file name and its unchanged flag all
    // stay as they were: an empty file, a SQLite file with unrelated tables, a roster missing
    // PublicHolidays, and a roster whose Terms is a view.
    void aFileThatIsNoRosterIsNotOpened() {
        QFETCH(QString, kind);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString good = dir.filePath("good.qvdblite");
        Fixtures::NewDocument();
        QVERIFY(Module_Database::ExportDatabase(good));
        QVERIFY(Module_Database::OpenMainDatabase(good));
        Module_Database::SetChanged(false);
        // The open database before the bad open, compared afterwards to show it was not replaced.
        auto before = Module_Database::MainDatabase();

        const QString bad = dir.filePath("bad.qvdblite");
        if (kind == "empty") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "foreign") {
            SQLiteDatabase::OpenFile(bad, true)->ExecuteSQL("CREATE TABLE Notes (id INTEGER, body TEXT)");
        } else if (kind == "partial") {
            QVERIFY(Module_Database::ExportDatabase(bad));
            SQLiteDatabase::OpenFile(bad, false)->ExecuteSQL("DROP TABLE PublicHolidays");
        } else {
            QVERIFY(Module_Database::ExportDatabase(bad));
            auto db = SQLiteDatabase::OpenFile(bad, false);
            db->ExecuteSQL("DROP TABLE Terms");
            // The document still has something named Terms with plausible columns, and the open
            // must be refused all the same.
            db->ExecuteSQL("CREATE VIEW Terms AS SELECT 1 AS Term_ID, 2024 AS Year, 1 AS TermNo");
        }
        QVERIFY(!Module_Database::OpenMainDatabase(bad));
        QCOMPARE(Module_Database::MainDatabase(), before);
        QCOMPARE(Module_Database::MainDatabaseFile(), good);
        QVERIFY(!Module_Database::Changed());
        // The caller says so, once; the store itself shows nothing.
        QVERIFY(dialogs->shown().empty());
    }

    // Files named with a leading dot, this document's name and ".plenmoor-save-" (with or without
    // a "-journal" ending) are removed by the next save, while another document's temporaries and
    // unrelated files are left.
    void staleTemporariesOfThisDocumentGoBeforeTheNextSave() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QStringList stale = {".Roster.qvdblite.plenmoor-save-a1b2c3",
                                   ".Roster.qvdblite.plenmoor-save-a1b2c3-journal"};
        const QStringList others = {".Other.qvdblite.plenmoor-save-d4e5f6", "notes.txt"};
        for (const QString& name : stale + others) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by a killed save");
        }
        Fixtures::NewDocument();
        QVERIFY(Module_Database::ExportDatabase(path));
        QStringList expected = others + QStringList{"Roster.qvdblite"};
        expected.sort();
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
        // A failed save leaves no temporary file of its own either.
        Module_Database::SetWriteFaultForTesting([] { throw IOException("Disk full"); });
        QVERIFY(!Module_Database::ExportDatabase(path));
        Module_Database::SetWriteFaultForTesting({});
        left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
    }
};

PLENMOOR_TEST(TestBadInput)
#include "TestBadInput.moc"
