// Another program in a process of its own, forked from this one, with its own SQLite connection to a
// document: SQLite's locks are a process's, so a connection in this process would not keep this one out, and
// closing a handle of the file here would let go of its locks. When the tests run as root it may be another
// user's.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class ForkedProgram {
public:
    // Opens the file as that user (this process's own by default); Started() tells whether it could.
    explicit ForkedProgram(const QString& file, uid_t user = uid_t(-1));
    // A program still running closes the file and ends.
    ~ForkedProgram();
    ForkedProgram(const ForkedProgram&) = delete;
    ForkedProgram& operator=(const ForkedProgram&) = delete;

    bool Started() const { return mStarted; }
    // Runs the statements; true when they ran.
    bool Run(const QByteArray& sql);
    // Runs the statements, or closes the file when there are none, once another program has looked at the
    // file at that path: opened it and closed it again without writing. Returns once it watches the path;
    // Answer() waits for it (a hang detector, not a time limit) and tells whether they ran.
    bool RunOnceLookedAt(const QString& path, const QByteArray& sql);
    bool Answer();
    // Closes the file, as a program that quits.
    void Close();
    // The program is killed: what it leaves beside the file stays there.
    void Killed();

private:
    bool Send(char command, const QString& path, const QByteArray& sql);
    pid_t mChild = -1;
    int mCommands = -1;
    int mAnswers = -1;
    bool mStarted = false;
};
