// The Rosters page's export menu driven as a user drives it: the save dialog,
// the file written, the file handed to its default application, and what
// cancelling and failures leave behind.
#include "FileSizeLimit.h"
#include "HookGuard.h"
#include "ScriptedDialogs.h"
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/platform/DefaultApplication.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/win_TextArea.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace TermFixtures;

namespace {

// Reads the whole file, or returns an empty array if it cannot be opened, so a missing file and an
// empty file look the same to the checks.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file already at the path, as an earlier export or another program left it.
void PutOldFile(const QString& path, const QByteArray& bytes) {
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The file must be complete before the export runs, so a short write fails the test here
    // rather than weakening a later hash or content check.
    QCOMPARE(old.write(bytes), bytes.size());
}

// Runs a command-line tool, waits up to 20 seconds, and returns its standard output as UTF-8; if
// the tool is missing or times out, the output is empty and the callers' contains checks fail.
QString Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each test gets a freshly built small term document, its own temporary folder, and an opener hook
// that records the paths it is handed instead of launching anything.
class TestRostersExport : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> mWindow;
    // Owned here although parented to mWindow; cleanup resets it before the window, so the window
    // never deletes a child that unique_ptr still holds.
    std::unique_ptr<cc_Rosters> mPage;
    std::unique_ptr<QTemporaryDir> mFolder;
    // Holds the opener that was installed before init, and restores it when reset.
    std::unique_ptr<HookGuard> mOpenerGuard;
    // Paths given to the default-application opener, in call order.
    QStringList mOpened;
    // Value the recording opener returns; false makes the export see no application able to open
    // the file.
    bool mOpenSucceeds = true;

    // The rostered term is the first of two; the page opens on the second.
    cc_Rosters* PageOnRosteredTerm() {
        // The host window is sized and shown before the page is built, so the page lays out at a
        // full size, which the PDF test prints as it stands.
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(1400, 800);
        mWindow->show();
        mPage = std::make_unique<cc_Rosters>(mWindow.get());
        mPage->show();
        // Index 0 is the rostered term; without this switch the page shows the second term.
        mPage->pum_Term()->setCurrentIndex(0);
        return mPage.get();
    }

