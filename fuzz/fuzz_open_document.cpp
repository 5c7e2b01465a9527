// Any file opened as a document is either refused or opened with the program's tables, and a term read
// from it either loads or fails with an error of the program's own.
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/Roster.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir* Folder() {
    static QTemporaryDir folder;
    return &folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Folder()->filePath(QStringLiteral("input.qvdblite"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        if (Module_Database::OpenMainDatabase(path)) {
            const RowSet terms =
                Module_Database::DB().SelectSQL(QStringLiteral("SELECT Term_ID FROM Terms LIMIT 3"));
            for (const auto& row : terms.rows) {
                try {
                    Roster::SetCurrentTermID(row[0].IntegerValue());
                    Roster::LoadCurrentTerm();
                } catch (const RuntimeException&) {
                }
            }
        }
    } catch (const RuntimeException&) {
    }
    Module_Database::ResetForTesting();
    return 0;
}
