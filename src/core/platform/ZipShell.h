// Runs the zip archive tools (Info-ZIP unzip, zipinfo and zip) as child processes with argument lists, and
// reports how they ended as events.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>

namespace Vesk {

class ZipShell : public QObject {
    Q_OBJECT
public:
    enum class Operation : qint64 { Idle = 0, Compressing = 1, Decompressing = 2 };

    explicit ZipShell(QObject* parent = nullptr);
    ~ZipShell() override;

    // 0: the operations return once the tool has ended, its outcome in ExitCode and Result (only Error is
    // raised, for a failure). Any other mode: they return at once and the outcome arrives as an event.
    int ExecuteMode = 0;

    // Unpacks the archive into the destination (created when missing); an empty destination means the
    // archive's own folder. Throws NilObjectException for an empty archive path.
    void Decompress(const QString& archive, const QString& destination = {});
    // Packs the item, its own name kept as the top entry, into "<name>.zip" beside it, into that name
    // inside a destination folder, or into a destination that is a file. Links are stored as links.
    void Compress(const QString& item, const QString& destination = {});
    // The archive's first entry name, without one trailing "/"; empty when the tool lists nothing.
    static QString ContentsOf(const QString& archive);

    Operation CurrentOperation() const { return mCurrentOperation; }
    bool IsRunning() const;
    // Stops a running tool; no event follows for it.
    void Close();
    int ExitCode() const { return mExitCode; }
    QString Result() const { return mResult; }

signals:
    void CompressCompleted(const QString& archive);
    void DecompressCompleted(const QString& archive, const QString& destination);
    // The tool failed (a non-zero exit code, a crash, or it could not be started).
    void Error();

private:
    void Execute(const QString& program, const QStringList& arguments, const QString& workingFolder = {});
    void DoCompleted(int exitCode, QProcess::ExitStatus status);

    std::unique_ptr<QProcess> mProcess;
    Operation mCurrentOperation = Operation::Idle;
    QString mResultFolderItem;
    QString mZipFile;
    int mExitCode = 0;
    QString mResult;
};

} // namespace Vesk
