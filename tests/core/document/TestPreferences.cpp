// The preferences store: defaults, the file, damaged files and unknown members.
#include "TestRegistry.h"

#include "core/base/Json.h"
#include "core/document/Preferences.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// The application name passed to the store; init removes a folder of that name under the generic
// data location before each test.
const QString kApp = "PlenmoorPrefsTest";

QString PrefFile() {
    return Module_Preferences::PrefFolder(kApp) + "/" + kApp + ".pref";
}

// QVERIFY returns only from this helper, so a failed open records a failure while the calling test
// carries on.
void WriteFile(const QByteArray& content) {
    QFile file(PrefFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened yields an empty Dictionary here rather than a failure.
Dictionary ReadFile() {
    QFile file(PrefFile());
    if (!file.open(QIODevice::ReadOnly))
        return Dictionary();
    return Json::Parse(file.readAll()).DictionaryValue();
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so each starts with no stored file; the first test depends on this
    // to see that nothing is written.
    void init() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + kApp)
            .removeRecursively();
    }

    void firstStartUsesDefaultsAndWritesNothing() {
        Module_Preferences::InitializePreferences(kApp);
        auto* prefs = Module_Preferences::Preferences();
        QVERIFY(QDir(Module_Preferences::PrefFolder(kApp)).exists());
        // Initialising creates the folder but writes no file until Save is called.
        QVERIFY(!QFile::exists(PrefFile()));
        QCOMPARE(prefs->Get("RecentFiles").StringValue(), QString("[]"));
        QCOMPARE(prefs->Get("LastUpdateCheck").StringValue(), QString("2000-01-01"));

        // Assigning to the store leaves the defaults alone.
        prefs->Set("LastUpdateCheck", "2026-12-12");
        QCOMPARE(Module_Preferences::DefaultPrefs().Value("LastUpdateCheck").StringValue(),
                 QString("2000-01-01"));
    }

    void saveWritesStringsAndKeepsUnknownMembers() {
        // RecentFiles is stored as a string holding a JSON array, escaped twice in this literal;
        // "Colour" is a key the defaults lack, used to check that unknown members survive a save.
        WriteFile("{\"Colour\": \"blue\", \"RecentFiles\": \"[\\\"/a/x.qvdblite\\\"]\"}");
        Module_Preferences::InitializePreferences(kApp);
        auto* prefs = Module_Preferences::Preferences();
        QCOMPARE(prefs->Get("RecentFiles").StringValue(), QString(R"(["/a/x.qvdblite"])"));
        // A key missing from the file comes from the defaults and is then saved with the rest.
        QCOMPARE(prefs->Get("LastUpdateCheck").StringValue(), QString("2000-01-01"));
        // The list goes in as generated JSON text, not as an array, so the saved member keeps the
        // String type checked below.
        prefs->Set("RecentFiles", Json::Generate(VariantArray{"/b/y.qvdblite", "/a/x.qvdblite"}));
        QVERIFY(prefs->Save());

        Dictionary saved = ReadFile();
        QCOMPARE(saved.Value("Colour").StringValue(), QString("blue"));
        QCOMPARE(saved.Value("RecentFiles").GetType(), Variant::Type::String);
        QCOMPARE(saved.Value("RecentFiles").StringValue(), QString(R"(["/b/y.qvdblite","/a/x.qvdblite"])"));
        QCOMPARE(saved.Value("LastUpdateCheck").StringValue(), QString("2000-01-01"));
        QFile raw(PrefFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // A newline in the raw bytes shows Save writes the indented form rather than compact JSON.
        QVERIFY(raw.readAll().contains('\n')); // the expanded form
    }

    // Three damaged contents: JSON cut off before its closing brace, no bytes at all, and valid
    // JSON whose top level is an array rather than an object.
    void damagedFileReadsAsDefaultsAndIsRewritten_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"RecentFiles\": \"[]\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1, 2]");
    }
    void damagedFileReadsAsDefaultsAndIsRewritten() {
        QFETCH(QByteArray, content);
        WriteFile(content);
        Module_Preferences::InitializePreferences(kApp);
        auto* prefs = Module_Preferences::Preferences();
        QCOMPARE(prefs->Get("LastUpdateCheck").StringValue(), QString("2000-01-01"));
        prefs->Set("LastUpdateCheck", "2026-12-12");
        QVERIFY(prefs->Save());
        Dictionary saved = ReadFile();
        QCOMPARE(saved.Value("LastUpdateCheck").StringValue(), QString("2026-12-12"));
        // None of the damaged files yields RecentFiles, yet it is saved with its default value.
        QCOMPARE(saved.Value("RecentFiles").StringValue(), QString("[]"));
    }

    void unknownKeyRaises() {
        Module_Preferences::InitializePreferences(kApp);
        auto* prefs = Module_Preferences::Preferences();
        try {
            prefs->Get("Nope");
            QFAIL("no exception");
        } catch (const Module_Preferences::PreferenceNotFoundException& e) {
            QCOMPARE(e.Message(), QString("Preference value 'Nope' does not exist."));
        }
        // A failed Get must not add the key; only Set adds it, after which Get finds it.
        QVERIFY(!prefs->mPreferences.HasKey("Nope"));
        prefs->Set("Nope", "set");
        QCOMPARE(prefs->Get("Nope").StringValue(), QString("set"));
    }

    // A Prefs built directly, without InitializePreferences, has loaded nothing, and its Save
    // reports false.
    void saveWithoutLoadFails() {
        Module_Preferences::Prefs prefs(kApp);
        QVERIFY(!prefs.Save());
    }
};

PLENMOOR_TEST(TestPreferences)
#include "TestPreferences.moc"
