// A sandbox for the update script: an installed program folder and an unpacked new one whose executables
// only record how they were started, and stand-ins for logger and sleep first on the PATH.
#pragma once

#include "HookGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class UpdateSandbox {
public:
    // The folder's name has a blank, an apostrophe and a dollar sign, so quoting faults show.
    UpdateSandbox() : mRoot(QDir::tempPath() + QStringLiteral("/it's $HOME sandbox-XXXXXX")) {
        QDir root(mRoot.path());
        root.mkpath(QStringLiteral("stubs"));
        root.mkpath(QStringLiteral("apps"));
        root.mkpath(QStringLiteral("download/decompressed"));
        WriteExecutable(Path("stubs/logger"),
                        "#!/bin/bash\nshift 2\nprintf '%s\\n' \"$*\" >> " + Quoted(Path("log")) + "\n");
        mPath = qgetenv("PATH");
        qputenv("PATH", Path("stubs").toUtf8() + ":" + mPath);
    }
    ~UpdateSandbox() { qputenv("PATH", mPath); }

    QString Path(const QString& relative) const { return QDir(mRoot.path()).filePath(relative); }

    // A stand-in for sleep that returns at once.
    void StubSleep() { WriteExecutable(Path("stubs/sleep"), "#!/bin/bash\nexit 0\n"); }

    // A program folder whose bin/plenmoor records its arguments, one a line, in "<record>".
    QString MakeApp(const QString& folder, const QString& record) {
        QDir().mkpath(folder + QStringLiteral("/bin"));
        const QByteArray part = Quoted(Path(record + QStringLiteral(".part")));
        WriteExecutable(folder + QStringLiteral("/bin/plenmoor"), "#!/bin/bash\nprintf '%s\\n' \"$@\" > " +
                                                                      part + "\nmv " + part + " " +
                                                                      Quoted(Path(record)) + "\n");
        QFile marker(folder + QStringLiteral("/identity"));
        if (marker.open(QIODevice::WriteOnly))
            marker.write(record.toUtf8());
        return folder;
    }

    static QString Identity(const QString& folder) {
        QFile marker(folder + QStringLiteral("/identity"));
        return marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.readAll()) : QString();
    }

    QStringList Lines(const QString& relative) const {
        QFile file(Path(relative));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    // The text as one single-quoted shell word.
    static QByteArray Quoted(const QString& text) { return "'" + text.toUtf8().replace("'", "'\\''") + "'"; }

    static void WriteExecutable(const QString& path, const QByteArray& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }

private:
    QTemporaryDir mRoot;
    QByteArray mPath;
};
