// The documents that the save benchmarks write, made the open document of this process, and one saved
// into a folder of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace BenchDocuments {

using Builder = void (*)();

// Terms whose roster texts add up to about 5 MB.
void BuildFiveMegabytes();
// Four times as many, about 20 MB.
void BuildTwentyMegabytes();
// A roster document as a roster maker keeps it: 60 registrars with 200 leave rows, and one half-year term
// with its daily roster; about 170 KB.
void BuildSmall();

// The builder of that name ("small", "five-megabytes", "twenty-megabytes"), so that another process can make
// the same document; null for any other name.
Builder ByName(const QByteArray& name);

// The document built, then saved once into a folder of its own.
struct SavedDocument {
    QTemporaryDir dir;
    QString path;
    explicit SavedDocument(Builder build = BuildFiveMegabytes);
};

} // namespace BenchDocuments
