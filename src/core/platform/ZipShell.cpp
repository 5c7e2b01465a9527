/*
 * Runs unzip, zip and zipinfo through one QProcess at a time, blocking until the tool ends when
 * ExecuteMode is 0 and otherwise finishing later in DoCompleted. Each operation stops any running
 * tool, records its operation and paths, then calls Execute. DoCompleted reads the merged output,
 * sets the exit code and turns the recorded operation into a completion or Error signal.
 */
#include "core/platform/ZipShell.h"

#include "core/base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vesk {

namespace {
// Callers resolve the path before calling Close, so an empty path throws and leaves a running tool
// alone; a relative path resolves against the current working folder.
QString Absolute(const QString& path) {
    if (path.isEmpty())
        throw NilObjectException(QStringLiteral("No archive or item given to the zip shell"));
    return QFileInfo(path).absoluteFilePath();
}

// Carriage-return pairs go first: replacing lone returns first would turn "a\r\nb" into "a\n\nb"
// rather than "a\nb".
QString NormalizedLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

ZipShell::ZipShell(QObject* parent) : QObject(parent) {}

ZipShell::~ZipShell() {
    Close();
}

bool ZipShell::IsRunning() const {
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

// The process is moved out and disconnected before the kill, so DoCompleted never runs for it; a
// tool that ignores the kill is awaited for two seconds at most.
void ZipShell::Close() {
    if (!mProcess)
        return;
    std::unique_ptr<QProcess> process = std::move(mProcess);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    mCurrentOperation = Operation::Idle;
    mResultFolderItem.clear();
    mZipFile.clear();
}

void ZipShell::Decompress(const QString& archive, const QString& destination) {
    const QString zipFile = Absolute(archive);
    Close();
    const QString folder =
        destination.isEmpty() ? QFileInfo(zipFile).absolutePath() : QFileInfo(destination).absoluteFilePath();
    // The tool makes only the last level of a missing destination.
    QDir().mkpath(folder);
    mResultFolderItem = folder;
    mZipFile = zipFile;
    // In blocking mode the operation stays idle, so success raises no signal and only Error can
    // follow.
    if (ExecuteMode != 0)
        mCurrentOperation = Operation::Decompressing;
    // -o: the destination is the tool's own; -qq: its listing is not wanted.
    Execute(QStringLiteral("unzip"),
            {QStringLiteral("-qq"), QStringLiteral("-o"), zipFile, QStringLiteral("-d"), folder});
}

void ZipShell::Compress(const QString& item, const QString& destination) {
    const QFileInfo source(Absolute(item));
    Close();
    const QString archiveName = source.fileName() + QStringLiteral(".zip");
    // For the item /a/notes this yields /a/notes.zip with no destination, /out/notes.zip for an
    // existing folder /out, and the destination path itself otherwise.
    QString archive;
    if (destination.isEmpty())
        archive = QDir(source.absolutePath()).filePath(archiveName);
    else if (QFileInfo(destination).isDir())
        archive = QDir(QFileInfo(destination).absoluteFilePath()).filePath(archiveName);
    else
        archive = QFileInfo(destination).absoluteFilePath();
    // The tool adds to an archive that exists; a new archive replaces it instead.
    if (QFileInfo(archive).isFile())
        QFile::remove(archive);
    mResultFolderItem = archive;
    // Run from the item's folder so the archive holds the item under its own name. "--" ends the options,
    // whatever the name starts with.
    Execute(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), archive, QStringLiteral("--"),
             source.fileName()},
            source.absolutePath());
    // Set only while the tool still runs, so a start that has already failed leaves the shell
    // idle.
    if (ExecuteMode != 0 && IsRunning())
        mCurrentOperation = Operation::Compressing;
}

// Blocks without a time limit; zipinfo -1 prints one name per line, so a first line "docs/" gives
// "docs".
QString ZipShell::ContentsOf(const QString& archive) {
    QProcess process;
    process.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), Absolute(archive)});
    process.waitForFinished(-1);
    const QString listing = NormalizedLines(QString::fromLocal8Bit(process.readAllStandardOutput()));
    QString first = listing.section(QLatin1Char('\n'), 0, 0);
    if (first.endsWith(QLatin1Char('/')))
        first.chop(1);
    return first;
}

void ZipShell::Execute(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    mExitCode = 0;
    mResult.clear();
    mProcess = std::make_unique<QProcess>();
    // Merged channels put the tool's error messages into Result too; the null input makes any
    // prompt read end-of-file instead of waiting.
    mProcess->setProcessChannelMode(QProcess::MergedChannels);
    mProcess->setStandardInputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        mProcess->setWorkingDirectory(workingFolder);
    QProcess* process = mProcess.get();
    if (ExecuteMode == 0) {
        process->start(program, arguments);
        process->waitForFinished(-1);
        mResult = NormalizedLines(QString::fromLocal8Bit(process->readAll()));
        const bool ran = process->error() == QProcess::UnknownError;
        const int exitCode = ran ? process->exitCode() : -1;
        const QProcess::ExitStatus status = ran ? process->exitStatus() : QProcess::CrashExit;
        // Dropped before DoCompleted, so that DoCompleted keeps the output read here.
        mProcess.reset();
        DoCompleted(exitCode, status);
        return;
    }
    connect(process, &QProcess::finished, this, &ZipShell::DoCompleted);
    // A crash still ends in finished; only a failed start of the current process needs this.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == mProcess.get())
            DoCompleted(-1, QProcess::CrashExit);
    });
    process->start(program, arguments);
}

void ZipShell::DoCompleted(int exitCode, QProcess::ExitStatus status) {
    if (mProcess) {
        mProcess->disconnect(this);
        mResult = NormalizedLines(QString::fromLocal8Bit(mProcess->readAll()));
        // The process object may be the sender; it goes once its signal has returned.
        mProcess.release()->deleteLater();
    }
    mExitCode = status == QProcess::NormalExit ? exitCode : -1;
    // Copied and cleared before any signal, so a slot may start the next operation without its
    // state being wiped afterwards.
    const Operation operation = mCurrentOperation;
    const QString result = mResultFolderItem;
    const QString zipFile = mZipFile;
    mCurrentOperation = Operation::Idle;
    mResultFolderItem.clear();
    mZipFile.clear();
    if (mExitCode != 0) {
        emit Error();
        return;
    }
    if (operation == Operation::Compressing)
        emit CompressCompleted(result);
    else if (operation == Operation::Decompressing)
        emit DecompressCompleted(zipFile, result);
}

} // namespace Vesk
