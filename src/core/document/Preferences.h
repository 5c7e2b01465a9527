// The application's own key-value store: a JSON object in "<name>.pref" in the application-data folder.
#pragma once

#include "core/base/Exceptions.h"
#include "core/base/Variant.h"

#include <QString>
#include <memory>

namespace Module_Preferences {

class PreferenceNotFoundException : public RuntimeException {
public:
    explicit PreferenceNotFoundException(const QString& key)
        : RuntimeException(QStringLiteral("Preference value '") + key + QStringLiteral("' does not exist.")) {
    }
    QString TypeName() const override { return QStringLiteral("PreferenceNotFoundException"); }
};

class Prefs {
public:
    explicit Prefs(const QString& appName);

    // The key's value; a key the store lacks is copied from the defaults first.
    // Throws PreferenceNotFoundException when neither holds it.
    Variant Get(const QString& key);
    void Set(const QString& key, const Variant& value);
    // Reads the file into the store; false when there is no file or it is not a JSON object.
    bool Load();
    // Replaces the store's content with the JSON text. Throws JSONException.
    void LoadDefaultPrefs(const QString& json);
    // Writes the whole store, expanded, through a safe save. False when it could not be written.
    bool Save();

    QString FilePath() const { return mPreferencesFile; }
    Dictionary mPreferences;

private:
    QString mAppName;
    QString mPreferencesFile;
};

// The one store of the program; null before Initialize.
Prefs* Preferences();
void Initialize(const QString& appName);
Dictionary DefaultPrefs();
void SetDefaultPrefs(const Dictionary& defaults);

// The folder named after the program in the user's application-data folder, created on first use.
QString PrefFolder(const QString& appName);

} // namespace Module_Preferences

namespace Module_Preferences {
// Builds the defaults: "RecentFiles" "[]" and "LastUpdateCheck" "2000-01-01".
void SetDefaultPreferences();
// Creates the store for the program, builds the defaults and loads the file; without a readable file the
// store starts as a copy of the defaults.
void InitializePreferences(const QString& appName);
} // namespace Module_Preferences
