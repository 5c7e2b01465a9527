// The update kit's records: binaries and entries read from the update list, their validity reasons,
// their JSON export and their deep copies.
#include "TestRegistry.h"
#include "core/base/Json.h"
#include "core/update/UpdateInformation.h"
#include "core/update/VeskException.h"

#include <QTest>

namespace {

// Parses JSON text into the Dictionary that the record constructors take.
Dictionary Object(const QString& json) {
    return Json::Parse(json).DictionaryValue();
}

// Lists the keys in the dictionary's own iteration order; the tests compare that order.
QStringList Keys(const Dictionary& dictionary) {
    QStringList keys;
    for (const auto& [key, value] : dictionary)
        keys << key.StringValue();
    return keys;
}

// A record class with no clone constructor and a property that holds other objects.
class Opaque : public Vesk::Information {
public:
    // A default constructor only, so cloning it must fail with "Can't find constructor".
    Opaque() = default;
    QString ClassName() const override { return QStringLiteral("Test.Opaque"); }
    const std::vector<Vesk::PropertyInfo>& Properties() const override {
        // Built once on first call: only the properties every record shares.
        static const std::vector<Vesk::PropertyInfo> properties = BaseProperties();
        return properties;
    }
};

} // namespace

class TestUpdateRecords : public QObject {
    Q_OBJECT
private slots:
    void binaryValidity_data() {
        QTest::addColumn<bool>("needsName");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("reason");
        // Whitespace-only and non-string values count as missing. Hash is reported before URL when
        // both are missing, and ExecutableName is checked only when it is required.
        QTest::newRow("complete") << true << R"({"URL": "u", "Hash": "h", "ExecutableName": "p"})"
                                  << "";
        QTest::newRow("blank hash and empty URL") << false << R"({"URL": "", "Hash": " \t"})"
                                                  << "Missing Hash";
        QTest::newRow("empty URL") << false << R"({"URL": "  ", "Hash": "h"})"
                                   << "Missing URL";
        QTest::newRow("no name needed") << false << R"({"URL": "u", "Hash": "h"})"
                                        << "";
        QTest::newRow("name needed") << true << R"({"URL": "u", "Hash": "h", "ExecutableName": " "})"
                                     << "Missing Executable Name";
        QTest::newRow("nested objects ignored") << false << R"({"URL": {"a": 1}, "Hash": "h"})"
                                                << "Missing URL";
    }

    void binaryValidity() {
        QFETCH(bool, needsName);
        QFETCH(QString, json);
        QFETCH(QString, reason);
        Vesk::BinaryInformation binary(needsName, Object(json));
        // The reason is still empty before IsValid runs, since IsValid is what fills it in.
        QCOMPARE(binary.InvalidReason(), QString());
        QCOMPARE(binary.IsValid(), reason.isEmpty());
        QCOMPARE(binary.InvalidReason(), reason);
        // A clone keeps the flag, so it tests the same rules.
        const auto clone = Vesk::BinaryInformation::CloneFrom(binary);
        QCOMPARE(clone->IsValid(), reason.isEmpty());
        QCOMPARE(clone->IsExecutableNameRequired(), needsName);
    }

    void binaryExport() {
        Vesk::BinaryInformation binary(true, Object(R"({"URL": "u", "Hash": "h"})"));
        // ToJSON holds only the keys that were set, while ConvertToJSON lists every property in
        // declared order, ExecutableName included.
        QCOMPARE(Keys(binary.ToJSON()), (QStringList{"Hash", "URL"}));
        QCOMPARE(Keys(binary.ConvertToJSON()), (QStringList{"URL", "Hash", "ExecutableName"}));
        binary.ExecutableName = QStringLiteral(" ");
        // A name of only a blank is exported as it is, added after the keys already present.
        QCOMPARE(Json::Generate(binary.ToJSON()),
                 QStringLiteral(R"({"Hash":"h","URL":"u","ExecutableName":" "})"));
    }

