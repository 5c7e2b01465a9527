/*
 * Holds one update offer, as read from the update packet's JSON. Its fields come in through a
 * static property table whose getters and setters cast the record back to this class;
 * JSONToProperties uses the table, and the five per-platform binaries are read by key. Release
 * notes that start with a URL, and an image URL, are fetched on demand through a socket the entry
 * owns; when a fetch succeeds, the entry keeps the result and emits ReleaseNotesReceived or
 * ImageReceived. Validity, stage and version helpers read the Version string, and ConvertToJSON
 * writes the binaries back under the same keys the constructor reads.
 */
#include "core/update/UpdateInformation.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/update/HTTPSocketAsync.h"
#include "core/update/VeskException.h"
#include "core/update/VeskHelpers.h"
#include "core/update/VeskLocale.h"
#include "core/update/VeskLog.h"
#include "core/update/VeskVersion.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace Vesk {

namespace {

// Release notes and pictures are a few megabytes at most, and arrive within a minute or not at all.
std::unique_ptr<HTTPSocketAsync> PageSocket() {
    // Both page sockets get the same 8 MiB size limit and 60 s deadline.
    auto socket = std::make_unique<HTTPSocketAsync>();
    socket->MaxBytes = 8 * 1024 * 1024;
    socket->DeadlineMs = 60000;
    return socket;
}

const QString& NoInfoHTML() {
    // Built once on first use and shared by every entry: the bold "no information" text shown for
    // blank notes.
    static const QString text =
        QStringLiteral("<b>") + VeskLocale::kNoUpdateInfoMessage() + QStringLiteral("</b>");
    return text;
}

bool BinaryNeedsExecutableName(const QString& name) {
    // Every binary needs an executable name except the Mac one, recognised by its "Mac" prefix.
    return !name.startsWith(QLatin1String("Mac"), Qt::CaseInsensitive);
}

QString PlatformLabel(const QString& key) {
    // Matches on prefix, so "WindowsBinary64bit" and "WindowsBinary" both read "Windows"; any
    // other key throws.
    if (key.startsWith(QLatin1String("Mac"), Qt::CaseInsensitive))
        return QStringLiteral("Mac");
    if (key.startsWith(QLatin1String("Win"), Qt::CaseInsensitive))
        return QStringLiteral("Windows");
    if (key.startsWith(QLatin1String("Lin"), Qt::CaseInsensitive))
        return QStringLiteral("Linux");
    throw VeskException(QStringLiteral("Unknown platform"),
                        QStringLiteral("Vesk.UpdateInformation.IsInvalid"));
}

bool IsSuccess(int httpStatus) {
    // Any 2xx status counts, e.g. 200 or 203.
    return httpStatus >= 200 && httpStatus < 300;
}

} // namespace

UpdateInformation::UpdateInformation() = default;

UpdateInformation::UpdateInformation(const Dictionary& data) {
    // Plain fields first, through the property table; then each binary key that is present becomes
    // a BinaryInformation, and absent keys are skipped.
    JSONToProperties(data, *this);
    for (const QString& name : BinaryNames()) {
        const Variant* value = data.Find(name);
        if (!value)
            continue;
        Binaries().Set(name, std::make_shared<BinaryInformation>(BinaryNeedsExecutableName(name),
                                                                 value->DictionaryValue()));
    }
}

std::shared_ptr<UpdateInformation> UpdateInformation::CloneFrom(const Information& source) {
    // A new, empty entry filled by CopyFrom; CloneConstructor is the virtual form of the same
    // copy.
    auto copy = std::make_shared<UpdateInformation>();
    copy->CopyFrom(source);
    return copy;
}

InformationPtr UpdateInformation::CloneConstructor(const Information& source) const {
    return CloneFrom(source);
}

UpdateInformation::~UpdateInformation() {
    DropSocket(mImageSocket);
    DropSocket(mReleaseNotesSocket);
}

void UpdateInformation::DropSocket(std::unique_ptr<HTTPSocketAsync>& socket) {
    if (!socket)
        return;
    // Stops the transfer, then cuts its signals to this entry so a page that is already queued
    // cannot reach it, and only then frees the socket.
    socket->Disconnect();
    socket->disconnect(this);
    socket.reset();
}

