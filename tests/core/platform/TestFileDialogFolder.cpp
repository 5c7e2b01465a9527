// Where file dialogs start: the open document's folder, the last document's of this run, the documents
// folder, home; a folder that has gone is passed over.
#include "Fixtures.h"
#include "TestRegistry.h"

#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/platform/FileDialogFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestFileDialogFolder : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Module_Database::ResetForTesting(); }

    void startFolder_data() {
        QTest::addColumn<bool>("hasFile");      // the open document has a file in "own"
        QTest::addColumn<bool>("ownGone");      // ... and that folder has been removed
        QTest::addColumn<bool>("earlierSave");  // a document was written into "earlier" in this run
        QTest::addColumn<bool>("documentsDir"); // the user's documents folder exists
        QTest::addColumn<QString>("expected");  // "own", "earlier", "documents" or "home"
        QTest::newRow("document's folder") << true << false << true << true << "own";
        QTest::newRow("never saved: last document's folder") << false << false << true << true << "earlier";
        QTest::newRow("never saved, nothing written: documents")
            << false << false << false << true << "documents";
        QTest::newRow("no documents folder: home") << false << false << false << false << "home";
        QTest::newRow("document's folder gone") << true << true << true << true << "earlier";
        QTest::newRow("document's folder gone, nothing else") << true << true << false << false << "home";
    }
    void startFolder() {
        QFETCH(bool, hasFile);
        QFETCH(bool, ownGone);
        QFETCH(bool, earlierSave);
        QFETCH(bool, documentsDir);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString own = root.filePath("own");
        const QString earlier = root.filePath("earlier");
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(own) && QDir().mkpath(earlier));
        QVERIFY(documentsDir ? QDir().mkpath(documents) : QDir(documents).removeRecursively());

        Fixtures::NewDocument();
        if (earlierSave)
            QVERIFY(Module_Database::ExportDatabase(earlier + "/Copy.qvdblite"));
        if (hasFile)
            Module_Database::SetMainDatabaseFile(own + "/Roster.qvdblite");
        if (ownGone)
            QVERIFY(QDir(own).removeRecursively());

        const QString folders[] = {own, earlier, documents, QDir::homePath()};
        const QStringList names = {"own", "earlier", "documents", "home"};
        QCOMPARE(FileDialogFolder::StartFolder(), folders[names.indexOf(expected)]);
    }
};

PLENMOOR_TEST(TestFileDialogFolder)
#include "TestFileDialogFolder.moc"
