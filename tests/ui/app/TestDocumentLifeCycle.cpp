// The document's life cycle through the real main window: save, save as, reopen, the prompts before the
// document goes, and opening over unsaved changes.
#include "HookGuard.h"
#include "PreloadedFaults.h"
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "ui/app/OpenRecentMenuItem.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace ShellTest;

namespace {

// Inserts one registrar row, with fixed last and first names and the given short name bound as a
// parameter, into the open document's database. The tests below read the short names back with
// RegistrarsInFile and OpenRegistrars to tell which edits reached which file.
void AddRegistrar(const QString& shortName) {
    Module_Database::DB().ExecuteSQL(
        QStringLiteral("INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('X', 'Y', ?)"),
        {shortName});
    // The changed flag is set by hand after the insert; the window's modified mark, the questions
    // before the document goes and the saves below all go by this flag.
    Module_Database::SetChanged(true);
}

// What a save into a folder that went (a USB stick pulled out, a share unmounted) says.
QString FolderGoneText(const QString& folder) {
    // The folder is put into the text exactly as passed. The tests pass the removed
    // QTemporaryDir's path(), so "/tmp/abc" gives "The folder \"/tmp/abc\" is not there any more,
    // ...".
    return QStringLiteral("The folder \"") + folder +
           QStringLiteral(
               "\" is not there any more, so \"Roster.qvdblite\" cannot be saved in it. If it is on "
               "a disk or a network share that was removed, connect it again and save again, or "
               "choose another folder with File > Save As... to save a copy of the document.");
}

// The close and quit question for a document with no file. Opening over such a document asks "...
// Save before opening <name>?" instead.
const QString kNotSaved = QStringLiteral("This document has not been saved. Save before closing?");

// The close and quit question for a document with a file. The name keeps its extension, though the
// title does not: "Week 3.qvdblite" gives "Do you want to save changes to Week 3.qvdblite before
// quitting?".
QString SaveChangesText(const QString& name) {
    return QStringLiteral("Do you want to save changes to ") + name + QStringLiteral(" before quitting?");
}

} // namespace

// Each slot builds its own Fixture, queues the answers to the dialogs it expects with NextFile and
// NextAlert before acting, and then checks the recorded dialogs (shown(), Texts()) together with
// the database module's file, changed flag and rows.
class TestDocumentLifeCycle : public QObject {
    Q_OBJECT
private slots:
    // A new document's first save goes through the save dialog. The answer "Week 3" has no
    // extension, so the file written is "Week 3.qvdblite", and the title drops the extension
    // again.
    void newDocumentSavedThenReopened() {
        Fixture f;
        f.Start();
        AddRegistrar(QStringLiteral("NEW"));
        const QString file = f.path(QStringLiteral("Week 3.qvdblite"));

        // The answer is queued before DoSave because the dialog takes it as soon as it is shown.
        f.dialogs->NextFile(f.path(QStringLiteral("Week 3")));
        QVERIFY(f.window()->DoSave());
        // shown() keeps the dialogs in the order they appeared, so front() is the save dialog.
        const auto& save = f.dialogs->shown().front();
        QCOMPARE(save.kind, QStringLiteral("save"));
        QCOMPARE(save.message, QStringLiteral("Save the Plenmoor document as:"));
        QCOMPARE(save.file.suggestedName, QStringLiteral("New Roster.qvdblite"));
        QCOMPARE(save.file.filters, QStringList{QStringLiteral("Plenmoor roster (*.qvdblite)")});
        QCOMPARE(Module_Database::MainDatabaseFile(), file);
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Week 3"));
        QVERIFY(!Module_Database::Changed());
        QVERIFY(!f.window()->isWindowModified());
        QCOMPARE(RegistrarsInFile(file), QStringList{QStringLiteral("NEW")});
        // false means the close goes ahead: the save just cleared the changed flag, so no question
        // is shown.
        QCOMPARE(f.window()->Event_CancelClose(false), false); // nothing to ask

        // A later save writes the same file without a dialog.
        f.dialogs->Clear();
        // Clear() empties the record, so the empty check after the second save covers only that
        // save.
        AddRegistrar(QStringLiteral("TWO"));
        QVERIFY(f.window()->isWindowModified());
        QVERIFY(f.window()->DoSave());
        QVERIFY(f.dialogs->shown().empty());
        QCOMPARE(RegistrarsInFile(file), QStringList({QStringLiteral("NEW"), QStringLiteral("TWO")}));

        // Reopening: same title, counted as changed, asks before it goes.
        QVERIFY(f.app->Event_OpenDocument(file));
        // Nothing is asked when the same file is reopened, because it was saved just before and
        // holds no unsaved changes.
        QVERIFY(f.dialogs->shown().empty());
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Week 3"));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(OpenRegistrars(), QStringList({QStringLiteral("NEW"), QStringLiteral("TWO")}));
        // With Cancel answered, Event_CancelClose returns true, so the close is cancelled.
        f.dialogs->NextAlert(Dialogs::Cancel);
        QVERIFY(f.window()->Event_CancelClose(false));
        QCOMPARE(f.dialogs->Texts(), QStringList{SaveChangesText(QStringLiteral("Week 3.qvdblite"))});
        QCOMPARE(
            f.dialogs->shown().back().buttons,
            QStringList({QStringLiteral("&Save"), QStringLiteral("Cancel"), QStringLiteral("&Don't Save")}));
    }