void UpdateInformation::SetReleaseNotes(const QString& notes) {
    // Also drops earlier fetched notes, so they cannot hide the notes just set.
    mReleaseNotes = notes;
    mReleaseNotesFromURL.clear();
    // Case-insensitive and multi-line, without dot-all. After any leading spaces the notes begin
    // either with a bare "http..." token that ends its line, or with "<!-- http... -->". The
    // branch-reset group makes either form capture 1, and capture 2 is everything after it.
    static const QRegularExpression urlSplitter(QStringLiteral(
        R"((?mi-Us)\A\x20*(?|(?:(http[^\s]+)\x20*\R)|(?:<!--\s*(http[^\s]*)\s*-->))([\s\S]*))"));
    const QRegularExpressionMatch match = urlSplitter.match(notes);
    if (!match.hasMatch()) {
        // Notes with no leading URL are kept as given; only blank ones become the placeholder.
        if (notes.trimmed().isEmpty())
            mReleaseNotes = NoInfoHTML();
        return;
    }
    const QString url = match.captured(1).trimmed();
    const QString rest = match.captured(2).trimmed();
    // The socket is made and connected once and reused by later calls, so only one handler is ever
    // connected.
    if (!mReleaseNotesSocket) {
        mReleaseNotesSocket = PageSocket();
        connect(mReleaseNotesSocket.get(), &HTTPSocketAsync::PageReceived, this,
                &UpdateInformation::ReleaseNotesSocket_PageReceived);
    }
    mReleaseNotesSocket->Get(url);
    // Notes that are only the URL show the placeholder until the fetched ones arrive.
    mReleaseNotes = rest.isEmpty() ? NoInfoHTML() : rest;
}

QString UpdateInformation::DisplayReleaseNotes() const {
    return mReleaseNotesFromURL.isEmpty() ? mReleaseNotes : mReleaseNotesFromURL;
}

void UpdateInformation::ReleaseNotesSocket_PageReceived(const QString&, int httpStatus,
                                                        const QByteArray& content) {
    // An error page is no release notes.
    if (!IsSuccess(httpStatus))
        return;
    // Finds the first <meta charset="..."> or <meta charset='...'>, case-insensitively.
    static const QRegularExpression charSetFinder(QStringLiteral(R"(<meta charset *= *["']([^"']+))"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns every byte into one character, so the charset tag can be found in content of
    // any encoding.
    const QRegularExpressionMatch match = charSetFinder.match(QString::fromLatin1(content));
    // The notes are read in the one encoding they declare, or as UTF-8; bytes that do not fit it are no
    // notes, rather than notes other than those the server sent.
    std::optional<QString> text;
    if (match.hasMatch()) {
        // An encoding name that Qt does not know leaves text empty, and the bytes are then read as
        // UTF-8 instead.
        QStringDecoder decoder(match.captured(1).trimmed().toLatin1().constData());
        if (decoder.isValid()) {
            text = decoder(content);
            if (decoder.hasError())
                return;
        }
    }
    if (!text)
        text = Module_Global::Utf8Text(content);
    if (!text)
        return;
    // Blank fetched notes are ignored, so the notes from the packet, or the placeholder, stay on
    // show.
    if (text->trimmed().isEmpty())
        return;
    mReleaseNotesFromURL = *text;
    emit ReleaseNotesReceived();
}

QImage UpdateInformation::Image() {
    // A picture that has already arrived is returned without a request.
    if (!mImage.isNull())
        return mImage;
    const QString url = ImageURL.trimmed();
    if (url.isEmpty())
        return {};
    try {
        // Until the picture arrives, every call returns a null image and issues a new Get on the
        // same socket.
        if (!mImageSocket) {
            mImageSocket = PageSocket();
            connect(mImageSocket.get(), &HTTPSocketAsync::PageReceived, this,
                    &UpdateInformation::ImageSocket_PageReceived);
        }
        mImageSocket->Get(url);
    } catch (const RuntimeException& error) {
        Log(QStringLiteral("Vesk.UpdateInformation.Image"), error.Message());
    }
    return mImage;
}

void UpdateInformation::ImageSocket_PageReceived(const QString& url, int httpStatus,
                                                 const QByteArray& content) {
    if (!IsSuccess(httpStatus) || content.isEmpty())
        return;
    QImage picture = QImage::fromData(content);
    if (picture.isNull()) {
        // No event: the window would answer it by reading Image, which would fetch again.
        Log(QStringLiteral("Vesk.UpdateInformation.ImageSocket_PageReceived"),
            url + QStringLiteral(" is no picture"));
        return;
    }
    // A scale of 2 gives a 400x400 picture a device pixel ratio of 2, so it is laid out at
    // 200x200; values of 1 or less leave it unscaled.
    if (ImageScale > 1)
        picture.setDevicePixelRatio(static_cast<qreal>(ImageScale));
    mImage = picture;
    emit ImageReceived();
}

