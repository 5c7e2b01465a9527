/*
 * Describes one downloadable build through a property table that names each field with a getter
 * and, where it can be set, a setter. The JSON constructor sets the executable-name flag before
 * JSONToProperties fills the text fields, and CloneFrom starts from the private default
 * constructor before CopyFrom fills it in. IsInvalid reads that flag; FileName derives a download
 * name from URL.
 */
#include "core/update/BinaryInformation.h"

#include "core/update/VeskHelpers.h"
#include "core/update/VeskLocale.h"

namespace Vesk {

BinaryInformation::BinaryInformation(bool isExecutableNameRequired)
    : mIsExecutableNameRequired(isExecutableNameRequired) {}

BinaryInformation::BinaryInformation(bool isExecutableNameRequired, const Dictionary& data)
    : BinaryInformation(isExecutableNameRequired) {
    JSONToProperties(data, *this);
}

std::shared_ptr<BinaryInformation> BinaryInformation::CloneFrom(const Information& source) {
    std::shared_ptr<BinaryInformation> copy(new BinaryInformation());
    copy->CopyFrom(source);
    return copy;
}

InformationPtr BinaryInformation::CloneConstructor(const Information& source) const {
    return CloneFrom(source);
}

const std::vector<PropertyInfo>& BinaryInformation::Properties() const {
    // Built once on first call and shared by every instance: the base class's properties, then
    // three strings, the hidden flag and the computed name.
    static const std::vector<PropertyInfo> properties = [] {
        std::vector<PropertyInfo> list = BaseProperties();
        // Wraps a QString member pointer in a String property whose setter stores the value's
        // string form.
        const auto text = [](const QString& name, QString BinaryInformation::*field) {
            PropertyInfo property;
            property.name = name;
            property.typeName = QStringLiteral("String");
            property.get = [field](const Information& record) {
                return PropertyValue(Variant(static_cast<const BinaryInformation&>(record).*field));
            };
            property.set = [field](Information& record, const PropertyValue& value) {
                static_cast<BinaryInformation&>(record).*field = Plain(value).StringValue();
            };
            return property;
        };
        list.push_back(text(QStringLiteral("URL"), &BinaryInformation::URL));
        list.push_back(text(QStringLiteral("Hash"), &BinaryInformation::Hash));
        list.push_back(text(QStringLiteral("ExecutableName"), &BinaryInformation::ExecutableName));
        PropertyInfo required;
        required.name = QStringLiteral("IsExecutableNameRequired");
        required.typeName = QStringLiteral("Boolean");
        // Not public, but still readable and settable through the table.
        required.isPublic = false;
        required.get = [](const Information& record) {
            return PropertyValue(
                Variant(static_cast<const BinaryInformation&>(record).mIsExecutableNameRequired));
        };
        required.set = [](Information& record, const PropertyValue& value) {
            static_cast<BinaryInformation&>(record).mIsExecutableNameRequired = Plain(value).BooleanValue();
        };
        list.push_back(required);
        PropertyInfo fileName;
        fileName.name = QStringLiteral("FileName");
        fileName.typeName = QStringLiteral("String");
        // Computed from URL: a getter and no setter.
        fileName.isComputed = true;
        fileName.get = [](const Information& record) {
            return PropertyValue(Variant(static_cast<const BinaryInformation&>(record).FileName()));
        };
        list.push_back(fileName);
        return list;
    }();
    return properties;
}

bool BinaryInformation::IsInvalid(QString& reason) {
    // Checked in this order, and the first missing field gives the reason; text of only spaces
    // counts as missing.
    if (Hash.trimmed().isEmpty()) {
        reason = VeskLocale::kMissingReason() + QStringLiteral(" Hash");
        return true;
    }
    if (URL.trimmed().isEmpty()) {
        reason = VeskLocale::kMissingReason() + QStringLiteral(" URL");
        return true;
    }
    // ExecutableName is needed only when the flag is set.
    if (mIsExecutableNameRequired && ExecutableName.trimmed().isEmpty()) {
        reason = VeskLocale::kMissingReason() + QStringLiteral(" Executable Name");
        return true;
    }
    return false;
}

QString BinaryInformation::FileName() const {
    if (URL.isEmpty())
        return {};
    // With no slash, lastIndexOf gives -1 and the whole URL is the piece. Example: a URL ending in
    // /dl/My%20App.zip gives My App.zip.
    const QString piece = URL.mid(URL.lastIndexOf(QLatin1Char('/')) + 1);
    QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(piece.toUtf8()));
    // The download is saved under this name: an encoded "/" must not lead it out of its folder.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // A piece decoding to . or .. alone names no file and gives an empty name, as an empty URL
    // does.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

Dictionary BinaryInformation::ToJSON() const {
    Dictionary json;
    json.Set(QStringLiteral("Hash"), Hash);
    json.Set(QStringLiteral("URL"), URL);
    if (!ExecutableName.isEmpty())
        json.Set(QStringLiteral("ExecutableName"), ExecutableName);
    return json;
}

} // namespace Vesk
