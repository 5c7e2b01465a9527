// The journals that other SQLite programs leave beside the document, and which of them tell that the file
// was changed outside this program: only those that SQLite would put into the file.
#include "FileSizeLimit.h"
#include "Fixtures.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "WithoutPrivileges.h"

#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

const char* const kAddShell = "INSERT INTO Registrars (ShortName) VALUES ('SHELL')";
const char* const kAddTheirs = "INSERT INTO Registrars (ShortName) VALUES ('THEIRS')";

// The document saved by this program with registrar OLD.
bool SaveOld(const QString& path) {
    Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
    return Module_Database::ExportDatabase(path);
}

// Dated a minute back, so that a write by the open itself cannot share the file's time.
void Backdate(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    ::stat(native.constData(), &status);
    const timespec earlier[2] = {{status.st_mtim.tv_sec - 60, 0}, {status.st_mtim.tv_sec - 60, 0}};
    ::utimensat(AT_FDCWD, native.constData(), earlier, 0);
}

// Another program runs the statements, the last of them on a disk that is full at that size where a size
// is given, and then closes the document, is killed, or keeps it open. False when one of them failed, or
// the last one got past the full disk.
bool RunOtherProgram(const QString& path, const QStringList& statements, qint64 fullAt, const QString& end,
                     std::unique_ptr<OtherProgram>& other) {
    other = std::make_unique<OtherProgram>(path);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QByteArray sql = statements[i].toUtf8();
        if (i + 1 == statements.size() && fullAt > 0) {
            const FileSizeLimit full{rlim_t(fullAt)};
            if (other->Run(sql.constData()))
                return false;
        } else if (!other->Run(sql.constData())) {
            return false;
        }
    }
    if (end == "killed")
        other->Killed();
    if (end != "open")
        other.reset();
    return true;
}

