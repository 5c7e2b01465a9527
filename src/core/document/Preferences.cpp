/*
 * Keeps the program's preferences in one global Prefs store, with a separate global dictionary of
 * defaults. InitializePreferences creates the store, builds the defaults and reads the ".pref"
 * JSON file from the program's data folder. If that file cannot be read, the store starts as a
 * copy of the defaults. Get reads the store and fills a missing key from the defaults; Save writes
 * the whole store back to the path that Load chose.
 */
#include "core/document/Preferences.h"

#include "core/base/SafeWrite.h"

#include "core/base/Json.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Module_Preferences {

namespace {
std::unique_ptr<Prefs> gPreferences;
Dictionary gDefaults;
} // namespace

QString PrefFolder(const QString& appName) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw IOException(QStringLiteral("The application-data folder is not available"));
    QDir dir(base);
    if (!dir.exists(appName) && !dir.mkpath(appName))
        throw IOException(QStringLiteral("Could not create the folder ") + dir.filePath(appName));
    return dir.filePath(appName);
}

Prefs::Prefs(const QString& appName) : mAppName(appName) {}

Variant Prefs::Get(const QString& key) {
    if (const Variant* value = mPreferences.Find(key))
        return *value;
    if (const Variant* fallback = gDefaults.Find(key)) {
        // Copying the default into the store makes a later Save write it out.
        mPreferences.Set(key, *fallback);
        return *fallback;
    }
    throw PreferenceNotFoundException(key);
}

void Prefs::Set(const QString& key, const Variant& value) {
    mPreferences.Set(key, value);
}

bool Prefs::Load() {
    // The path is set before the file is checked, so Save can later create a missing file even
    // though Load returns false; only a PrefFolder exception leaves it empty.
    mPreferencesFile = QDir(PrefFolder(mAppName)).filePath(mAppName + QStringLiteral(".pref"));
    QFile file(mPreferencesFile);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(file.errorString(), file.error());
    QByteArray text = file.readAll();
    try {
        Variant parsed = Json::Parse(text);
        if (!parsed.IsDictionary())
            return false;
        mPreferences = parsed.DictionaryValue();
    } catch (const JSONException&) {
        return false;
    }
    return true;
}

void Prefs::LoadDefaultPrefs(const QString& json) {
    Variant parsed = Json::Parse(json);
    mPreferences = parsed.IsDictionary() ? parsed.DictionaryValue() : Dictionary();
}

bool Prefs::Save() {
    if (mPreferencesFile.isEmpty())
        return false;
    return SafeWrite::WriteWholeFile(mPreferencesFile,
                                     Json::GenerateExpanded(Variant(mPreferences)).toUtf8());
}

Prefs* Preferences() {
    return gPreferences.get();
}

void Initialize(const QString& appName) {
    gPreferences = std::make_unique<Prefs>(appName);
}

Dictionary DefaultPrefs() {
    return gDefaults;
}
void SetDefaultPrefs(const Dictionary& defaults) {
    gDefaults = defaults;
}

} // namespace Module_Preferences

namespace Module_Preferences {

void SetDefaultPreferences() {
    Dictionary defaults;
    defaults.Set(QStringLiteral("RecentFiles"), QStringLiteral("[]"));
    defaults.Set(QStringLiteral("LastUpdateCheck"), QStringLiteral("2000-01-01"));
    // The round trip through JSON leaves the defaults in the form that a parsed file would give.
    gDefaults = Json::Parse(Json::GenerateExpanded(Variant(defaults))).DictionaryValue();
}

void InitializePreferences(const QString& appName) {
    Initialize(appName);
    SetDefaultPreferences();
    // The defaults must exist before Load, since the fallback parses them back from JSON text.
    if (!gPreferences->Load())
        gPreferences->LoadDefaultPrefs(Json::GenerateExpanded(Variant(gDefaults)));
}

} // namespace Module_Preferences
