// The file types the program declares or uses, and their registration with the desktop.
#pragma once

#include <QString>
#include <QStringList>

struct FileType {
    // The code name other programs and the desktop know the type by; never shown to a user.
    QString Name;
    // What a user reads in a file dialog, e.g. "Plenmoor roster".
    QString DisplayName;
    QString Extensions; // ".a;.b"
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = true;
    QString ConformsTo;
    QString UTI;

    QStringList ExtensionList() const;
    // A name filter for file dialogs, e.g. "Plenmoor roster (*.qvdblite)".
    QString DialogFilter() const;
    // Registers the type on first use and gives its Name.
    QString ToString() const;
    bool IsRegistered() const { return mRegistered; }

private:
    mutable bool mRegistered = false;
};

namespace ImageFileTypes {
void Initialize();
const FileType& Jpeg();
const FileType& Png();
} // namespace ImageFileTypes

namespace FileTypes1 {
void Initialize();
const FileType& PlenmoorDatabase();
const FileType& Any();
const FileType& CSV();
const FileType& Text();
} // namespace FileTypes1

namespace DocFileTypes {
void Initialize();
const FileType& Pdf();
const FileType& Text();
} // namespace DocFileTypes

// The document extension, ".qvdblite".
QString DocumentExtension();