    // The replace question comes only when the final name exists. "Roster" is used as it is when a
    // file "Roster" exists. When only "Roster.qvdblite" exists, the extension is appended first,
    // and the question then asks about that name. An extension in capitals counts as the document
    // extension, so nothing is appended to it.
    void saveDialogNames_data() {
        QTest::addColumn<QString>("existing");  // a file that exists before the save
        QTest::addColumn<QString>("answer");    // the name chosen in the dialog
        QTest::addColumn<int>("replaceAnswer"); // -1: no replace question expected
        QTest::addColumn<QString>("written");   // the file holding the document afterwards, or ""
        QTest::newRow("extension appended")
            << QString() << QStringLiteral("Roster") << -1 << QStringLiteral("Roster.qvdblite");
        QTest::newRow("extension in capitals kept")
            << QString() << QStringLiteral("Roster.QVDBLITE") << -1 << QStringLiteral("Roster.QVDBLITE");
        // Action answers the replace question with yes, so the extensionless file "Roster" is
        // overwritten with the document.
        QTest::newRow("existing name used as it is") << QStringLiteral("Roster") << QStringLiteral("Roster")
                                                     << int(Dialogs::Action) << QStringLiteral("Roster");
        // Cancel leaves the old file and the unsaved document as they were, and the empty written
        // column means DoSave returns false.
        QTest::newRow("existing name, replacing cancelled")
            << QStringLiteral("Roster") << QStringLiteral("Roster") << int(Dialogs::Cancel) << QString();
        QTest::newRow("appended name exists, replaced")
            << QStringLiteral("Roster.qvdblite") << QStringLiteral("Roster") << int(Dialogs::Action)
            << QStringLiteral("Roster.qvdblite");
        QTest::newRow("appended name exists, kept")
            << QStringLiteral("Roster.qvdblite") << QStringLiteral("Roster") << int(Dialogs::Cancel)
            << QString();
    }

    // The old file gets known bytes, so a refused replace can be checked by reading the same bytes
    // back.
    void saveDialogNames() {
        QFETCH(QString, existing);
        QFETCH(QString, answer);
        QFETCH(int, replaceAnswer);
        QFETCH(QString, written);
        Fixture f;
        f.Start();
        AddRegistrar(QStringLiteral("NEW"));
        if (!existing.isEmpty()) {
            QFile old(f.path(existing));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        f.dialogs->NextFile(f.path(answer));
        // The alert answer is queued only for rows that expect the question; unanswered() then
        // shows whether the queued answers were all used.
        if (replaceAnswer >= 0)
            f.dialogs->NextAlert(replaceAnswer);

        const bool saved = f.window()->DoSave();

        // The save succeeds exactly when some file holds the document afterwards.
        QCOMPARE(saved, !written.isEmpty());
        QVERIFY(!f.dialogs->unanswered());
        if (replaceAnswer >= 0) {
            // Two records: the save dialog, then the replace question, which quotes the bare file
            // name, e.g. "\"Roster.qvdblite\" already exists. Do you want to replace it?".
            QCOMPARE(f.dialogs->shown().size(), std::size_t(2));
            QCOMPARE(f.dialogs->shown().back().message,
                     QLatin1Char('"') + existing +
                         QStringLiteral("\" already exists. Do you want to replace it?"));
        } else {
            QCOMPARE(f.dialogs->shown().size(), std::size_t(1));
        }
        // A refused replace keeps the document without a file and still changed, and leaves the
        // old file's content unchanged.
        if (written.isEmpty()) {
            QCOMPARE(Module_Database::MainDatabaseFile(), QString());
            QVERIFY(Module_Database::Changed());
            QFile old(f.path(existing));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old content"));
        } else {
            QCOMPARE(Module_Database::MainDatabaseFile(), f.path(written));
            QCOMPARE(RegistrarsInFile(f.path(written)), QStringList{QStringLiteral("NEW")});
            QVERIFY(!Module_Database::Changed());
        }
    }

    // An empty answer stands for a cancelled dialog: DoSave returns false and shows no alert. A
    // folder as the answer gives the alert "You chose a folder." and saves nothing. Either way the
    // document stays new and changed.
    void saveDialogCancelledOrFolderChosen() {
        Fixture f;
        f.Start();
        f.dialogs->NextFile(QString());
        QVERIFY(!f.window()->DoSave());
        QCOMPARE(f.dialogs->Texts(), QStringList());
        // f.dir.path() is the test's own folder, which exists, so the answer names a directory and
        // not a file.
        f.dialogs->NextFile(f.dir.path());
        QVERIFY(!f.window()->DoSave());
        QCOMPARE(f.dialogs->Texts(), QStringList{QStringLiteral("You chose a folder.")});
        QCOMPARE(Module_Database::MainDatabaseFile(), QString());
        QVERIFY(Module_Database::Changed());
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("New Roster"));
    }

