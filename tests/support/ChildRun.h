// A test function of this test program run again in a child process: another program, or another copy of
// this one, whose locks, end of run and exit are its own. The child tells that it is one by its environment.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

class ChildRun {
public:
    // Starts "<testClass> <function>" (the function may carry ":<data tag>") with these variables added to
    // this program's environment.
    ChildRun(const QString& testClass, const QString& function,
             const QList<QPair<QString, QString>>& variables);
    // A child still running is killed.
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    bool Running();
    // Waits for the child's end (a hang detector, not a time limit): empty when it ended by itself with
    // exit code 0, else what went wrong and its output.
    QByteArray Failure(int waitMilliseconds = 120000);
    // What the child wrote, once Failure has waited for it.
    QByteArray Output() const { return mOutput; }

private:
    QProcess mProcess;
    QByteArray mOutput;
};
