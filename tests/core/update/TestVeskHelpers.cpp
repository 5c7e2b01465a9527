// The update kit's file helpers and the pending installer: hashes of downloads, private temporary
// folders, tree walks that stay inside their tree, and where the program is installed.
#include "TestRegistry.h"
#include "core/base/Exceptions.h"
#include "core/update/UpdateInitiater.h"
#include "core/update/VeskHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// On a failed open QVERIFY records the failure and returns from this helper only, so the calling
// test keeps running; QFile closes the file when it goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts instances destroyed while still armed into an int owned by the test, which must outlive
// every instance.
struct CountingInitiater : Vesk::UpdateInitiater {
    explicit CountingInitiater(int* released) : mReleased(released) { ReplacementAppFolder = "/tmp/new"; }
    ~CountingInitiater() override {
        if (IsArmed())
            ++*mReleased;
    }
    int* mReleased;
};

} // namespace

class TestVeskHelpers : public QObject {
    Q_OBJECT
private slots:
    void hashOfFile() {
        QTemporaryDir folder;
        const QString empty = folder.filePath("empty");
        WriteFile(empty, {});
        // HashOfFile gives lowercase hex MD5; the empty file gives the well-known MD5 of no bytes.
        QCOMPARE(Vesk::HashOfFile(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        // Exactly one chunk, and a chunk and a bit.
        for (const int size : {1000000, 2500001}) {
            QByteArray bytes(size, '\0');
            for (int i = 0; i < size; ++i)
                bytes[i] = static_cast<char>(i * 7);
            const QString path = folder.filePath(QString::number(size));
            WriteFile(path, bytes);
            QCOMPARE(Vesk::HashOfFile(path),
                     QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        }
        // A missing file, an empty path and a folder all give an empty string rather than an
        // exception.
        QCOMPARE(Vesk::HashOfFile(folder.filePath("missing")), QString());
        QCOMPARE(Vesk::HashOfFile(QString()), QString());
        QCOMPARE(Vesk::HashOfFile(folder.path()), QString());
    }

    void temporaryFolderIsPrivateAndNew() {
        const QString first = Vesk::GetTemporaryFolder();
        const QString second = Vesk::GetTemporaryFolder();
        QVERIFY(first != second);
        for (const QString& folder : {first, second}) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            // Only the permission bits are compared: 0700 is owner read, write and execute, with
            // nothing for group or others.
            QCOMPARE(info.st_mode & 0777, 0700u);
            QVERIFY(QDir(folder).isEmpty());
            QVERIFY(QDir(folder).removeRecursively());
        }
    }

    // Both links must be removed as links: the folder behind link-to-outside and the file behind
    // file-link stay untouched, while the hidden file inside the tree is deleted.
    void deleteRecursiveStaysInsideItsTree() {
        QTemporaryDir root;
        const QString outside = root.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        WriteFile(outside + "/keep.txt", "keep");
        const QString tree = root.filePath("tree");
        QVERIFY(QDir().mkpath(tree + "/a/b"));
        WriteFile(tree + "/a/b/f.txt", "x");
        WriteFile(tree + "/.hidden", "x");
        QVERIFY(QFile::link(outside, tree + "/a/link-to-outside"));
        QVERIFY(QFile::link(outside + "/keep.txt", tree + "/file-link"));
        Vesk::DeleteRecursive(tree);
        QVERIFY(!QFileInfo::exists(tree));
        QVERIFY(QFile::exists(outside + "/keep.txt"));

        // Missing items are skipped.
        Vesk::DeleteRecursive(root.filePath("missing"));
        // An empty path is skipped without raising.
        Vesk::DeleteRecursive(QString());
    }

    void deleteRecursiveLeavesWhatItMayNotWrite() {
        // Permission bits do not stop root, so the check would not hold.
        if (::geteuid() == 0)
            QSKIP("root may write everywhere");
        QTemporaryDir root;
        const QString tree = root.filePath("tree");
        QVERIFY(QDir().mkpath(tree + "/locked"));
        WriteFile(tree + "/locked/f.txt", "x");
        // Without write permission on locked its entries cannot be removed, so DeleteRecursive
        // raises IOException and the file stays.
        QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(IOException, Vesk::DeleteRecursive(tree));
        QVERIFY(QFile::exists(tree + "/locked/f.txt"));
        // Write permission is restored so QTemporaryDir can remove the tree afterwards.
        QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeableRecursive() {
        QTemporaryDir root;
        QVERIFY(Vesk::IsWriteableRecursive(root.path()));
        const QString file = root.filePath("f");
        WriteFile(file, "x");
        QVERIFY(Vesk::IsWriteableRecursive(file));
        QVERIFY(!Vesk::IsWriteableRecursive(root.filePath("missing")));
        QVERIFY(!Vesk::IsWriteableRecursive(QString()));
        QVERIFY(QDir().mkpath(root.filePath("a/b")));
        WriteFile(root.filePath("a/b/deep"), "x");
        QVERIFY(Vesk::IsWriteableRecursive(root.path()));
        if (::geteuid() != 0) {
            // One read-only file two levels down makes the whole tree report as not writeable.
            QFile::setPermissions(root.filePath("a/b/deep"), QFile::ReadOwner);
            QVERIFY(!Vesk::IsWriteableRecursive(root.path()));
        }
    }

    // The install folder is the executable's folder, or one level higher when that folder is bin;
    // a result that would be the root gives no value: "/bin/plenmoor" goes from /bin to /, so it
    // yields nothing.
    void installFolder_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("folder");
        QTest::newRow("own folder") << "/opt/plenmoor/plenmoor"
                                    << "/opt/plenmoor";
        QTest::newRow("bin folder") << "/opt/plenmoor/bin/plenmoor"
                                    << "/opt/plenmoor";
        QTest::newRow("usr bin") << "/usr/bin/plenmoor"
                                 << "/usr";
        QTest::newRow("in the root") << "/plenmoor"
                                     << "";
        QTest::newRow("bin in the root") << "/bin/plenmoor"
                                         << "";
        QTest::newRow("unknown") << ""
                                 << "";
    }

    void installFolder() {
        QFETCH(QString, executable);
        QFETCH(QString, folder);
        const std::optional<QString> found = Vesk::TrueExecutableFile(executable);
        QCOMPARE(found.value_or(QString()), folder);
        // The empty string stands for no value, so every row with a folder must return one.
        QCOMPARE(found.has_value(), !folder.isEmpty());
    }

    void pendingInstaller() {
        int released = 0;
        // Cancelling first clears anything left pending by an earlier test.
        Vesk::CancelUpdate();
        QVERIFY(!Vesk::PendingUpdateInitiater());

        // A second start releases the first as it is: still armed, so it runs.
        Vesk::StartUpdate(std::make_shared<CountingInitiater>(&released));
        Vesk::StartUpdate(std::make_shared<CountingInitiater>(&released));
        QCOMPARE(released, 1);

        auto kept = Vesk::PendingUpdateInitiater();
        // Cancel disarms the pending initiater as well as clearing it, so the copy kept here is
        // destroyed later without being counted.
        Vesk::CancelUpdate();
        QVERIFY(!Vesk::PendingUpdateInitiater());
        QVERIFY(!kept->IsArmed());
        kept.reset();
        QCOMPARE(released, 1);

        Vesk::StartUpdate(std::make_shared<CountingInitiater>(&released));
        // Resetting the pointer from PendingUpdateInitiater drops the last owner while it is still
        // armed, so the count reaches 2.
        Vesk::PendingUpdateInitiater().reset();
        QCOMPARE(released, 2);
    }
};

PLENMOOR_TEST(TestVeskHelpers)
#include "TestVeskHelpers.moc"
