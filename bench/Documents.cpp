/*
 * Fills this process's open document with generated data, either terms of repeated roster text
 * plus 500 registrars or the shared large-term fixture, and maps a name to its builder so another
 * process can build the same document.
 */
#include "Documents.h"

#include "TermFixtures.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/Sqlite.h"

namespace BenchDocuments {

namespace {

void BuildTerms(int terms) {
    // Drops the previous document, so each build starts from an empty in-memory database.
    Module_Database::ResetForTesting();
    Module_Database::OpenMainDatabaseInMemory(QString());
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    // Each piece is 36 characters, so a roster is 90,000 characters; 60 terms give about 5.4
    // million and 240 about 21.6 million.
    const QString roster = QString(R"({"Shift_ID":12,"AllocatedReg":null},)").repeated(2500);
    for (int term = 0; term < terms; ++term)
        db.ExecuteSQL("INSERT INTO Terms (Year, TermNo, DailyRoster) VALUES (?, ?, ?)",
                      {2000 + term, 1, roster});
    for (int reg = 0; reg < 500; ++reg)
        db.ExecuteSQL("INSERT INTO Registrars (LastName, FirstName) VALUES (?, ?)",
                      {QString("Name%1").arg(reg), "First"});
    transaction.Commit();
}

} // namespace

void BuildFiveMegabytes() {
    BuildTerms(60);
}

void BuildTwentyMegabytes() {
    BuildTerms(240);
}

void BuildSmall() {
    TermFixtures::BuildLargeTermDocument();
}

Builder ByName(const QByteArray& name) {
    if (name == "small")
        return BuildSmall;
    if (name == "five-megabytes")
        return BuildFiveMegabytes;
    if (name == "twenty-megabytes")
        return BuildTwentyMegabytes;
    return nullptr;
}

// dir is declared before path, so the folder exists when its file path is taken.
SavedDocument::SavedDocument(Builder build) : path(dir.filePath("Document.qvdblite")) {
    build();
    Module_Database::WriteDocumentToFile(path);
}

} // namespace BenchDocuments
