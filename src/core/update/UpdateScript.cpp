/*
 * Builds the bash update script. The template names its values as @@NAME@@ placeholders.
 * UpdateScriptText single-quotes each value for the shell, with path values also losing trailing
 * slashes, and FillPlaceholders fills the placeholders in one pass over the template.
 */
#include "core/update/UpdateScript.h"

#include <QRegularExpression>

namespace Vesk {

namespace {
// Logs through the system log under its own tag; waits (at most ten seconds) for the program to remove the
// marker; moves the installed folder aside, the new one in, and starts the new program with the version it
// replaced, or puts the old folder back and starts it with the failure marker. After a swap it removes the
// download's folder and its own.
const char* const kTemplate = R"SCRIPT(#!/bin/bash

function log_cmd {
    logger -t "Vesk Update Script" "$@"
}

# Starts the program from its folder, cut loose from this script.
function open_app {
    local folder="$1"
    local executable="$2"
    shift 2
    nohup "$folder/$executable" "$@" >/dev/null 2>&1 &
}

APP_NAME=@@APP_NAME@@
APP_PARENT=@@APP_PARENT@@
APP_VERSION=@@APP_VERSION@@
NEW_APP_NAME=@@NEW_APP_NAME@@
NEW_APP_PARENT=@@NEW_APP_PARENT@@
TEMP_FOLDER_PATH=@@TEMP_FOLDER@@
PID_FILE=@@PID_FILE_PATH@@
DOWNLOAD_FOLDER_PATH=@@DOWNLOAD_FOLDER@@
APP_EXECUTABLE=@@APP_EXECUTABLE@@
NEW_APP_EXECUTABLE=@@NEW_APP_EXECUTABLE@@

readonly true=1
readonly false=0

APP_PATH=$APP_PARENT/$APP_NAME
NEW_APP_PATH=$NEW_APP_PARENT/$NEW_APP_NAME

RENAMED_APP_NAME=`printf '%s\n' "$APP_NAME" | sed -E 's/\.[aA][pP]{2}$//'`-`date +%Y%m%d%H%M%S`.app
RENAMED_APP_PATH=$APP_PARENT/$RENAMED_APP_NAME

log_cmd "STARTING UPDATE OF $APP_NAME"

counter=10
while [ -f "$PID_FILE" ]; do
    log_cmd "Checking to see if $PID_FILE exists, $counter"
    sleep 1
    let counter=counter-1
    if [ $counter == 0 ]; then
        log_cmd 'ERROR: Could not update app, it never quit'
        exit 1
    fi
done

PROCEED=$true

log_cmd "Renaming old application $APP_NAME to $RENAMED_APP_NAME"
mv "$APP_PATH" "$RENAMED_APP_PATH"
if [ $? == 0 ]; then
    log_cmd '...confirmed'
else
    log_cmd "Could not rename old application to $RENAMED_APP_PATH"
    PROCEED=0
fi

if [ $PROCEED == $true ]; then
    log_cmd "Moving new application $NEW_APP_PATH to folder $APP_PARENT"
    mv "$NEW_APP_PATH" "$APP_PARENT"
    if [ $? == 0 ]; then
        log_cmd '...confirmed'
    else
        log_cmd "Could not move in new application"
        log_cmd "Attempting to restore old application and launch it"
        mv "$RENAMED_APP_PATH" "$APP_PATH"
        open_app "$APP_PATH" "$APP_EXECUTABLE" --vesk-fail
        PROCEED=$false
    fi
fi

if [ $PROCEED == $true ]; then
    log_cmd "Removing old application $RENAMED_APP_NAME"
    rm -fr "$RENAMED_APP_PATH"
    APP_PATH=$APP_PARENT/$NEW_APP_NAME
    log_cmd "Starting new application at $APP_PATH"
    open_app "$APP_PATH" "$NEW_APP_EXECUTABLE" --vesk-success "$APP_VERSION"
fi

if [ $PROCEED == $true ] && [ -n "$DOWNLOAD_FOLDER_PATH" ]; then
    log_cmd 'Removing download folder'
    rm -fr "$DOWNLOAD_FOLDER_PATH"
fi

if [ $PROCEED == $true ]; then
    log_cmd 'Removing temp folder'
    rm -fr "$TEMP_FOLDER_PATH"
fi
)SCRIPT";
} // namespace

// Each ' becomes '\'' (close, escaped quote, reopen), e.g. it's gives 'it'\''s'; empty text gives
// ''.
QString ShellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Trailing slashes go so the script's $PARENT/$NAME joins have no doubled slash: "/opt/" gives
// '/opt', while a lone "/" is kept.
QString ShellPathQuote(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return ShellQuote(trimmed);
}

QString FillPlaceholders(const QString& text, const QHash<QString, QString>& values) {
    static const QRegularExpression placeholder(QStringLiteral("@@([A-Z_]+)@@"));
    QString filled;
    qsizetype copiedUpTo = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto value = values.constFind(match.captured(1));
        // An unknown name is left as written, because copiedUpTo does not move past it.
        if (value == values.constEnd())
            continue;
        filled += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        // Inserted values are never rescanned, so an @@X@@ inside a value stays literal.
        filled += *value;
        copiedUpTo = match.capturedEnd();
    }
    filled += QStringView(text).mid(copiedUpTo);
    return filled;
}

QString UpdateScriptText(const UpdateScriptValues& values) {
    // Folder and file paths go through ShellPathQuote; names, the version and executable paths are
    // only quoted.
    const QHash<QString, QString> table{
        {QStringLiteral("APP_NAME"), ShellQuote(values.AppName)},
        {QStringLiteral("APP_PARENT"), ShellPathQuote(values.AppParent)},
        {QStringLiteral("APP_VERSION"), ShellQuote(values.AppVersion)},
        {QStringLiteral("NEW_APP_NAME"), ShellQuote(values.NewAppName)},
        {QStringLiteral("NEW_APP_PARENT"), ShellPathQuote(values.NewAppParent)},
        {QStringLiteral("TEMP_FOLDER"), ShellPathQuote(values.TempFolder)},
        {QStringLiteral("PID_FILE_PATH"), ShellPathQuote(values.PidFilePath)},
        {QStringLiteral("DOWNLOAD_FOLDER"), ShellPathQuote(values.DownloadFolder)},
        {QStringLiteral("APP_EXECUTABLE"), ShellQuote(values.AppExecutable)},
        {QStringLiteral("NEW_APP_EXECUTABLE"), ShellQuote(values.NewAppExecutable)},
    };
    // Line ends are made LF before filling, so that a value's own characters stay as they are.
    QString script = QString::fromUtf8(kTemplate);
    // CR LF is replaced before lone CR; the other order would turn each CR LF into two LFs.
    script.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    script.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return FillPlaceholders(script, table);
}

} // namespace Vesk