    // Save As writes a copy that holds the unsaved edits, here "Copy" becoming "Copy.qvdblite".
    // The document keeps its own file, title and changed flag, and its own file keeps only OWN
    // until the next plain save.
    void saveAsLeavesTheDocumentAlone() {
        Fixture f;
        const QString own = f.path(QStringLiteral("Own.qvdblite"));
        MakeDocumentFile(own, QStringLiteral("OWN"));
        f.Start({own});
        AddRegistrar(QStringLiteral("ADDED"));

        f.dialogs->NextFile(f.path(QStringLiteral("Copy")));
        QVERIFY(f.window()->DoSaveAs(false));
        QCOMPARE(RegistrarsInFile(f.path(QStringLiteral("Copy.qvdblite"))),
                 QStringList({QStringLiteral("OWN"), QStringLiteral("ADDED")}));
        // The document's file is still the one it was opened from, not the copy.
        QCOMPARE(Module_Database::MainDatabaseFile(), own);
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Own"));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(RegistrarsInFile(own), QStringList{QStringLiteral("OWN")});
        // Saving as does not add the copy to the recent documents.
        QCOMPARE(f.app->RecentFiles, QStringList{own});

        // The next save writes the document's own file.
        QVERIFY(f.window()->DoSave());
        QCOMPARE(RegistrarsInFile(own), QStringList({QStringLiteral("OWN"), QStringLiteral("ADDED")}));
    }