    void binaryFileName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        // The file name is the URL's last segment with percent escapes decoded. A trailing slash
        // gives "". A query stays attached. An encoded slash cannot climb out: "..%2F..%2Fbashrc"
        // gives "bashrc", and an encoded ".." gives "".
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("folder") << "http://h/dl/"
                                << "";
        QTest::newRow("no slash") << "Plenmoor%201.3.tar.gz"
                                  << "Plenmoor 1.3.tar.gz";
        QTest::newRow("encoded blank") << "http://h/dl/Plenmoor%201.3.tar.gz"
                                       << "Plenmoor 1.3.tar.gz";
        QTest::newRow("query stays") << "http://h/dl/p.tar.gz?x=1"
                                     << "p.tar.gz?x=1";
        QTest::newRow("encoded slash cannot leave the folder") << "http://h/dl/..%2F..%2Fbashrc"
                                                               << "bashrc";
        QTest::newRow("encoded parent folder") << "http://h/dl/%2E%2E"
                                               << "";
    }

    void binaryFileName() {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        Vesk::BinaryInformation binary(false);
        binary.URL = url;
        QCOMPARE(binary.FileName(), fileName);
    }

    void entryFromList() {
        // "StageCode": 0 is ignored, because the stage comes from "1.3b2": b means beta, code 2.
        // The private "mReleaseNotes" key and the odd "Binaries" object are not taken in, and
        // "Binaries" is absent from the export below.
        Vesk::UpdateInformation entry(Object(R"({"AppName": "Plenmoor", "Version": "1.3b2", "ImageScale": 2,
            "UseTransparency": false, "ImageURL": "", "Security Token": "t", "mReleaseNotes": "private",
            "Binaries": {"x": 1}, "StageCode": 0,
            "MacBinary": {"URL": "m", "Hash": "h"},
            "LinuxBinary": {"URL": "l32", "Hash": "h"},
            "LinuxBinary64bit": {"URL": "l64", "Hash": "h", "ExecutableName": "plenmoor"}})"));
        QCOMPARE(entry.AppName, QStringLiteral("Plenmoor"));
        QCOMPARE(entry.ImageScale, 2);
        QVERIFY(!entry.UseTransparency);
        QCOMPARE(entry.StageCode(), 2);
        // Private fields are not filled from the list, and notes that are absent stay empty.
        QCOMPARE(entry.ReleaseNotes(), QString());
        QCOMPARE(entry.DisplayReleaseNotes(), QString());
        // Same-bitness and any-binary both give the 64-bit Linux record here. Linux records
        // require an executable name; the Mac record does not.
        QCOMPARE(entry.PlatformBinarySameBitness()->URL, QStringLiteral("l64"));
        QCOMPARE(entry.PlatformBinary32bit()->URL, QStringLiteral("l32"));
        QCOMPARE(entry.PlatformBinaryAny()->URL, QStringLiteral("l64"));
        QVERIFY(entry.PlatformBinarySameBitness()->IsExecutableNameRequired());
        QVERIFY(!entry.Binary("MacBinary")->IsExecutableNameRequired());
        QCOMPARE(Keys(entry.ConvertToJSON()),
                 (QStringList{"AppName", "ImageScale", "ImageURL", "MinimumRequiredVersion", "ReleaseNotes",
                              "UseTransparency", "Version", "MacBinary", "LinuxBinary", "LinuxBinary64bit"}));

        // Without the 64-bit record, any-binary falls back to the 32-bit one and same-bitness
        // gives null. Removing an unknown name is a no-op.
        entry.RemoveBinary("LinuxBinary64bit");
        entry.RemoveBinary("NoSuchBinary");
        QCOMPARE(entry.PlatformBinaryAny()->URL, QStringLiteral("l32"));
        QVERIFY(!entry.PlatformBinarySameBitness());

        // A binary key holding a string instead of an object throws on construction.
        QVERIFY_THROWS_EXCEPTION(
            TypeMismatchException,
            Vesk::UpdateInformation(Object(R"({"Version": "1.3", "LinuxBinary64bit": "x"})")));
    }

    void fetchBinary() {
        Vesk::UpdateInformation entry;
        // A missing binary is created empty on first fetch.
        const auto linux32 = entry.FetchBinary("LinuxBinary");
        QVERIFY(linux32->IsExecutableNameRequired());
        QVERIFY(linux32->URL.isEmpty());
        // Names are matched without regard to case: "linuxbinary" returns the same record, so
        // three fetches leave two binaries.
        QCOMPARE(entry.FetchBinary("linuxbinary"), linux32);
        QVERIFY(!entry.FetchBinary("MacBinary")->IsExecutableNameRequired());
        QCOMPARE(entry.Binaries().Count(), 2);
    }

    void stageCode_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("stage");
        // d gives 0, a gives 1, b gives 2, and no stage letter gives 3, whatever the letter's
        // case.
        QTest::newRow("development") << "1.2d4" << 0LL;
        QTest::newRow("alpha in capitals") << "1.2A3" << 1LL;
        QTest::newRow("beta") << "1.2b4" << 2LL;
        QTest::newRow("final") << "1.2" << 3LL;
        QTest::newRow("final with build") << "1.3.4 (232)" << 3LL;
        // The first stage letter decides: in "x1.2ba", 'x' is not a stage letter and 'b' comes
        // before 'a', giving 2.
        QTest::newRow("first letter decides") << "x1.2ba" << 2LL;
    }

    void stageCode() {
        QFETCH(QString, version);
        QFETCH(qint64, stage);
        Vesk::UpdateInformation entry;
        entry.Version = version;
        QCOMPARE(entry.StageCode(), stage);
    }

    void entryValidity_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("reason");
        const QString versionReason = QStringLiteral("Version must be in one of these forms: 1, 1.2, 1.2.3, "
                                                     "1.2d4, 1.2a4, 1.2b4, 1.2.4b4, 1.3.4 (232), etc.");
        // Each bad version gives the same reason, even though AppName is empty too: Version is
        // checked first. A newline is written escaped into the JSON, and a trailing newline is
        // rejected.
        for (const char* version : {"1.2.3.4", "1.2 b4", "1.2b", "v1.2", "", "1.2\n"})
            QTest::addRow("version '%s'", version)
                << QStringLiteral(R"({"Version": "%1", "AppName": ""})")
                       .arg(QString::fromUtf8(version).replace("\n", "\\n"))
                << versionReason;
        QTest::newRow("blank app name") << R"x({"Version": "1.3.4 (232)", "AppName": "  "})x"
                                        << "Missing app name";
        QTest::newRow("no binaries") << R"({"Version": "1.3", "AppName": "P"})"
                                     << "";
        // Windows binaries require an executable name. The binary's reason is prefixed with its
        // name spelled out in words.
        QTest::newRow("bad Windows binary")
            << R"({"Version": "1.3", "AppName": "P", "WindowsBinary64bit": {"URL": "u", "Hash": "h"},
                "LinuxBinary64bit": {"URL": "u", "Hash": "h", "ExecutableName": "p"}})"
            << "Windows Binary information is not valid: Missing Executable Name";
        // Both binaries are bad, but the Mac one comes first in key order and is the one reported.
        QTest::newRow("first bad binary in key order")
            << R"({"Version": "1.3", "AppName": "P", "WindowsBinary64bit": {"URL": "u", "Hash": "h"},
                "MacBinary": {"URL": "u"}})"
            << "Mac Binary information is not valid: Missing Hash";
    }

    void entryValidity() {
        QFETCH(QString, json);
        QFETCH(QString, reason);
        Vesk::UpdateInformation entry(Object(json));
        QCOMPARE(entry.IsValid(), reason.isEmpty());
        QCOMPARE(entry.InvalidReason(), reason);
    }

    void byName() {
        Vesk::UpdateInformation entry;
        // "yes" in any letter case sets a boolean property to true.
        for (const char* yes : {"yes", "YES", "Yes"}) {
            entry.UseTransparency = false;
            entry.SetByName("UseTransparency", QString::fromLatin1(yes));
            QVERIFY(entry.UseTransparency);
        }
        // Text is converted to the property's type: "3" becomes the integer 3, readable by a
        // lower-case name.
        entry.SetByName("ImageScale", QStringLiteral("3"));
        QCOMPARE(entry.ImageScale, 3);
        QCOMPARE(std::get<Variant>(entry.GetByName("imagescale")).IntegerValue(), 3);
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, entry.GetByName("NoSuchProperty"));
        // StageCode cannot be set by name and throws the same exception as an unknown property.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, entry.SetByName("StageCode", 1));
    }

    void clones() {
        Vesk::UpdateInformation entry(
            Object(R"({"AppName": "P", "Version": "1.3", "ReleaseNotes": "<p>new</p>",
            "LinuxBinary64bit": {"URL": "u", "Hash": "h", "ExecutableName": "p"}})"));
        QVERIFY(entry.IsValid());
        const auto copy = Vesk::UpdateInformation::CloneFrom(entry);
        // Unlike reading from the list, cloning copies the private release notes.
        QCOMPARE(copy->ReleaseNotes(), QStringLiteral("<p>new</p>"));
        QCOMPARE(Json::Generate(copy->ConvertToJSON()), Json::Generate(entry.ConvertToJSON()));
        // The binaries are copies, not the same records.
        copy->FetchBinary("LinuxBinary64bit")->URL = QStringLiteral("changed");
        QCOMPARE(entry.PlatformBinary64bit()->URL, QStringLiteral("u"));

        Vesk::BinaryInformation binary(true);
        try {
            // A binary record cannot be cloned into an update entry. The error's last stack entry
            // names the constructor.
            Vesk::UpdateInformation::CloneFrom(binary);
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            QCOMPARE(error.Message(), QStringLiteral("Must clone from like types"));
            QCOMPARE(error.Stack().last(), QStringLiteral("Vesk.Information.Constructor"));
        }
        Opaque opaque;
        try {
            opaque.Clone();
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            QCOMPARE(error.Message(), QStringLiteral("Can't find constructor"));
        }
        // A binary that cannot be cloned names the property it sits in.
        Vesk::UpdateInformation holder;
        // Puts an uncloneable record into the binaries, so cloning the holder must fail.
        holder.Binaries().Set("LinuxBinary", std::make_shared<Opaque>());
        try {
            holder.Clone();
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            // The inner error gets the holding property's name added in parentheses.
            QCOMPARE(error.Message(), QStringLiteral("Can't find constructor (mBinaries)"));
        }
    }
};

PLENMOOR_TEST(TestUpdateRecords)
#include "TestUpdateRecords.moc"