    // Triggers the menu action whose text matches exactly, as a click would, so the page's own
    // menu handler runs; an unknown text fails the test.
    void Choose(const QString& itemText) {
        QMenu* menu = mPage->btn_Action()->menu();
        QVERIFY(menu);
        for (QAction* item : menu->actions()) {
            if (item->text() == itemText) {
                item->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no menu item " + itemText));
    }

private slots:
    void init() {
        // The active-app record is set only when none exists, so repeated init calls within one
        // run keep the first one.
        if (!Module_Global::HasActiveApp())
            Module_Global::SetActiveApp({QString(), QString(), "Plenmoor", QString()});
        BuildSmallTermDocument();
        mFolder = std::make_unique<QTemporaryDir>();
        mOpened.clear();
        mOpenSucceeds = true;
        // SetOpener returns the previous hook, which the guard below reinstalls, so the recording
        // opener never outlives the test.
        auto previous = DefaultApplication::SetOpener([this](const QString& path) {
            mOpened << path;
            return mOpenSucceeds;
        });
        mOpenerGuard = std::make_unique<HookGuard>([previous] { DefaultApplication::SetOpener(previous); });
    }

    // Order matters: the page goes before its parent window, and the opener is restored and the
    // temporary folder removed only after nothing can still export into it.
    void cleanup() {
        mPage.reset();
        mWindow.reset();
        mOpenerGuard.reset();
        mFolder.reset();
    }

    void csvByRegistrarReplacesTheChosenFileAndOpensIt() {
        PageOnRosteredTerm();
        const QString path = mFolder->filePath("roster.csv");
        // The old file is 100000 bytes of 'x', so if the export overwrote it without truncating,
        // leftover bytes would add lines after the last date and break the line count.
        PutOldFile(path, QByteArray(100000, 'x'));
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(path);
        // Answers the replace question that an existing file triggers; that question is the second
        // of the two dialogs counted below.
        dialogs->NextAlert(Dialogs::Action);
        WriteCounter writes;
        Choose("By Registrar (csv)");

        QCOMPARE(dialogs->shown().size(), size_t(2));
        QCOMPARE(dialogs->shown()[0].kind, QString("save"));
        QCOMPARE(dialogs->shown()[0].file.suggestedName, QString("Roster 2024 Term 1 - by reg.csv"));
        QCOMPARE(dialogs->shown()[0].file.filters, QStringList{"CSV text (*.csv)"});
        const QStringList lines = QString::fromUtf8(Contents(path)).split("\r\n");
        // The header plus 14 days, 5/2/24 to 18/2/24; lines[3] is 7/2/24 and lines[14] is the last
        // day, and because nothing follows it, the file has no trailing CRLF.
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines[0], QString(R"("Date","Adams, Alice","Brown, Ben","Chen, Cara")"));
        QCOMPARE(lines[3], QString(R"("7/2/24","TH/EV","","")"));
        QCOMPARE(lines[6], QString(R"("10/2/24","OFF","","WE")"));
        QCOMPARE(lines[14], QString(R"("18/2/24","","","")"));
        QCOMPARE(mOpened, QStringList{path});
        QCOMPARE(writes.Total(), 0);
        // Exporting reads the roster only, so the document must not be marked as changed.
        QVERIFY(!Module_Database::Changed());
    }

    // No file exists at the path, so no replace question is asked and only a file answer is
    // queued.
    void csvByShiftWritesBareDates() {
        PageOnRosteredTerm();
        const QString path = mFolder->filePath("by shift.csv");
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(path);
        Choose("By Shift (csv)");
        QCOMPARE(dialogs->shown()[0].file.suggestedName, QString("Roster 2024 Term 1 - by shift.csv"));
        const QByteArray text = Contents(path);
        // In this layout the date column is written unquoted, while every holder cell is quoted,
        // including the empty ones.
        QVERIFY(text.startsWith("\"Date\",\"Day Ward\",\"Evening\",\"Weekend "
                                "Call\",\"Night Block\",\"Holiday "
                                "Cover\",\"Theatre\"\r\n5/2/24,\"Adams, "
                                "Alice\",\"\",\"\",\"\",\"\",\"Chen, Cara\"\r\n"));
        QVERIFY(text.endsWith("\r\n18/2/24,\"\",\"\",\"\",\"\",\"\",\"\""));
        QCOMPARE(mOpened, QStringList{path});
    }

    void pdfShowsThePageAsItStands() {
        PageOnRosteredTerm();
        const QString path = mFolder->filePath("roster.pdf");
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(path);
        Choose("By Registrar (pdf)");
        QCOMPARE(dialogs->shown().size(), size_t(1));
        // The PDF name carries no " - by reg" suffix, unlike the CSV by registrar.
        QCOMPARE(dialogs->shown()[0].file.suggestedName, QString("Roster 2024 Term 1.pdf"));
        QCOMPARE(dialogs->shown()[0].file.filters, QStringList{"PDF document (*.pdf)"});
        QCOMPARE(mOpened, QStringList{path});

        // pdfinfo and pdftotext inspect the written PDF from outside the program: it must be one
        // page, titled with the file name, and carry the term, a "Printed on" line, the Night
        // Block column and the medium date of day 12.
        const QString info = Tool("pdfinfo", {path});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\n")), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression("Title:\\s+Roster 2024 Term 1.pdf\n")));
        const QString text = Tool("pdftotext", {"-enc", "UTF-8", path, "-"});
        QVERIFY(text.contains("2024 Term 1"));
        QVERIFY(text.contains("Printed on "));
        // Brown has notes: the page marks the surname, the print does not.
        QVERIFY(text.contains("Brown"));
        // The page shows an asterisk beside a surname with notes; the printed copy must contain
        // none.
        QVERIFY(!text.contains("*"));
        QVERIFY(text.contains("Night Block"));
        QVERIFY(text.contains(Module_Global::MediumDate(Small::Day(12))));
        QVERIFY(!Module_Database::Changed());
    }

    void cancelAndFailures_data() {
        QTest::addColumn<QString>("item");
        // "missing folder" points the save into a subfolder that does not exist, and "open fails"
        // makes the recording opener return false.
        QTest::addColumn<QString>("answer"); // "cancel", "missing folder", or "open fails"
        QTest::addColumn<QString>("messageStart");
        // written says whether the file exists afterwards; only a failed open leaves a written
        // file, because the write itself succeeded.
        QTest::addColumn<bool>("written");
        QTest::newRow("csv cancelled") << "By Registrar (csv)"
                                       << "cancel" << QString() << false;
        QTest::newRow("pdf cancelled") << "By Registrar (pdf)"
                                       << "cancel" << QString() << false;
        QTest::newRow("csv into a missing folder") << "By Shift (csv)"
                                                   << "missing folder"
                                                   << "An error occurred. " << false;
        // PDF failures start with a different prefix than CSV failures, so each row gives its own.
        QTest::newRow("pdf into a missing folder") << "By Registrar (pdf)"
                                                   << "missing folder"
                                                   << "There was an error trying to save the file. " << false;
        QTest::newRow("csv nobody opens") << "By Registrar (csv)"
                                          << "open fails"
                                          << "An error occurred. No application could open " << true;
        QTest::newRow("pdf nobody opens")
            << "By Registrar (pdf)"
            << "open fails"
            << "There was an error trying to save the file. No application could "
               "open "
            << true;
    }
    void cancelAndFailures() {
        QFETCH(QString, item);
        QFETCH(QString, answer);
        QFETCH(QString, messageStart);
        QFETCH(bool, written);
        PageOnRosteredTerm();
        ScriptedDialogsGuard dialogs;
        const QString path =
            mFolder->filePath(answer == "missing folder" ? "missing/roster.out" : "roster.out");
        // An empty path answers the save dialog as Cancel.
        dialogs->NextFile(answer == "cancel" ? QString() : path);
        mOpenSucceeds = answer != "open fails";
        Choose(item);

        const QStringList messages = dialogs->Texts();
        if (messageStart.isEmpty()) {
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(messages.size(), 1);
            // The message must go beyond the prefix, so a reason always follows the fixed opening.
            QVERIFY2(messages[0].startsWith(messageStart) && messages[0].size() > messageStart.size(),
                     qPrintable(messages[0]));
        }
        QCOMPARE(QFile::exists(path), written);
        // The opener is called only after a successful write, so it sees exactly one call in the
        // "open fails" rows and none in the others.
        QCOMPARE(mOpened.size(), answer == "open fails" ? 1 : 0);
        // Hidden files are counted too, so a temporary file left behind by a failed or cancelled
        // export would fail the test.
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files | QDir::Hidden).size(), written ? 1 : 0);
    }

    // Slots that lost their holder or name somebody outside the term: the page validates and exports them
    // as nobody's, and the stored text stays as it was.
    void damagedSlotsValidateAndExport() {
        // Three stored slots are edited in place: slot 1 loses holder 12, slot 6 loses its null
        // holder, and slot 3's holder 30 becomes 999; each original fragment must be present, and
        // only its first occurrence is replaced.
        QString text = Small::DailyRosterText(Small::StoredHolders());
        for (const auto& [from, to] :
             {std::pair{"{\"Shift_ID\":1,\"AllocatedReg\":12}", "{\"Shift_ID\":1}"},
              std::pair{"{\"Shift_ID\":6,\"AllocatedReg\":null}", "{\"Shift_ID\":6}"},
              std::pair{"{\"Shift_ID\":3,\"AllocatedReg\":30}", "{\"Shift_ID\":3,\"AllocatedReg\":999}"}}) {
            QVERIFY(text.contains(QString::fromLatin1(from)));
            text.replace(text.indexOf(QString::fromLatin1(from)), int(qstrlen(from)),
                         QString::fromLatin1(to));
        }
        Module_Database::DB().ExecuteSQL("UPDATE Terms SET DailyRoster = ? WHERE Term_ID = 1", {text});
        // Clears the flag set by the direct update, so the final Changed check measures only what
        // validation and export do.
        Module_Database::SetChanged(false);
        cc_Rosters* page = PageOnRosteredTerm();
        // A stored roster makes the page open at its Export stage.
        QCOMPARE(page->CurrentStage(), cc_Rosters::Stages::Export);
        ScriptedDialogsGuard dialogs;

        page->btn_Validate()->click();
        QCOMPARE(page->CurrentStage(), cc_Rosters::Stages::Validation);
        const QString report = win_TextArea::Existing()->ta_Info()->toPlainText();
        // The damaged slots are reported as unallocated on 5/2/24 and 6/2/24 along with the others
        // on those days, and validation raises no dialog.
        QVERIFY2(
            report.contains("\n5/2/24 Day Ward shift unallocated\n5/2/24 Evening shift unallocated\n"
                            "5/2/24 Night Block shift unallocated\n6/2/24 Day Ward shift unallocated\n"
                            "6/2/24 Evening shift unallocated\n6/2/24 Theatre shift unallocated\n7/2/24"),
            qPrintable(report));

        const QString byShift = mFolder->filePath("by shift.csv");
        const QString byRegistrar = mFolder->filePath("by reg.csv");
        dialogs->NextFile(byShift);
        Choose("By Shift (csv)");
        dialogs->NextFile(byRegistrar);
        Choose("By Registrar (csv)");
        const QStringList shiftLines = QString::fromUtf8(Contents(byShift)).split("\r\n");
        // 5/2/24 Day Ward, held by Adams in the undamaged roster, now exports empty; Theatre keeps
        // Chen.
        QCOMPARE(shiftLines[1], QString(R"(5/2/24,"","","","","","Chen, Cara")"));
        QCOMPARE(shiftLines[2], QString(R"(6/2/24,"","","","","","")"));
        const QStringList registrarLines = QString::fromUtf8(Contents(byRegistrar)).split("\r\n");
        QCOMPARE(registrarLines[1], QString(R"("5/2/24","","Annual L","TH")"));
        QCOMPARE(registrarLines[2], QString(R"("6/2/24","","Annual L","")"));
        QVERIFY(dialogs->Texts().isEmpty());
        QCOMPARE(mOpened, (QStringList{byShift, byRegistrar}));
        QVERIFY(!Module_Database::Changed());
        // The stored roster text must match the edited text exactly, so neither validation nor
        // export writes its repairs back.
        QCOMPARE(Module_Database::DB()
                     .SelectSQL("SELECT DailyRoster FROM Terms WHERE Term_ID = 1")
                     .rows.front()[0]
                     .StringValue(),
                 text);
        // The report window outlives the page, so it is deleted here to keep it out of later
        // tests.
        delete win_TextArea::Existing();
    }

    // Each export's dialog starts where the document is and offers its file type by a name a user reads.
    void dialogsStartInTheDocumentsFolder() {
        PageOnRosteredTerm();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Documents may not exist on a test machine; it is created so the expected path is one the
        // dialog could really start in.
        QVERIFY(QDir().mkpath(documents));
        // With no main file, the dialogs start in Documents; with a main file in the temporary
        // folder, they start in that file's folder.
        for (const QString& file : {QString(), mFolder->filePath("Roster.qvdblite")}) {
            Module_Database::SetMainDatabaseFile(file);
            for (const auto& [item, filter] : {std::pair{"By Registrar (csv)", "CSV text (*.csv)"},
                                               std::pair{"By Shift (csv)", "CSV text (*.csv)"},
                                               std::pair{"By Registrar (pdf)", "PDF document (*.pdf)"}}) {
                ScriptedDialogsGuard dialogs;
                // Each dialog is cancelled, so the check covers only what the dialog was opened
                // with, and no file is written.
                dialogs->NextFile(QString()); // cancel
                Choose(item);
                QCOMPARE(dialogs->shown().at(0).file.initialFolder,
                         file.isEmpty() ? documents : mFolder->path());
                QCOMPARE(dialogs->shown().at(0).file.filters, QStringList{filter});
            }
        }
    }

    // A disk that fills up while the file is written (the process's file size limit stands in for it):
    // the message gives the system's reason, the old file stays as it was and nothing else is left.
    void aFullDiskSaysWhy_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("csv by registrar") << "By Registrar (csv)"
                                          << "An error occurred. File too large";
        QTest::newRow("csv by shift") << "By Shift (csv)"
                                      << "An error occurred. File too large";
        QTest::newRow("pdf") << "By Registrar (pdf)"
                             << "There was an error trying to save the file. File too large";
    }
    void aFullDiskSaysWhy() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        PageOnRosteredTerm();
        const QString path = mFolder->filePath("roster.out");
        PutOldFile(path, QByteArray(100000, 'x'));
        const QByteArray before = QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha256);
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(path);
        dialogs->NextAlert(Dialogs::Action);
        {
            // The limit applies only inside this block, so the reads and hashes after it run
            // without it.
            FileSizeLimit limit(200); // part of the new file is written, then the disk is full
            Choose(item);
        }
        QCOMPARE(dialogs->Texts(),
                 (QStringList{"\"roster.out\" already exists. Do you want to replace it?", message}));
        // Both the old file's bytes and the folder's listing, hidden files included, must be as
        // before, so a partial write may neither touch the old file nor sit beside it.
        QCOMPARE(QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha256), before);
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"roster.out"});
        QVERIFY(mOpened.isEmpty());
    }

    // Every export asks Save As's question before it replaces a file: Cancel leaves the old file's bytes
    // and writes nothing else, Replace writes the new export.
    void replacingAFileAsksFirst_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("newStart");
        // Each export gets a cancelled row with an empty expected start and a replaced row that
        // gives the first bytes its new file must begin with.
        for (const auto& [item, start] : {std::pair{"By Registrar (csv)", "\"Date\",\"Adams, Alice\""},
                                          std::pair{"By Shift (csv)", "\"Date\",\"Day Ward\""},
                                          std::pair{"By Registrar (pdf)", "%PDF-"}}) {
            QTest::addRow("%s cancelled", item) << item << int(Dialogs::Cancel) << QByteArray();
            QTest::addRow("%s replaced", item) << item << int(Dialogs::Action) << QByteArray(start);
        }
    }
    void replacingAFileAsksFirst() {
        QFETCH(QString, item);
        QFETCH(int, answer);
        QFETCH(QByteArray, newStart);
        PageOnRosteredTerm();
        const QString path = mFolder->filePath("Roster export.out");
        // Short and ending in CRLF, so a new export cannot begin with the same bytes by chance.
        PutOldFile(path, "the export made yesterday\r\n");
        const QByteArray before = QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha1);
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(path);
        dialogs->NextAlert(answer);
        Choose(item);

        QCOMPARE(dialogs->shown().size(), size_t(2));
        QCOMPARE(dialogs->shown()[0].kind, QString("save"));
        const ScriptedDialogs::Shown& question = dialogs->shown()[1];
        QCOMPARE(question.kind, QString("alert"));
        QCOMPARE(question.icon, Dialogs::Icon::Caution);
        QCOMPARE(question.message,
                 QString("\"Roster export.out\" already exists. Do you want to replace it?"));
        // The explanation names the containing folder with the platform's native separators, not
        // the full file path.
        QCOMPARE(question.explanation, "A file with the same name already exists in \"" +
                                           QDir::toNativeSeparators(mFolder->path()) +
                                           "\". Replacing it will overwrite its current contents.");
        QCOMPARE(question.buttons, (QStringList{"Replace", "Cancel"}));
        // In both answers the folder holds just the one file, so neither branch leaves a temporary
        // copy behind.
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Roster export.out"});
        if (newStart.isEmpty()) {
            QCOMPARE(QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha1), before);
            QVERIFY(mOpened.isEmpty());
        } else {
            // On failure, the first 40 bytes of the file are printed as the reason.
            QVERIFY2(Contents(path).startsWith(newStart), Contents(path).left(40).constData());
            QCOMPARE(mOpened, QStringList{path});
        }
        QVERIFY(!Module_Database::Changed());
    }

    // A folder at the chosen path is nothing to replace: no question, the export's own failure message,
    // and the folder keeps what it holds. A question answered "Replace" would still be caught here.
    void aFolderAtThePathIsNotAskedAbout_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("csv by registrar") << "By Registrar (csv)"
                                          << "An error occurred. Filename refers to a directory";
        QTest::newRow("csv by shift") << "By Shift (csv)"
                                      << "An error occurred. Filename refers to a directory";
        QTest::newRow("pdf") << "By Registrar (pdf)"
                             << "There was an error trying to save the file. Filename refers to a directory";
    }
    void aFolderAtThePathIsNotAskedAbout() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        PageOnRosteredTerm();
        // The folder is given the name a file would have, with a file inside it, so any attempt to
        // replace it would show up as lost contents.
        const QString folder = mFolder->filePath("Roster export.out");
        QVERIFY(QDir().mkpath(folder));
        PutOldFile(folder + "/kept.txt", "inside the folder\n");
        ScriptedDialogsGuard dialogs;
        dialogs->NextFile(folder);
        dialogs->NextAlert(Dialogs::Action);
        Choose(item);

        // Only the error message is shown; no replace question appears, although an answer is
        // queued for one.
        QCOMPARE(dialogs->Texts(), QStringList{message});
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"kept.txt"});
        QCOMPARE(Contents(folder + "/kept.txt"), QByteArray("inside the folder\n"));
        // The temporary folder must still hold only the folder, with no partial export written
        // next to it.
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Roster export.out"});
        QVERIFY(mOpened.isEmpty());
    }

    void itemTextsIgnoreCase() {
        // Calls the menu handler directly with actions built here, which lets it test texts the
        // menu never offers.
        cc_Rosters* page = PageOnRosteredTerm();
        const struct {
            const char* text;
            const char* suggested; // null: no export
        } cases[] = {{"by shift (CSV)", "Roster 2024 Term 1 - by shift.csv"},
                     {"BY REGISTRAR (PDF)", "Roster 2024 Term 1.pdf"},
                     {"By Registrar", nullptr},
                     {"", nullptr}};
        for (const auto& c : cases) {
            ScriptedDialogsGuard dialogs;
            dialogs->NextFile(QString()); // cancel
            // A stack QAction with no parent, so each case's action is destroyed at the end of its
            // loop pass.
            QAction item(QString::fromLatin1(c.text));
            page->btn_Action_MenuSelected(&item);
            if (c.suggested) {
                QCOMPARE(dialogs->shown().size(), size_t(1));
                QCOMPARE(dialogs->shown()[0].file.suggestedName, QString::fromLatin1(c.suggested));
            } else {
                QVERIFY(dialogs->shown().empty());
            }
        }
        // A null action is passed last; the test only requires that the handler returns without a
        // dialog or a crash.
        page->btn_Action_MenuSelected(nullptr);
    }
};

// Registers the class with the suite runner; the moc include supplies the meta-object code for the
// class defined in this file.
PLENMOOR_TEST(TestRostersExport)
#include "TestRostersExport.moc"
