// One downloadable build of an offered update: where to get it, its MD5 digest and, where the download
// holds the program under a name of its own, the executable's name.
#pragma once

#include "core/update/Information.h"

namespace Vesk {

class BinaryInformation : public Information {
public:
    explicit BinaryInformation(bool isExecutableNameRequired);
    // Fills URL, Hash and ExecutableName from the JSON object's keys of those names.
    BinaryInformation(bool isExecutableNameRequired, const Dictionary& data);
    // The clone constructor. Throws VeskException for a source of another class.
    static std::shared_ptr<BinaryInformation> CloneFrom(const Information& source);

    QString URL;
    // The file's MD5 digest in hexadecimal.
    QString Hash;
    QString ExecutableName;

    bool IsExecutableNameRequired() const { return mIsExecutableNameRequired; }
    // The last piece of the URL after "/", percent-decoded; a query stays.
    QString FileName() const;
    // "Hash" and "URL", and "ExecutableName" when it is not empty.
    Dictionary ToJSON() const;

    QString ClassName() const override { return QStringLiteral("Vesk.BinaryInformation"); }
    const std::vector<PropertyInfo>& Properties() const override;

protected:
    bool IsInvalid(QString& reason) override;
    InformationPtr CloneConstructor(const Information& source) const override;

private:
    BinaryInformation() = default;
    bool mIsExecutableNameRequired = false;
};

using BinaryInformationPtr = std::shared_ptr<BinaryInformation>;

} // namespace Vesk