QStringList UpdateInformation::BinaryNames() {
    // The keys under which binaries are read from JSON, validated and written back; each begins
    // with Mac, Windows or Linux, so PlatformLabel accepts them all.
    return {QStringLiteral("MacBinary"), QStringLiteral("WindowsBinary"), QStringLiteral("LinuxBinary"),
            QStringLiteral("WindowsBinary64bit"), QStringLiteral("LinuxBinary64bit")};
}

RecordDictionary& UpdateInformation::Binaries() {
    // Created on first write, so an entry without binaries holds no dictionary at all.
    if (!mBinaries)
        mBinaries = std::make_shared<RecordDictionary>();
    return *mBinaries;
}

BinaryInformationPtr UpdateInformation::Binary(const QString& name) const {
    if (!mBinaries)
        return nullptr;
    // A missing dictionary or key gives null; the cast relies on every stored record having been
    // made as a BinaryInformation.
    return std::static_pointer_cast<BinaryInformation>(mBinaries->Find(name));
}

BinaryInformationPtr UpdateInformation::FetchBinary(const QString& name) {
    // Returns the existing binary or adds an empty one under that name, so later calls get the
    // same object.
    if (BinaryInformationPtr binary = Binary(name))
        return binary;
    auto binary = std::make_shared<BinaryInformation>(BinaryNeedsExecutableName(name));
    Binaries().Set(name, binary);
    return binary;
}

void UpdateInformation::RemoveBinary(const QString& name) {
    if (mBinaries)
        mBinaries->Remove(name);
}

BinaryInformationPtr UpdateInformation::PlatformBinary32bit() const {
    // Reads the Linux keys only: "LinuxBinary" here and "LinuxBinary64bit" below.
    return Binary(QStringLiteral("LinuxBinary"));
}

BinaryInformationPtr UpdateInformation::PlatformBinary64bit() const {
    return Binary(QStringLiteral("LinuxBinary64bit"));
}

BinaryInformationPtr UpdateInformation::PlatformBinaryAny() const {
    BinaryInformationPtr bits64 = PlatformBinary64bit();
    // Prefers the 64-bit build and falls back to the 32-bit one; null when neither is present.
    return bits64 ? bits64 : PlatformBinary32bit();
}

BinaryInformationPtr UpdateInformation::PlatformBinarySameBitness() const {
    return PlatformBinary64bit();
}

