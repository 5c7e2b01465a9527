// The update script that replaces the installed program folder once the program has quit: its text, the
// filling of its values, and the quoting that keeps each value one shell word.
#pragma once

#include <QHash>
#include <QString>

namespace Vesk {

// The script's placeholders, by name without the "@@" around them.
struct UpdateScriptValues {
    QString AppName;          // the installed program folder's name
    QString AppParent;        // the folder that holds it
    QString AppVersion;       // the running version as the relaunch passes it on
    QString AppExecutable;    // the executable, relative to the installed program folder
    QString NewAppName;       // the unpacked new program folder's name
    QString NewAppParent;     // the folder that holds it
    QString NewAppExecutable; // the new executable, relative to the new program folder
    QString TempFolder;       // the script's own folder, removed after a successful swap
    QString PidFilePath;      // the marker that exists while the program still runs
    QString DownloadFolder;   // the download's folder, removed after a successful swap; empty for none
};

// The text as one single-quoted shell word: "it's" gives 'it'\''s', "" gives ''.
QString ShellQuote(const QString& text);
// The path without trailing "/" (the root stays "/"), as one single-quoted shell word.
QString ShellPathQuote(const QString& path);

// The template with every "@@NAME@@" filled in one pass, so that no value is read again as a placeholder.
// Line ends are LF.
QString UpdateScriptText(const UpdateScriptValues& values);

// Fills "@@NAME@@" placeholders of the template from the table in one pass; unknown names stay as they are.
QString FillPlaceholders(const QString& text, const QHash<QString, QString>& values);

} // namespace Vesk
