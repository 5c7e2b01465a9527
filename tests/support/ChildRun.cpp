/*
 * Runs one test function again in a child copy of this test program. The constructor merges the
 * given variables into the system environment, merges the child's stdout and stderr into one
 * channel, and starts the program with the class and function as arguments. Running checks without
 * blocking, and Failure waits, kills a hung child and gathers its output. The destructor kills any
 * child that is still running.
 */
#include "ChildRun.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

ChildRun::ChildRun(const QString& testClass, const QString& function,
                   const QList<QPair<QString, QString>>& variables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& variable : variables)
        environment.insert(variable.first, variable.second);
    mProcess.setProcessEnvironment(environment);
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
    mProcess.start(QCoreApplication::applicationFilePath(), {testClass, function});
    mProcess.waitForStarted();
}

ChildRun::~ChildRun() {
    if (mProcess.state() != QProcess::NotRunning) {
        mProcess.kill();
        mProcess.waitForFinished();
    }
}

bool ChildRun::Running() {
    // waitForFinished(0) lets QProcess take note of a child that has already exited before its
    // state is updated, so a finished child is not reported as running.
    return mProcess.state() == QProcess::Running && !mProcess.waitForFinished(0);
}

QByteArray ChildRun::Failure(int waitMilliseconds) {
    const bool ended = mProcess.state() == QProcess::NotRunning || mProcess.waitForFinished(waitMilliseconds);
    if (!ended) {
        mProcess.kill();
        mProcess.waitForFinished();
    }
    // The output is read after the child has ended or been killed, so the message holds everything
    // it wrote. It is appended, so Output keeps all of it over repeated calls.
    mOutput += mProcess.readAll();
    if (!ended)
        return "did not end: " + mOutput;
    // A crash gives CrashExit, so it counts as a failure even when the exit code reads 0.
    if (mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0)
        return {};
    return "ended with " + QByteArray::number(mProcess.exitCode()) + ": " + mOutput;
}