    // Save As of a new document writes the copy but does not give the document a file, so the next
    // File > Save opens the save dialog again.
    void saveAsOfANewDocumentKeepsItWithoutAFile() {
        Fixture f;
        f.Start();
        f.dialogs->NextFile(f.path(QStringLiteral("Copy")));
        QVERIFY(f.window()->FileSaveAs_Action());
        QVERIFY(QFile::exists(f.path(QStringLiteral("Copy.qvdblite"))));
        QCOMPARE(Module_Database::MainDatabaseFile(), QString());
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("New Roster"));
        f.dialogs->Clear();
        f.dialogs->NextFile(QString());
        QVERIFY(f.window()->FileSave_Action()); // handled even when cancelled
        // The first record being a save dialog shows that the document still had no file to write
        // to.
        QCOMPARE(f.dialogs->shown().front().kind, QStringLiteral("save"));
    }

    // The button answers kNotSaved. saveAnswer is read only after "&Save", and an empty one
    // cancels the save dialog, which keeps the program running.
    void closingANewDocument_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("saveAnswer"); // the save dialog's answer after "&Save"
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << int(Dialogs::Cancel) << QString() << false;
        QTest::newRow("don't save") << int(Dialogs::Alternate) << QString() << true;
        QTest::newRow("save") << int(Dialogs::Action) << QStringLiteral("Saved") << true;
        QTest::newRow("save, dialog cancelled") << int(Dialogs::Action) << QString() << false;
    }

    // Quitting with a never-saved document always asks kNotSaved first. When the program closes,
    // it records exactly one exit code and the window is gone.
    void closingANewDocument() {
        QFETCH(int, button);
        QFETCH(QString, saveAnswer);
        QFETCH(bool, closes);
        Fixture f;
        f.Start();
        f.dialogs->NextAlert(button);
        // The file answer is queued only for "&Save", since no save dialog comes after the other
        // buttons.
        if (button == Dialogs::Action)
            f.dialogs->NextFile(saveAnswer.isEmpty() ? QString() : f.path(saveAnswer));

        f.app->Quit();

        QCOMPARE(f.dialogs->Texts().value(0), kNotSaved);
        QCOMPARE(f.app->HasEnded(), closes);
        QCOMPARE(f.exitCodes.size(), std::size_t(closes ? 1 : 0));
        QCOMPARE(f.window() != nullptr, !closes);
        // The "save" row answers "Saved", and the extension is appended, giving "Saved.qvdblite".
        if (!saveAnswer.isEmpty())
            QVERIFY(QFile::exists(f.path(saveAnswer + QStringLiteral(".qvdblite"))));
    }

    // Without an edit, nothing is asked and the window closes. written means that NEW reached the
    // file.
    void closingADocumentWithAFile_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("button"); // -1: no question expected
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("saved, no edit") << false << -1 << true << false;
        QTest::newRow("cancel") << true << int(Dialogs::Cancel) << false << false;
        QTest::newRow("don't save") << true << int(Dialogs::Alternate) << true << false;
        QTest::newRow("save") << true << int(Dialogs::Action) << true << true;
    }

    // The document is saved right after opening because an opened document counts as changed.
    // Without this save, the "saved, no edit" row would get a question.
    void closingADocumentWithAFile() {
        QFETCH(bool, edited);
        QFETCH(int, button);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("OLD"));
        f.Start({file});
        QVERIFY(f.window()->DoSave());
        if (edited)
            AddRegistrar(QStringLiteral("NEW"));
        if (button >= 0)
            f.dialogs->NextAlert(button);

        // close() returns false when the question is cancelled, and then the program keeps
        // running.
        QCOMPARE(f.window()->close(), closes);

        QCOMPARE(f.dialogs->Texts(), button >= 0
                                         ? QStringList{SaveChangesText(QStringLiteral("Roster.qvdblite"))}
                                         : QStringList());
        QCOMPARE(f.app->HasEnded(), closes);
        // NEW is in the file only when "&Save" was chosen.
        QCOMPARE(RegistrarsInFile(file).contains(QStringLiteral("NEW")), written);
        if (written)
            QVERIFY(!Module_Database::Changed());
    }

    // The document's folder is removed after it was opened. Answering "&Save" at the quit prompt
    // then fails with the folder-gone message as the second alert. The program does not end, the
    // window stays, and the document is still changed.
    void failedWriteAtTheQuitPromptKeepsTheWindowOpen() {
        Fixture f;
        QTemporaryDir gone;
        const QString file = gone.filePath(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file);
        f.Start({file});
        // QTemporaryDir::remove() deletes the folder together with its contents, so the save has
        // no folder to write into.
        QVERIFY(gone.remove());
        f.dialogs->NextAlert(Dialogs::Action);

        f.app->Quit();

        // Two texts: the quit question, then the failure.
        QCOMPARE(f.dialogs->Texts().size(), 2);
        QCOMPARE(f.dialogs->Texts().at(1), FolderGoneText(gone.path()));
        QVERIFY(!f.app->HasEnded());
        QVERIFY(f.window());
        QVERIFY(Module_Database::Changed());
    }

    // The first save succeeds while the folder exists. After an edit and the folder's removal, the
    // save fails without any dialog and shows only the folder-gone alert. The changed flag and the
    // title stay as they were.
    void failedSaveKeepsTheChangedFlag() {
        Fixture f;
        QTemporaryDir gone;
        const QString file = gone.filePath(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file);
        f.Start({file});
        QVERIFY(f.window()->DoSave());
        AddRegistrar(QStringLiteral("NEW"));
        QVERIFY(gone.remove());
        QVERIFY(!f.window()->DoSave());
        QCOMPARE(f.dialogs->Texts(), QStringList{FolderGoneText(gone.path())});
        QVERIFY(Module_Database::Changed());
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Roster"));
    }

    // The disk reported an error while the folder was synced, after the file had been put in place: the
    // file holds the document, so the window takes it as saved, a new document takes the file it was saved
    // into, and the message says what the disk reported. Runs with the system-call faults preloaded (ctest
    // ui_app_system_faults).
    void aSaveTheDiskCouldNotMakeSureOfIsStillASave_data() {
        QTest::addColumn<bool>("ownFile"); // else a new document, saved through the save dialog
        QTest::addColumn<bool>("atQuit");  // saved at the quit prompt, else with File > Save
        QTest::newRow("File > Save of a new document") << false << false;
        QTest::newRow("File > Save into its own file") << true << false;
        QTest::newRow("saved at the quit prompt, a new document") << false << true;
        QTest::newRow("saved at the quit prompt, its own file") << true << true;
    }
    // Skipped unless the system-call faults are preloaded. The fault is asked for through the
    // environment only after the document is opened and edited, so only the save below meets it.
    void aSaveTheDiskCouldNotMakeSureOfIsStillASave() {
        QFETCH(bool, ownFile);
        QFETCH(bool, atQuit);
        if (!PreloadedFaults::Preloaded())
            QSKIP("runs with the system-call faults preloaded (ctest ui_app_system_faults)");
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        if (ownFile) {
            MakeDocumentFile(file, QStringLiteral("OLD"));
            f.Start({file});
        } else {
            f.Start();
            // For a new document, the file answer serves the save dialog, which comes either from
            // DoSave or after "&Save" at the quit prompt.
            f.dialogs->NextFile(f.path(QStringLiteral("Roster")));
        }
        AddRegistrar(QStringLiteral("NEW"));
        QVERIFY(f.window()->isWindowModified());
        const HookGuard unfault([] { qunsetenv("PLENMOOR_FAULT_FOLDER_SYNC"); });
        qputenv("PLENMOOR_FAULT_FOLDER_SYNC", "EIO");

        // Even with the sync error the program ends after "&Save", because the file holds the
        // document.
        if (atQuit) {
            f.dialogs->NextAlert(Dialogs::Action);
            f.app->Quit();
            QVERIFY(f.app->HasEnded());
        } else {
            QVERIFY(f.window()->DoSave());
            QVERIFY(!f.window()->isWindowModified());
            QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Roster"));
        }

        // Expected: at quit, the question first (SaveChangesText for a document with its own file,
        // kNotSaved for a new one), then the disk warning that names the test folder.
        QStringList shown;
        if (atQuit)
            shown << (ownFile ? SaveChangesText(QStringLiteral("Roster.qvdblite")) : kNotSaved);
        shown << QStringLiteral("\"Roster.qvdblite\" was saved, but the disk that holds the folder \"") +
                     f.dir.path() +
                     QStringLiteral(
                         "\" reported an error while making sure that it is kept, so it may be lost "
                         "if the computer stops now. Save again, or choose another folder with File "
                         "> Save As... to save a copy of the document.");
        QCOMPARE(f.dialogs->Texts(), shown);
        // A new document now has the file it was saved into, the changed flag is cleared, and the
        // file is not reported as changed on disk.
        QCOMPARE(Module_Database::MainDatabaseFile(), file);
        QVERIFY(!Module_Database::Changed());
        QVERIFY(!Module_Database::MainDatabaseFileChangedOnDisk());
        // Its own file keeps OLD and gets NEW; a new document's file holds only NEW.
        const QStringList registrars = ownFile ? QStringList({QStringLiteral("OLD"), QStringLiteral("NEW")})
                                               : QStringList{QStringLiteral("NEW")};
        QCOMPARE(RegistrarsInFile(file), registrars);
    }

    // openAfter is the title, and the first registrar, of the document open afterwards.
    void openingOverUnsavedChangesAsksFirst_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("openAfter");
        QTest::newRow("cancel keeps the open document") << int(Dialogs::Cancel) << QStringLiteral("A");
        QTest::newRow("don't save opens the other") << int(Dialogs::Alternate) << QStringLiteral("B");
        QTest::newRow("save writes, then opens") << int(Dialogs::Action) << QStringLiteral("B");
    }

    // A.qvdblite is opened and edited, and File > Open then picks B.qvdblite. The open dialog
    // comes first, so the question can name B. Cancel keeps A, "&Don't Save" opens B without
    // writing, and "&Save" writes EDIT into A before opening B.
    void openingOverUnsavedChangesAsksFirst() {
        QFETCH(int, button);
        QFETCH(QString, openAfter);
        Fixture f;
        const QString a = f.path(QStringLiteral("A.qvdblite"));
        const QString b = f.path(QStringLiteral("B.qvdblite"));
        MakeDocumentFile(a, QStringLiteral("A"));
        MakeDocumentFile(b, QStringLiteral("B"));
        f.Start({a});
        AddRegistrar(QStringLiteral("EDIT"));
        // Both answers are queued before the action; the record then shows the open dialog first
        // and the question after it.
        f.dialogs->NextAlert(button);
        f.dialogs->NextFile(b);

        QVERIFY(f.app->FileOpen_Action());

        QCOMPARE(f.dialogs->shown().front().kind, QStringLiteral("open"));
        QCOMPARE(f.dialogs->shown().front().message, QStringLiteral("Select a Plenmoor file"));
        QCOMPARE(f.dialogs->Texts(),
                 QStringList{
                     QStringLiteral("Do you want to save changes to A.qvdblite before opening B.qvdblite?")});
        QCOMPARE(f.window()->DocumentTitle(), openAfter);
        QCOMPARE(OpenRegistrars().value(0), openAfter);
        // EDIT reaches A's file only with "&Save".
        QCOMPARE(RegistrarsInFile(a).contains(QStringLiteral("EDIT")), button == Dialogs::Action);
    }

    // The question says what is about to happen; closing the window and quitting keep their wording.
    void theQuestionNamesWhatComesNext_data() {
        // "open" (File > Open), "recent" (Open Recent), "arguments" (the desktop hands the program its file
        // and then the next file), "close", "quit"
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("own");  // the document's file A, or "" when it was never saved
        QTest::addColumn<QString>("next"); // the file opened next
        // "{dir}" stands for the test's folder, "{top}" for the first folder of its path
        QTest::addColumn<QString>("question");
        // Document names are relative to the test folder and are made absolute with f.path() in
        // the test.
        const QString a = QStringLiteral("A.qvdblite");
        // The two common openings of the expected questions, one for a document with a file and
        // one for a never-saved document.
        const QString changesToA = QStringLiteral("Do you want to save changes to A.qvdblite ");
        const QString notSaved = QStringLiteral("This document has not been saved. ");
        // Folders past what a question names whole; they differ only in their last folder.
        const QString hospital =
            QStringLiteral("Registrar rosters of the General Hospital, Department of Medicine/Rosters/2024/");
        // A shortened folder keeps the path's first folder, an ellipsis and the last folders, e.g.
        // "{top}/…/Rosters/2024/Term 1".
        const QString elided = QStringLiteral("{top}/\u2026/Rosters/2024/");
        // File > Open and Open Recent ask the same questions, so each row is added once for each
        // route.
        for (const QString& route : {QStringLiteral("open"), QStringLiteral("recent")}) {
            QTest::addRow("%s: changed file", qPrintable(route))
                << route << a << QStringLiteral("B.qvdblite")
                << changesToA + QStringLiteral("before opening B.qvdblite?");
            QTest::addRow("%s: never saved", qPrintable(route))
                << route << QString() << QStringLiteral("B.qvdblite")
                << notSaved + QStringLiteral("Save before opening B.qvdblite?");
            // Reopening its own file names no second file: "before opening it again?".
            QTest::addRow("%s: its own file again", qPrintable(route))
                << route << a << a << changesToA + QStringLiteral("before opening it again?");
            // When the names are equal but the folders differ, each name is followed by its
            // folder, so the two files can be told apart.
            QTest::addRow("%s: another folder's file of the same name", qPrintable(route))
                << route << a << QStringLiteral("other/A.qvdblite")
                << changesToA + QStringLiteral("in \"{dir}\" before opening A.qvdblite in \"{dir}/other\"?");
            // A never-saved document has no folder to name, so only the next file's name is given.
            QTest::addRow("%s: never saved, then a file in another folder", qPrintable(route))
                << route << QString() << QStringLiteral("other/A.qvdblite")
                << notSaved + QStringLiteral("Save before opening A.qvdblite?");
            // Names that differ only in case count as different names, so no folders are added.
            QTest::addRow("%s: names that differ in case only", qPrintable(route))
                << route << a << QStringLiteral("other/a.qvdblite")
                << changesToA + QStringLiteral("before opening a.qvdblite?");
        }
        // Both folders are long and differ only in the last folder, so both are shortened to
        // "{top}/…/Rosters/2024/Term N".
        QTest::newRow("open: long folders, shortened")
            << QStringLiteral("open") << hospital + QStringLiteral("Term 1/A.qvdblite")
            << hospital + QStringLiteral("Term 2/A.qvdblite")
            << changesToA + QStringLiteral("in \"") + elided +
                   QStringLiteral("Term 1\" before opening A.qvdblite in \"") + elided +
                   QStringLiteral("Term 2\"?");
        // Shortened, the two would read the same.
        QTest::newRow("open: long folders that differ in their middle, whole")
            << QStringLiteral("open") << hospital + QStringLiteral("Term 1/A.qvdblite")
            << QStringLiteral("Registrar rosters of the General Hospital, Department of Surgery/Rosters/2024/"
                              "Term 1/A.qvdblite")
            << changesToA + QStringLiteral("in \"{dir}/") + hospital +
                   QStringLiteral("Term 1\" before opening A.qvdblite in \"{dir}/Registrar rosters of the "
                                  "General Hospital, Department of Surgery/Rosters/2024/Term 1\"?");
        // An opened document counts as changed until it is saved.
        QTest::newRow("arguments: opened file")
            << QStringLiteral("arguments") << a << QStringLiteral("B.qvdblite")
            << changesToA + QStringLiteral("before opening B.qvdblite?");
        // At startup the second file opens over the first, which counts as changed, so the same
        // folder rule applies.
        QTest::newRow("arguments: another folder's file of the same name")
            << QStringLiteral("arguments") << a << QStringLiteral("other/A.qvdblite")
            << changesToA + QStringLiteral("in \"{dir}\" before opening A.qvdblite in \"{dir}/other\"?");
        // Close and quit keep the fixed wording, whatever the folders.
        for (const QString& route : {QStringLiteral("close"), QStringLiteral("quit")}) {
            QTest::addRow("%s: changed file", qPrintable(route))
                << route << a << QString() << SaveChangesText(QStringLiteral("A.qvdblite"));
            QTest::addRow("%s: never saved", qPrintable(route))
                << route << QString() << QString() << kNotSaved;
        }
    }

    // The placeholders become the native test folder. {top} is its first two sections, e.g.
    // "/tmp/abc" splits into "", "tmp", "abc" and gives "/tmp", and "C:\Users\x" gives "C:\Users".
    void theQuestionNamesWhatComesNext() {
        QFETCH(QString, route);
        QFETCH(QString, own);
        QFETCH(QString, next);
        QFETCH(QString, question);
        Fixture f;
        const QString folder = QDir::toNativeSeparators(f.dir.path());
        question.replace(QStringLiteral("{dir}"), folder)
            .replace(QStringLiteral("{top}"), folder.section(QDir::separator(), 0, 1));
        // Even for a never-saved row, A.qvdblite is made, though it is not opened; next may also
        // be this same file.
        const QString a = own.isEmpty() ? f.path(QStringLiteral("A.qvdblite")) : f.path(own);
        QVERIFY(QDir().mkpath(QFileInfo(a).absolutePath()));
        MakeDocumentFile(a, QStringLiteral("A"));
        const QString nextFile = next.isEmpty() ? QString() : f.path(next);
        // When next is the document's own file, the file is not made again, so it keeps its "A"
        // registrar.
        if (!nextFile.isEmpty() && nextFile != a) {
            QVERIFY(QDir().mkpath(QFileInfo(nextFile).absolutePath()));
            MakeDocumentFile(nextFile, QStringLiteral("NEXT"));
        }
        // Every route expects exactly one question and cancels it.
        f.dialogs->NextAlert(Dialogs::Cancel);
        // Both files are handed over at startup. The second open asks because an opened document
        // counts as changed, so no edit is needed.
        if (route == "arguments") {
            f.Start({a, nextFile});
        } else {
            f.Start(own.isEmpty() ? QStringList() : QStringList{a});
            AddRegistrar(QStringLiteral("EDIT"));
        }

        if (route == "open") {
            f.dialogs->NextFile(nextFile);
            QVERIFY(f.app->FileOpen_Action());
        } else if (route == "recent") {
            // The file is added to the recent files first, then the first Open Recent item is
            // checked to hold that path before it is triggered.
            f.app->AddToRecentFiles(nextFile, true);
            auto* item = qobject_cast<OpenRecentMenuItem*>(MenuItems::FileOpenRecent()->actions().value(0));
            QVERIFY(item);
            QCOMPARE(item->Path(), nextFile);
            item->trigger();
        } else if (route == "close") {
            // The cancelled question makes close() return false.
            QVERIFY(!f.window()->close());
        } else if (route == "quit") {
            f.app->Quit();
        }

        QCOMPARE(f.dialogs->Texts(), QStringList{question});
        QCOMPARE(
            f.dialogs->shown().back().buttons,
            QStringList({QStringLiteral("&Save"), QStringLiteral("Cancel"), QStringLiteral("&Don't Save")}));
        // Cancelled: the document stays as it was.
        QVERIFY(!f.app->HasEnded());
        QCOMPARE(f.window()->DocumentTitle(),
                 own.isEmpty() ? QStringLiteral("New Roster") : QStringLiteral("A"));
        // A new document's only registrar is EDIT; an opened A's first registrar is A.
        QCOMPARE(OpenRegistrars().value(0), own.isEmpty() ? QStringLiteral("EDIT") : QStringLiteral("A"));
    }

    // A cancelled open dialog asks nothing and changes nothing. Opening a file that is not a
    // database then asks about the unsaved new document, and after "&Don't Save" it fails. The new
    // document stays, with KEEP, no file and its changed flag; the program keeps running, and
    // nothing is added to the recent files.
    void failedOpenKeepsTheDocument() {
        Fixture f;
        f.Start();
        AddRegistrar(QStringLiteral("KEEP"));
        f.dialogs->NextFile(QString()); // File > Open cancelled: handled, nothing asked, nothing changed
        QVERIFY(f.app->FileOpen_Action());
        QCOMPARE(f.dialogs->Texts(), QStringList());
        f.dialogs->Clear();
        const QString junk = f.path(QStringLiteral("junk.qvdblite"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are no database, so the open fails only after the question has been
        // answered.
        file.write(QByteArray(4096, 'x'));
        file.close();
        f.dialogs->NextAlert(Dialogs::Alternate); // don't save the new document

        QVERIFY(!f.app->Event_OpenDocument(junk));

        QCOMPARE(f.dialogs->Texts(),
                 QStringList({QStringLiteral("This document has not been saved. Save before opening "
                                             "junk.qvdblite?"),
                              QStringLiteral("Could not connect to MainDatabase")}));
        QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("KEEP")});
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("New Roster"));
        QCOMPARE(Module_Database::MainDatabaseFile(), QString());
        QVERIFY(Module_Database::Changed());
        QVERIFY(!f.app->HasEnded());
        QVERIFY(f.exitCodes.empty());
        QVERIFY(f.app->RecentFiles.isEmpty());
    }

    // A folder where SQLite keeps the document's journal: the open says so in its own words, once, instead
    // of the message for a file that is no document; the folder is left, and so is the open document.
    void anOpenRefusedForAFolderAtTheJournalSaysWhy_data() {
        // At startup there is no document to keep; over an open document, Kept.qvdblite must
        // survive.
        QTest::addColumn<bool>("atStartup");
        QTest::newRow("named on the command line") << true;
        QTest::newRow("opened over an open document") << false;
    }
    // The journal name is the file name with "-journal", and here it is made as a folder. At
    // startup, only the refusal is shown, the program ends with exit code 0 and no document is
    // left. Over an open document, the question comes first, then the refusal, and Kept stays open
    // with its file, title and recent entry.
    void anOpenRefusedForAFolderAtTheJournalSaysWhy() {
        QFETCH(bool, atStartup);
        Fixture f;
        const QString kept = f.path(QStringLiteral("Kept.qvdblite"));
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(kept, QStringLiteral("KEEP"));
        MakeDocumentFile(file, QStringLiteral("NEW"));
        QVERIFY(QDir().mkdir(file + QStringLiteral("-journal")));
        const QString refused =
            QStringLiteral("\"Roster.qvdblite\" cannot be opened: the folder \"") +
            QDir::toNativeSeparators(f.dir.path()) +
            QStringLiteral(
                "\" holds \"Roster.qvdblite-journal\", which is a folder and not a file. That name is "
                "kept for the document's journal, and nothing else may bear it. Remove "
                "\"Roster.qvdblite-journal\" and open the document again.");

        if (atStartup) {
            f.Start({file});
        } else {
            f.Start({kept});
            f.dialogs->NextAlert(Dialogs::Alternate); // don't save the open document
            QVERIFY(!f.app->Event_OpenDocument(file));
        }

        if (atStartup) {
            QCOMPARE(f.dialogs->Texts(), QStringList{refused});
            // Nothing to work on: the program ends, as after any open at startup that fails.
            QCOMPARE(f.exitCodes, std::vector<int>{0});
            QVERIFY(!Module_Database::HasDocument());
        } else {
            QCOMPARE(
                f.dialogs->Texts(),
                QStringList({QStringLiteral("Do you want to save changes to Kept.qvdblite before opening "
                                            "Roster.qvdblite?"),
                             refused}));
            QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("KEEP")});
            QCOMPARE(Module_Database::MainDatabaseFile(), kept);
            QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Kept"));
            QVERIFY(!f.app->HasEnded());
            QCOMPARE(f.app->RecentFiles, QStringList{kept});
        }
        // The refused open leaves the folder in its place.
        QVERIFY(QFileInfo(file + QStringLiteral("-journal")).isDir());
    }

    // The document extension is dropped whatever its case; any other extension stays in the title.
    void titleLeavesOutTheDocumentExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("extension") << QStringLiteral("Roster.qvdblite") << QStringLiteral("Roster");
        QTest::newRow("extension in capitals")
            << QStringLiteral("Roster.QVDBLITE") << QStringLiteral("Roster");
        QTest::newRow("other extension") << QStringLiteral("Roster.db") << QStringLiteral("Roster.db");
    }

    // Qt's window title keeps the "[*]" placeholder, where the modified mark appears when the
    // window is modified.
    void titleLeavesOutTheDocumentExtension() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        Fixture f;
        MakeDocumentFile(f.path(name));
        f.Start({f.path(name)});
        QCOMPARE(f.window()->DocumentTitle(), title);
        QCOMPARE(f.window()->windowTitle(), title + QStringLiteral("[*]"));
    }
};

PLENMOOR_TEST(TestDocumentLifeCycle)
#include "TestDocumentLifeCycle.moc"
