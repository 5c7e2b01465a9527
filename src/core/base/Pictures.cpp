/*
 * Loads named PNG pictures from the compiled-in resources, registering those on the first call and
 * caching each picture found.
 */
#include "core/base/Pictures.h"

#include <QHash>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this global helper.
static void InitPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace Pictures {

QImage Load(const QString& name) {
    static bool resourcesReady = false;
    if (!resourcesReady) {
        InitPictureResources();
        resourcesReady = true;
    }
    static QHash<QString, QImage> gLoaded;
    auto found = gLoaded.constFind(name);
    if (found != gLoaded.constEnd())
        return *found;
    QImage picture(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
    // Only found pictures are cached, so a missing name is looked up again next time.
    if (!picture.isNull())
        gLoaded.insert(name, picture);
    return picture;
}

} // namespace Pictures