qint64 UpdateInformation::StageCode() const {
    // The first d, a or b anywhere in Version decides the stage: "1.2d4" gives 0, "1.2a4" 1,
    // "1.2b4" 2; "1.3.4 (232)" has none and gives 3.
    static const QRegularExpression stage(QStringLiteral("[dab]"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stage.match(Version);
    if (!match.hasMatch())
        return 3;
    const QChar letter = match.captured(0).at(0).toLower();
    return letter == QLatin1Char('d') ? 0 : letter == QLatin1Char('a') ? 1 : 2;
}

double UpdateInformation::VersionAsDouble() const {
    return VersionToDouble(Version);
}

bool UpdateInformation::IsInvalid(QString& reason) {
    // Accepts one to three dot-separated numbers, optionally followed by d, a or b with digits, or
    // by a space and a parenthesised number; "1.2.4b4" passes, while "1.2 b4" and "v1.2" fail.
    static const QRegularExpression versionForm(
        QStringLiteral(R"((?mi-Us)\A\d+(\.\d+){0,2}(?:[dab]\d+|\x20\(\d+\))?\z)"));
    if (!versionForm.match(Version).hasMatch()) {
        reason = VeskLocale::kVersionMustBeInFormReason() +
                 QStringLiteral(": 1, 1.2, 1.2.3, 1.2d4, 1.2a4, 1.2b4, 1.2.4b4, 1.3.4 (232), etc.");
        return true;
    }
    if (AppName.trimmed().isEmpty()) {
        reason = VeskLocale::kMissingAppNameReason();
        return true;
    }
    // The first invalid binary in BinaryNames order is the one reported, with its platform label
    // in front of its own reason.
    for (const QString& name : BinaryNames()) {
        const BinaryInformationPtr binary = Binary(name);
        if (binary && !binary->IsValid()) {
            reason = PlatformLabel(name) + QLatin1Char(' ') + VeskLocale::kBinaryInfoInvalidReason() +
                     QStringLiteral(": ") + binary->InvalidReason();
            return true;
        }
    }
    return false;
}

Dictionary UpdateInformation::ConvertToJSON() const {
    // Adds each present binary under its key, the same keys the constructor reads, so the written
    // JSON reads back into the same binaries.
    Dictionary json = Information::ConvertToJSON();
    for (const QString& name : BinaryNames()) {
        if (const BinaryInformationPtr binary = Binary(name))
            json.Set(name, binary->ToJSON());
    }
    return json;
}

} // namespace Vesk

namespace Vesk {

namespace {

using Entry = UpdateInformation;

const Entry& AsEntry(const Information& record) {
    // The static_cast holds only for records that are UpdateInformation; the table below is used
    // with such records.
    return static_cast<const Entry&>(record);
}

Entry& AsEntry(Information& record) {
    return static_cast<Entry&>(record);
}

PropertyInfo Property(const QString& name, const QString& typeName, bool isPublic, bool isComputed,
                      std::function<PropertyValue(const Information&)> get,
                      std::function<void(Information&, const PropertyValue&)> set = {}) {
    PropertyInfo property;
    property.name = name;
    property.typeName = typeName;
    property.isPublic = isPublic;
    property.isComputed = isComputed;
    property.get = std::move(get);
    property.set = std::move(set);
    return property;
}

PropertyInfo Text(const QString& name, QString Entry::*field) {
    // String fields read and write directly; the setter uses std::get, which throws
    // std::bad_variant_access for a value that is not plain.
    return Property(
        name, QStringLiteral("String"), true, false,
        [field](const Information& record) { return PropertyValue(Variant(AsEntry(record).*field)); },
        [field](Information& record, const PropertyValue& value) {
            AsEntry(record).*field = std::get<Variant>(value).StringValue();
        });
}

Variant PlainOf(const PropertyValue& value) {
    // Accepts only a plain Variant and throws TypeMismatchException for anything else, such as a
    // dictionary or a picture.
    if (const Variant* plain = std::get_if<Variant>(&value))
        return *plain;
    throw TypeMismatchException(QStringLiteral("The value is not a plain value"));
}

PropertyValue BinaryValue(const BinaryInformationPtr& binary) {
    return InformationPtr(binary);
}

} // namespace

const std::vector<PropertyInfo>& UpdateInformation::Properties() const {
    // Built once for all entries on first use: the base properties, then this class's public
    // fields, its private state, and its computed read-only values.
    static const std::vector<PropertyInfo> properties = [] {
        std::vector<PropertyInfo> list = BaseProperties();
        list.push_back(Text(QStringLiteral("AppName"), &Entry::AppName));
        list.push_back(Property(
            QStringLiteral("ImageScale"), QStringLiteral("Int64"), true, false,
            [](const Information& r) {
                return PropertyValue(Variant(static_cast<long long>(AsEntry(r).ImageScale)));
            },
            [](Information& r, const PropertyValue& v) {
                // IntegerValue reads the stored value as a whole number of type Int64.
                AsEntry(r).ImageScale = PlainOf(v).IntegerValue();
            }));
        list.push_back(Text(QStringLiteral("ImageURL"), &Entry::ImageURL));
        list.push_back(Text(QStringLiteral("MinimumRequiredVersion"), &Entry::MinimumRequiredVersion));
        // Marked computed, and writing it goes through SetReleaseNotes, so setting the notes can
        // start a URL fetch.
        list.push_back(Property(
            QStringLiteral("ReleaseNotes"), QStringLiteral("String"), true, true,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).ReleaseNotes())); },
            [](Information& r, const PropertyValue& v) {
                AsEntry(r).SetReleaseNotes(PlainOf(v).StringValue());
            }));
        list.push_back(Property(
            QStringLiteral("UseTransparency"), QStringLiteral("Boolean"), true, false,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).UseTransparency)); },
            [](Information& r, const PropertyValue& v) {
                AsEntry(r).UseTransparency = PlainOf(v).BooleanValue();
            }));
        list.push_back(Text(QStringLiteral("Version"), &Entry::Version));

        // Private fields: copied by a clone, never exported.
        const auto socket = [](const QString& name, std::unique_ptr<HTTPSocketAsync> Entry::*field) {
            return Property(
                name, QStringLiteral("Vesk.HTTPSocketAsync"), false, false,
                [field](const Information& r) {
                    // Exposes the raw socket pointer only as an opaque value; ownership stays with
                    // the entry.
                    return PropertyValue(OpaqueObject{(AsEntry(r).*field).get()});
                },
                [field](Information& r, const PropertyValue& v) {
                    // Only "none" can be copied into a socket field.
                    if (!std::get<OpaqueObject>(v).object)
                        AsEntry(r).DropSocket(AsEntry(r).*field);
                });
        };
        list.push_back(socket(QStringLiteral("ImageSocket"), &Entry::mImageSocket));
        list.push_back(Property(
            QStringLiteral("mBinaries"), QStringLiteral("Dictionary"), false, false,
            [](const Information& r) { return PropertyValue(AsEntry(r).mBinaries); },
            [](Information& r, const PropertyValue& v) {
                // Shares the dictionary rather than copying it, so two entries given the same
                // value hold the same binaries.
                AsEntry(r).mBinaries = std::get<std::shared_ptr<RecordDictionary>>(v);
            }));
        list.push_back(Property(
            QStringLiteral("mImage"), QStringLiteral("Picture"), false, false,
            [](const Information& r) { return PropertyValue(AsEntry(r).mImage); },
            [](Information& r, const PropertyValue& v) { AsEntry(r).mImage = std::get<QImage>(v); }));
        list.push_back(Property(
            QStringLiteral("mReleaseNotes"), QStringLiteral("String"), false, false,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).mReleaseNotes)); },
            [](Information& r, const PropertyValue& v) {
                AsEntry(r).mReleaseNotes = PlainOf(v).StringValue();
            }));
        list.push_back(Property(
            QStringLiteral("mReleaseNotesFromURL"), QStringLiteral("String"), false, false,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).mReleaseNotesFromURL)); },
            [](Information& r, const PropertyValue& v) {
                AsEntry(r).mReleaseNotesFromURL = PlainOf(v).StringValue();
            }));
        list.push_back(socket(QStringLiteral("ReleaseNotesSocket"), &Entry::mReleaseNotesSocket));

        // Computed and read-only.
        list.push_back(Property(
            QStringLiteral("ReleaseNotesFromURL"), QStringLiteral("String"), true, true,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).mReleaseNotesFromURL)); }));
        list.push_back(Property(
            QStringLiteral("DisplayReleaseNotes"), QStringLiteral("String"), true, true,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).DisplayReleaseNotes())); }));
        // Reading this property is not passive: with no picture yet, it starts a fetch, which is
        // why the record is cast away from const.
        list.push_back(Property(
            QStringLiteral("Image"), QStringLiteral("Picture"), true, true,
            [](const Information& r) { return PropertyValue(const_cast<Entry&>(AsEntry(r)).Image()); }));
        list.push_back(Property(
            QStringLiteral("PlatformBinary32bit"), QStringLiteral("Vesk.BinaryInformation"), true, true,
            [](const Information& r) { return BinaryValue(AsEntry(r).PlatformBinary32bit()); }));
        list.push_back(Property(
            QStringLiteral("PlatformBinary64bit"), QStringLiteral("Vesk.BinaryInformation"), true, true,
            [](const Information& r) { return BinaryValue(AsEntry(r).PlatformBinary64bit()); }));
        list.push_back(
            Property(QStringLiteral("PlatformBinaryAny"), QStringLiteral("Vesk.BinaryInformation"), true,
                     true, [](const Information& r) { return BinaryValue(AsEntry(r).PlatformBinaryAny()); }));
        list.push_back(Property(
            QStringLiteral("PlatformBinarySameBitness"), QStringLiteral("Vesk.BinaryInformation"), true, true,
            [](const Information& r) { return BinaryValue(AsEntry(r).PlatformBinarySameBitness()); }));
        list.push_back(Property(
            QStringLiteral("StageCode"), QStringLiteral("Int64"), true, true, [](const Information& r) {
                // Exported as Int64, from 0 (development) to 3 (final).
                return PropertyValue(Variant(static_cast<long long>(AsEntry(r).StageCode())));
            }));
        list.push_back(Property(
            QStringLiteral("VersionAsDouble"), QStringLiteral("Double"), true, true,
            [](const Information& r) { return PropertyValue(Variant(AsEntry(r).VersionAsDouble())); }));
        return list;
    }();
    return properties;
}

} // namespace Vesk
