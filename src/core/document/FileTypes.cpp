/*
 * Defines the program's fixed file types: name, display name, semicolon-separated extensions, Mac
 * type and creator, whether the type is imported, what it conforms to, and its UTI. Each type is a
 * function-local static, made on its first call. Three groups cover pictures, the program's own
 * rosters and data, and documents. Each group's Initialize calls ToString on its types to build
 * and mark them, and its accessors hand out those same objects. The two plain-text types share
 * their extensions and differ only in Mac creator, so each group refers to its own.
 */
#include "core/document/FileTypes.h"

namespace {

// Both plain-text types use this list, so they always accept the same extensions.
const char* const kTextExtensions =
    ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt";

// Copies each Latin-1 literal into its matching field, so every table entry below is one call with
// its values in a fixed order.
FileType Make(const char* name, const char* displayName, const char* extensions, const char* macType,
              const char* macCreator, bool imported, const char* conformsTo, const char* uti) {
    FileType type;
    type.Name = QString::fromLatin1(name);
    type.DisplayName = QString::fromLatin1(displayName);
    type.Extensions = QString::fromLatin1(extensions);
    type.MacType = QString::fromLatin1(macType);
    type.MacCreator = QString::fromLatin1(macCreator);
    type.Imported = imported;
    type.ConformsTo = QString::fromLatin1(conformsTo);
    type.UTI = QString::fromLatin1(uti);
    return type;
}

// Built on first use as well as by the initialisers, so a caller can never see an empty type.
FileType& Jpeg() {
    static FileType t = Make("image/jpeg", "JPEG picture", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "", true,
                             "public.image, public.data", "public.jpeg");
    return t;
}
FileType& Png() {
    static FileType t =
        Make("image/png", "PNG picture", ".png", "PNGf", "", true, "public.image, public.data", "public.png");
    return t;
}
FileType& Database() {
    static FileType t = Make("PlenmoorDatabase", "Plenmoor roster", ".qvdblite", "", "", false,
                             ", public.data", "org.plenmoor.qvdblite");
    return t;
}
FileType& Any() {
    static FileType t =
        Make("special/any", "Any file", ".*", "????", "", true, ", public.data", "public.data");
    return t;
}
FileType& Csv() {
    static FileType t = Make("csv", "CSV text", ".csv", "", "", true, ", public.data", "");
    return t;
}
FileType& Text1() {
    static FileType t = Make("text/plain", "Plain text", kTextExtensions, "TEXT", "", true,
                             "public.content, public.data", "public.text");
    return t;
}
FileType& Pdf() {
    static FileType t = Make("application/pdf", "PDF document", ".pdf", "PDF ", "prvw", true,
                             "public.data, public.composite-content", "com.adobe.pdf");
    return t;
}
FileType& Text2() {
    static FileType t = Make("text/plain", "Plain text", kTextExtensions, "TEXT", "????", true,
                             "public.content, public.data", "public.text");
    return t;
}

} // namespace

// SkipEmptyParts keeps a doubled or trailing ';' from producing an empty extension; for example,
// ".jfif;.jpe;.jpeg;.jpg" gives four entries.
QStringList FileType::ExtensionList() const {
    return Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Puts '*' before each extension and joins them with spaces; for example, the JPEG type gives
// "JPEG picture (*.jfif *.jpe *.jpeg *.jpg)".
QString FileType::DialogFilter() const {
    QStringList patterns;
    for (const QString& extension : ExtensionList())
        patterns << QLatin1Char('*') + extension;
    return DisplayName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Sets mRegistered inside a const method, which the language allows only for a mutable member, and
// answers Name unchanged.
QString FileType::ToString() const {
    // On this desktop the types are declared by the installed MIME package and desktop entry
    // (resources/), so registering only marks the type as known to the running program.
    mRegistered = true;
    return Name;
}

namespace ImageFileTypes {
// Each call makes the type's static if needed and marks it, so repeating Initialize or calling the
// groups in any order has the same effect.
void Initialize() {
    ::Jpeg().ToString();
    ::Png().ToString();
}
const FileType& Jpeg() {
    return ::Jpeg();
}
const FileType& Png() {
    return ::Png();
}
} // namespace ImageFileTypes

namespace FileTypes1 {
void Initialize() {
    Database().ToString();
    ::Any().ToString();
    Csv().ToString();
    Text1().ToString();
}
const FileType& PlenmoorDatabase() {
    return Database();
}
const FileType& Any() {
    return ::Any();
}
const FileType& CSV() {
    return Csv();
}
const FileType& Text() {
    return Text1();
}
} // namespace FileTypes1

namespace DocFileTypes {
void Initialize() {
    ::Pdf().ToString();
    Text2().ToString();
}
const FileType& Pdf() {
    return ::Pdf();
}
const FileType& Text() {
    return Text2();
}
} // namespace DocFileTypes

// Answers the database type's whole Extensions string unsplit, which is the single ".qvdblite".
QString DocumentExtension() {
    return FileTypes1::PlenmoorDatabase().Extensions;
}
