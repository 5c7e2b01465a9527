// The zip tool shell: packing keeps the item's own name and its links, unpacking fills the destination
// (beside the archive when none is given), and a failing tool raises Error and no completion.
#include "TestRegistry.h"
#include "core/platform/ZipShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Vesk::ZipShell;

namespace {

// Makes any missing parent folders first, so a nested path such as "bin/plenmoor" can be written
// directly; a failed open makes QVERIFY return from this helper only, not from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty array for a file that is missing or unreadable, so a comparison with expected
// content fails rather than throwing.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with a file, a nested file and a link.
QString MakeProgram(const QTemporaryDir& root, const QString& name) {
    const QString folder = root.filePath(name);
    WriteFile(folder + QStringLiteral("/bin/plenmoor"), "program");
    WriteFile(folder + QStringLiteral("/share/notes.txt"), "notes");
    // The link target is relative, so after unpacking it resolves inside the unpacked copy rather
    // than back to this folder.
    QFile::link(QStringLiteral("bin/plenmoor"), folder + QStringLiteral("/run"));
    return folder;
}

} // namespace

class TestZipShell : public QObject {
    Q_OBJECT
private slots:
    void packAndUnpackAsynchronously() {
        QTemporaryDir root;
        // The space and apostrophe in the name check that it reaches the tool and comes back
        // whole, in the archive's name and in its contents.
        const QString program = MakeProgram(root, QStringLiteral("Plen moor's"));
        ZipShell shell;
        // In this mode Compress returns while the tool still runs, so the state reads Compressing
        // until CompressCompleted arrives.
        shell.ExecuteMode = 1;
        QSignalSpy packed(&shell, &ZipShell::CompressCompleted);
        shell.Compress(program);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Compressing);
        QVERIFY(packed.wait(10000));
        const QString archive = root.filePath(QStringLiteral("Plen moor's.zip"));
        QCOMPARE(packed.first().first().toString(), archive);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Idle);
        // The archive holds the folder itself as its one top item, not just the folder's contents.
        QCOMPARE(ZipShell::ContentsOf(archive), QStringLiteral("Plen moor's"));

        // The destination does not exist yet; the tool makes it.
        const QString destination = root.filePath(QStringLiteral("out/decompressed"));
        QSignalSpy unpacked(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(archive, destination);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Decompressing);
        QVERIFY(unpacked.wait(10000));
        QCOMPARE(unpacked.first().at(0).toString(), archive);
        QCOMPARE(unpacked.first().at(1).toString(), destination);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ReadFile(destination + QStringLiteral("/Plen moor's/share/notes.txt")), QByteArray("notes"));
        const QFileInfo link(destination + QStringLiteral("/Plen moor's/run"));
        QVERIFY(link.isSymLink());
        // The link comes back as a link, and its relative target now points inside the
        // destination.
        QCOMPARE(link.symLinkTarget(), destination + QStringLiteral("/Plen moor's/bin/plenmoor"));

        // Without a destination the archive unpacks beside itself.
        QDir(program).removeRecursively();
        shell.Decompress(archive);
        QVERIFY(unpacked.wait(10000));
        // The spy keeps the earlier emission, so the newest one is at last(); its destination is
        // the archive's own folder.
        QCOMPARE(unpacked.last().at(1).toString(), root.path());
        QCOMPARE(ReadFile(program + QStringLiteral("/bin/plenmoor")), QByteArray("program"));
    }

    void compressDestinations() {
        QTemporaryDir root;
        const QString program = MakeProgram(root, QStringLiteral("Plenmoor"));
        QDir().mkpath(root.filePath(QStringLiteral("archives")));
        ZipShell shell;
        // An empty destination packs beside the folder, an existing folder receives "<name>.zip",
        // and a path ending in ".zip" is used as given.
        const struct {
            QString destination;
            QString archive;
        } cases[] = {
            {QString(), root.filePath(QStringLiteral("Plenmoor.zip"))},
            {root.filePath(QStringLiteral("archives")),
             root.filePath(QStringLiteral("archives/Plenmoor.zip"))},
            {root.filePath(QStringLiteral("given.zip")), root.filePath(QStringLiteral("given.zip"))},
        };
        // An archive already there is replaced, not added to.
        WriteFile(root.filePath(QStringLiteral("given.zip")), "not an archive");
        for (const auto& entry : cases) {
            shell.Compress(program, entry.destination);
            // The exit code is read as soon as Compress returns, so with the shell's default mode
            // the call returns only after the tool has finished.
            QCOMPARE(shell.ExitCode(), 0);
            QCOMPARE(ZipShell::ContentsOf(entry.archive), QStringLiteral("Plenmoor"));
        }
    }

    void failingToolRaisesErrorOnly() {
        QTemporaryDir root;
        WriteFile(root.filePath(QStringLiteral("broken.zip")), "this is no zip archive");
        ZipShell shell;
        shell.ExecuteMode = 1;
        QSignalSpy unpacked(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(root.filePath(QStringLiteral("broken.zip")), root.filePath(QStringLiteral("out")));
        // The contents are not a zip archive, so the tool fails and only Error is expected.
        QVERIFY(failed.wait(10000));
        // The short wait gives a late DecompressCompleted time to arrive, so the zero count below
        // means none was sent.
        QTest::qWait(50);
        QCOMPARE(unpacked.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Idle);

        // Waiting for the tool, the operation never leaves Idle and the outcome is in the exit code.
        shell.ExecuteMode = 0;
        shell.Decompress(root.filePath(QStringLiteral("broken.zip")), root.filePath(QStringLiteral("out")));
        // The count is already two when Decompress returns, so in this mode Error is emitted
        // before the call returns.
        QCOMPARE(failed.count(), 2);
        QVERIFY(shell.ExitCode() != 0);
        QCOMPARE(unpacked.count(), 0);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Idle);
        // An archive the tool cannot read yields an empty name, not an error.
        QCOMPARE(ZipShell::ContentsOf(root.filePath(QStringLiteral("broken.zip"))), QString());
        // An empty archive path throws at once instead of starting the tool.
        QVERIFY_THROWS_EXCEPTION(std::exception, shell.Decompress(QString()));
    }
};

PLENMOOR_TEST(TestZipShell)
#include "TestZipShell.moc"
