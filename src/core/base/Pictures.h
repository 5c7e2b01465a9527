// The program's named pictures, loaded from the resources on first use and kept for the run.
#pragma once

#include <QImage>
#include <QString>

namespace Pictures {

// A null image when the resources hold no picture of that name; the next call tries again.
QImage Load(const QString& name);

inline QImage iconadd() {
    return Load(QStringLiteral("iconadd"));
}
inline QImage iconremove() {
    return Load(QStringLiteral("iconremove"));
}
inline QImage iconcollection() {
    return Load(QStringLiteral("iconcollection"));
}
inline QImage icontrashcan() {
    return Load(QStringLiteral("icontrashcan"));
}
inline QImage iconcalendar() {
    return Load(QStringLiteral("iconcalendar"));
}
inline QImage rainbowtamsel() {
    return Load(QStringLiteral("rainbowtamsel"));
}
inline QImage Plenmoorlogo() {
    return Load(QStringLiteral("Plenmoorlogo"));
}
inline QImage ExportRegistrars() {
    return Load(QStringLiteral("ExportRegistrars"));
}
inline QImage CopyRegistrarData() {
    return Load(QStringLiteral("CopyRegistrarData"));
}
inline QImage RegistrarLeave() {
    return Load(QStringLiteral("RegistrarLeave"));
}
inline QImage RegistrarLeaveSelectandCopy() {
    return Load(QStringLiteral("RegistrarLeaveSelectandCopy"));
}

} // namespace Pictures
