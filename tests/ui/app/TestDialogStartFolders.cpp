// The folder each Open, Save and Save As dialog of the main window starts in, through a whole run: the
// documents folder at first, then where a copy was saved, then the opened document's folder. Each offers
// the roster document by the name a user reads.
#include "ShellTestSupport.h"
#include "TestRegistry.h"

#include <QStandardPaths>
#include <QTest>

using namespace ShellTest;

class TestDialogStartFolders : public QObject {
    Q_OBJECT
private slots:
    void dialogsStartWhereTheDocumentsAre() {
        Fixture f;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("copies"))));
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("team"))));
        const QString team = f.path(QStringLiteral("team/Roster.qvdblite"));
        MakeDocumentFile(team);
        f.Start(); // a new document

        // Nothing opened or saved yet.
        f.dialogs->NextFile(QString());
        f.app->FileOpen_Action();
        f.dialogs->NextFile(QString());
        f.window()->FileSave_Action();
        f.dialogs->NextFile(f.path(QStringLiteral("copies/Copy")));
        f.window()->FileSaveAs_Action();
        // Still without a file of its own: where the copy went.
        f.dialogs->NextFile(QString());
        f.window()->FileSave_Action();
        f.dialogs->NextFile(QString());
        f.app->FileOpen_Action();
        // An opened document: its own folder.
        f.dialogs->NextAlert(Dialogs::Alternate); // the new document is not kept
        QVERIFY(f.app->Event_OpenDocument(team));
        f.dialogs->NextFile(QString());
        f.window()->FileSaveAs_Action();
        f.dialogs->NextFile(QString());
        f.app->FileOpen_Action();

        QVERIFY(!f.dialogs->unanswered());
        QStringList starts;
        for (const auto& shown : f.dialogs->shown()) {
            if (shown.kind == QLatin1String("alert"))
                continue;
            starts << shown.kind + QLatin1Char(' ') + shown.file.initialFolder;
            QCOMPARE(shown.file.filters, QStringList{QStringLiteral("Plenmoor roster (*.qvdblite)")});
        }
        const QString copies = f.path(QStringLiteral("copies"));
        const QString teamFolder = f.path(QStringLiteral("team"));
        QCOMPARE(starts,
                 QStringList({"open " + documents, "save " + documents, "save " + documents, "save " + copies,
                              "open " + copies, "save " + teamFolder, "open " + teamFolder}));
    }
};

PLENMOOR_TEST(TestDialogStartFolders)
#include "TestDialogStartFolders.moc"
