// One offered version of the program: one object of the update list. Carries the version and its stage,
// the minimum version a running copy must have, release notes (inline HTML, or fetched from a URL named at
// their start), a picture fetched when first asked for, and one binary per platform key.
#pragma once

#include "core/update/BinaryInformation.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <memory>

namespace Vesk {

class HTTPSocketAsync;

class UpdateInformation : public QObject, public Information {
    Q_OBJECT
public:
    UpdateInformation();
    // Builds the entry from one element of the update list; the binaries' values must be JSON objects
    // (TypeMismatchException otherwise). A release-notes request may start here.
    explicit UpdateInformation(const Dictionary& data);
    // The clone constructor. Throws VeskException for a source of another class, or one with a request
    // client in use.
    static std::shared_ptr<UpdateInformation> CloneFrom(const Information& source);
    ~UpdateInformation() override;

    QString AppName;
    // Pixels per point of the picture; above 1 it is shown high-resolution.
    qint64 ImageScale = 1;
    QString ImageURL;
    QString MinimumRequiredVersion;
    bool UseTransparency = true;
    QString Version;

    QString ReleaseNotes() const { return mReleaseNotes; }
    // Notes led by a URL line ("http…" then a line break) or an HTML comment holding the URL start a
    // request there and keep only the text after it; blank notes become the "no information" placeholder.
    void SetReleaseNotes(const QString& notes);
    QString ReleaseNotesFromURL() const { return mReleaseNotesFromURL; }
    // The fetched notes once they have arrived, else the stored ones.
    QString DisplayReleaseNotes() const;

    // The picture, or a null image until it has arrived; each read before then starts the request anew.
    QImage Image();

    // The five binary keys in their fixed order: "MacBinary", "WindowsBinary", "LinuxBinary",
    // "WindowsBinary64bit", "LinuxBinary64bit".
    static QStringList BinaryNames();
    // Binaries by key; made empty on first use. Callers may change it.
    RecordDictionary& Binaries();
    BinaryInformationPtr Binary(const QString& name) const;
    // The binary under the key; a new empty one (needing an executable name unless the key is a "Mac" one)
    // is stored and returned when there is none.
    BinaryInformationPtr FetchBinary(const QString& name);
    void RemoveBinary(const QString& name);

    // This platform's builds: on Linux "LinuxBinary" (32-bit) and "LinuxBinary64bit".
    BinaryInformationPtr PlatformBinary32bit() const;
    BinaryInformationPtr PlatformBinary64bit() const;
    BinaryInformationPtr PlatformBinaryAny() const;
    // The build of the running program's bitness (64-bit).
    BinaryInformationPtr PlatformBinarySameBitness() const;

    // 0 development, 1 alpha, 2 beta, 3 final: the first of the letters d, a, b in the version decides.
    qint64 StageCode() const;
    // Throws VeskException for a malformed version.
    double VersionAsDouble() const;

    Dictionary ConvertToJSON() const override;
    Dictionary ToJSON() const { return ConvertToJSON(); }

    QString ClassName() const override { return QStringLiteral("Vesk.UpdateInformation"); }
    const std::vector<PropertyInfo>& Properties() const override;

signals:
    void ReleaseNotesReceived();
    void ImageReceived();

protected:
    bool IsInvalid(QString& reason) override;
    InformationPtr CloneConstructor(const Information& source) const override;

private:
    void ReleaseNotesSocket_PageReceived(const QString& url, int httpStatus, const QByteArray& content);
    void ImageSocket_PageReceived(const QString& url, int httpStatus, const QByteArray& content);
    void DropSocket(std::unique_ptr<HTTPSocketAsync>& socket);

    std::unique_ptr<HTTPSocketAsync> mImageSocket;
    std::unique_ptr<HTTPSocketAsync> mReleaseNotesSocket;
    std::shared_ptr<RecordDictionary> mBinaries;
    QImage mImage;
    QString mReleaseNotes;
    QString mReleaseNotesFromURL;
};

using UpdateInformationPtr = std::shared_ptr<UpdateInformation>;

} // namespace Vesk
