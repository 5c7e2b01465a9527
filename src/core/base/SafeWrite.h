// Writes a whole file so that a failure (a full disk, a lost permission) leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace SafeWrite {

// Replaces the file with the bytes. False, with the reason in error (the system's words, such as "No
// space left on device"), when any step failed; the old file is then untouched.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The last step for a QSaveFile already opened and written: checks that every byte reached the disk
// before the rename, and drops the new file otherwise.
bool Commit(QSaveFile& file, QString* error = nullptr);

// Writes every byte to the open file. False, with the system's error number in error, when a write failed;
// a write that makes no progress counts as a full disk (ENOSPC).
bool WriteAll(int handle, const char* bytes, qint64 size, int& error);

// Adds the line at the end of a text file, made when missing, behind a line break when the last line has
// none. The bytes already there are never rewritten, so a crash can at worst cut the new line short; the
// line is on the disk when this answers true. False, with the system's reason in error, otherwise.
bool AppendLine(const QString& path, const QByteArray& line, QString* error = nullptr);

} // namespace SafeWrite