// SQLite's checksum of a write-ahead log, carried on from the one before: 32-bit words taken in pairs, in
// the byte order that the log's magic number names.
void AddToLogChecksum(const uchar* bytes, quint32 size, bool bigEndian, quint32& s0, quint32& s1) {
    for (quint32 i = 0; i + 8 <= size; i += 8) {
        const quint32 x0 =
            bigEndian ? qFromBigEndian<quint32>(bytes + i) : qFromLittleEndian<quint32>(bytes + i);
        const quint32 x1 =
            bigEndian ? qFromBigEndian<quint32>(bytes + i + 4) : qFromLittleEndian<quint32>(bytes + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

// The log beside the file as a machine of the other byte order writes it (a document copied from one):
// the magic number's lowest bit turned, the checksums of the header and of each frame made again in that
// order. The log's index, which only the programs of the machine that wrote it share, does not come with
// it. False when there is no log.
bool InTheOtherByteOrder(const QString& path) {
    constexpr int kHeader = 32, kFrameHeader = 24;
    QFile log(path + "-wal");
    if (!log.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = log.readAll();
    if (bytes.size() < kHeader)
        return false;
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    const quint32 magic = qFromBigEndian<quint32>(data) ^ 1;
    const bool bigEndian = (magic & 1) != 0;
    const quint32 pageSize = qFromBigEndian<quint32>(data + 8);
    qToBigEndian(magic, data);
    quint32 s0 = 0, s1 = 0;
    AddToLogChecksum(data, 24, bigEndian, s0, s1);
    qToBigEndian(s0, data + 24);
    qToBigEndian(s1, data + 28);
    for (quint64 frame = kHeader; frame + kFrameHeader + pageSize <= quint64(bytes.size());
         frame += kFrameHeader + pageSize) {
        AddToLogChecksum(data + frame, 8, bigEndian, s0, s1);
        AddToLogChecksum(data + frame + kFrameHeader, pageSize, bigEndian, s0, s1);
        qToBigEndian(s0, data + frame + 16);
        qToBigEndian(s1, data + frame + 20);
    }
    if (!log.seek(0) || log.write(bytes) != bytes.size())
        return false;
    QFile::remove(path + "-shm");
    return true;
}

// The page size that the header of the log beside the file gives.
quint32 LogPageSize(const QString& path) {
    QFile log(path + "-wal");
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = log.read(12);
    return header.size() == 12 ? qFromBigEndian<quint32>(header.constData() + 8) : 0;
}

} // namespace

class TestJournalsBesideTheFile : public QObject {
    Q_OBJECT
private slots:
    void init() { Module_Database::ResetForTesting(); }
    void cleanup() { Module_Database::ResetForTesting(); }

    // Left before this program opened the file, or since it opened or saved it. A journal that SQLite puts
    // into the file is put there by the open itself, which keeps the file as it stands after that; one
    // that SQLite would not play back is no change, whether the open finds it or it comes later.
    void aJournalIsAChangeOnlyWhenSQLiteWouldPlayItBack_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<qint64>("fullAt"); // the last statement meets a full disk at that file size
        QTest::addColumn<QString>("end");   // "closed", "killed" or "open"
        QTest::addColumn<QString>("journal");
        QTest::addColumn<qint64>("size");        // the journal's, -1: any
        QTest::addColumn<QStringList>("opened"); // the registrars the open reads
        QTest::addColumn<bool>("noticed");
        QTest::addColumn<int>("logPageSize"); // the log's, 0: any
        QTest::addColumn<bool>("otherOrder"); // the log as a machine of the other byte order has it
        const QString before = "before the open";
        const QString wal = "PRAGMA journal_mode = WAL";
        // Opens the log and its index, so that a full disk meets the log first.
        const QString read = "SELECT count(*) FROM Registrars";
        const QStringList shell = {"OLD", "SHELL"};
        const QStringList theirs = {"OLD", "THEIRS"};
        const QStringList old = {"OLD"};
        QTest::newRow("the shell in TRUNCATE mode: an empty rollback journal")
            << before << QStringList{"PRAGMA journal_mode = TRUNCATE", kAddShell} << qint64(0) << "closed"
            << "-journal" << qint64(0) << shell << false << 0 << false;
        QTest::newRow("the shell in PERSIST mode: a rollback journal with its header wiped")
            << before << QStringList{"PRAGMA journal_mode = PERSIST", kAddShell} << qint64(0) << "closed"
            << "-journal" << qint64(-1) << shell << false << 0 << false;
        QTest::newRow("a write-ahead log emptied by a checkpoint, its writer killed")
            << before << QStringList{wal, kAddShell, "PRAGMA wal_checkpoint(TRUNCATE)"} << qint64(0)
            << "killed"
            << "-wal" << qint64(0) << shell << false << 0 << false;
        QTest::newRow("the hot rollback journal of a writer killed half-way")
            << before
            << QStringList{"PRAGMA cache_size = 2", "BEGIN IMMEDIATE", kAddTheirs,
                           "INSERT INTO Registrars (ShortName, Notes) VALUES ('PAD', zeroblob(200000))"}
            << qint64(0) << "killed"
            << "-journal" << qint64(-1) << old << false << 0 << false;
        QTest::newRow("the committed write-ahead log of a killed writer")
            << before << QStringList{wal, kAddTheirs} << qint64(0) << "killed"
            << "-wal" << qint64(-1) << theirs << false << 0 << false;
        // SQLite plays back a log of the smallest pages, and one whose checksums are in either byte order.
        QTest::newRow("the committed write-ahead log of a killed writer, in pages of 512 bytes")
            << before << QStringList{"PRAGMA page_size = 512", "VACUUM", wal, kAddTheirs} << qint64(0)
            << "killed"
            << "-wal" << qint64(-1) << theirs << false << 512 << false;
        QTest::newRow(
            "the committed write-ahead log of a killed writer, its checksums in the other byte order")
            << before << QStringList{wal, kAddTheirs} << qint64(0) << "killed"
            << "-wal" << qint64(-1) << theirs << false << 0 << true;
        QTest::newRow("the write-ahead log of a killed writer, already checkpointed")
            << before << QStringList{wal, kAddTheirs, "PRAGMA wal_checkpoint"} << qint64(0) << "killed"
            << "-wal" << qint64(-1) << theirs << false << 0 << false;
        QTest::newRow("a change rolled back in TRUNCATE mode since a save")
            << "since a save" << QStringList{"PRAGMA journal_mode = TRUNCATE", "BEGIN", kAddShell, "ROLLBACK"}
            << qint64(0) << "closed"
            << "-journal" << qint64(0) << old << false << 0 << false;
        QTest::newRow("a change rolled back in PERSIST mode since a save")
            << "since a save" << QStringList{"PRAGMA journal_mode = PERSIST", "BEGIN", kAddShell, "ROLLBACK"}
            << qint64(0) << "closed"
            << "-journal" << qint64(-1) << old << false << 0 << false;
        // The file is kept in write-ahead mode since before the open.
        QTest::newRow("another program reading in write-ahead mode since the open")
            << "since the open" << QStringList{read} << qint64(0) << "open"
            << "-wal" << qint64(0) << old << false << 0 << false;
        QTest::newRow("a write that met a full disk after the log's header, since the open")
            << "since the open" << QStringList{read, kAddTheirs} << qint64(32) << "open"
            << "-wal" << qint64(32) << old << false << 0 << false;
        QTest::newRow("a write that met a full disk within the log's first frame, since the open")
            << "since the open" << QStringList{read, kAddTheirs} << qint64(1000) << "open"
            << "-wal" << qint64(1000) << old << false << 0 << false;
        QTest::newRow("a write committed into the log since the open, its writer still there")
            << "since the open" << QStringList{kAddTheirs} << qint64(0) << "open"
            << "-wal" << qint64(-1) << old << true << 0 << false;
    }
    void aJournalIsAChangeOnlyWhenSQLiteWouldPlayItBack() {
        QFETCH(QString, when);
        QFETCH(QStringList, statements);
        QFETCH(qint64, fullAt);
        QFETCH(QString, end);
        QFETCH(QString, journal);
        QFETCH(qint64, size);
        QFETCH(QStringList, opened);
        QFETCH(bool, noticed);
        QFETCH(int, logPageSize);
        QFETCH(bool, otherOrder);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOld(path));
        if (when == "since the open")
            QVERIFY(OtherProgram(path).Run("PRAGMA journal_mode = WAL"));
        std::unique_ptr<OtherProgram> other;
        if (when == "before the open") {
            QVERIFY(RunOtherProgram(path, statements, fullAt, end, other));
            if (otherOrder)
                QVERIFY(InTheOtherByteOrder(path));
            QCOMPARE(JournalsBeside(path), QStringList(journal));
            if (size >= 0)
                QCOMPARE(QFileInfo(path + journal).size(), size);
        }
        if (logPageSize > 0)
            QCOMPARE(LogPageSize(path), quint32(logPageSize));
        Backdate(path);
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QCOMPARE(RegistrarsIn(Module_Database::DB()), opened);
        if (when == "since a save")
            Module_Database::WriteDocumentToFile(path);
        if (when != "before the open") {
            QVERIFY(RunOtherProgram(path, statements, fullAt, end, other));
            QCOMPARE(JournalsBeside(path), QStringList(journal));
            if (size >= 0)
                QCOMPARE(QFileInfo(path + journal).size(), size);
        }

        QCOMPARE(Module_Database::MainDatabaseFileChangedOnDisk(), noticed);

        QCOMPARE(dialogs->Texts(), QStringList());
    }

    // What a journal holds cannot be told when it is no file or cannot be read: it counts, as a question
    // too many costs the user less than another program's changes saved over without one.
    void aJournalThatCannotBeReadCounts_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a folder in the rollback journal's place") << "folder";
        QTest::newRow("a pipe in the write-ahead log's place, with no one writing") << "pipe";
        QTest::newRow("an empty rollback journal that this user cannot read") << "unreadable";
    }
    void aJournalThatCannotBeReadCounts() {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOld(path));
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QVERIFY(!Module_Database::MainDatabaseFileChangedOnDisk());
        if (obstacle == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("Roster.qvdblite-journal"));
        } else if (obstacle == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path + "-wal").constData(), 0600), 0);
        } else {
            QFile journal(path + "-journal");
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.close();
            QVERIFY(QFile::setPermissions(journal.fileName(), QFile::WriteOwner));
            // Open to others, so that a user without privileges reaches the file.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                                          QFile::ExeOther));
        }

        const auto check = [] {
            return QString(Module_Database::MainDatabaseFileChangedOnDisk() ? "noticed" : "not noticed");
        };
        const QString shown = obstacle == "unreadable" ? RunWithoutPrivileges(check) : check();

        if (shown == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        QCOMPARE(shown, QString("noticed"));
    }
};

PLENMOOR_TEST(TestJournalsBesideTheFile)
#include "TestJournalsBesideTheFile.moc"
