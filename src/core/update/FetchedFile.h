// The file an update socket writes a fetched body into as it arrives. Every write and the closing flush
// are checked; a body that could not be written ends with the reason, and what was written of it is
// removed, so that half a body is never taken for the download.
#pragma once

#include <QFile>
#include <QString>

namespace Vesk {

class FetchedFile {
public:
    explicit FetchedFile(const QString& path);
    FetchedFile(const FetchedFile&) = delete;
    FetchedFile& operator=(const FetchedFile&) = delete;

    // Creates or empties the file; false when it cannot.
    bool Open();
    // Writes all of the data, a short write tried again for the rest; false once a write has failed.
    bool Write(const QByteArray& data);
    // Flushes and closes the whole body; false when that fails (a disk may report that it is full only
    // then).
    bool Finish();

    QString Path() const { return mFile.fileName(); }
    // After a failure: "Could not write <path>: <reason>".
    QString Error() const { return mError; }

private:
    bool Fail();

    QFile mFile;
    bool mOpened = false;
    QString mError;
};

} // namespace Vesk
