#include "app/app_identity.h"

#include <QApplication>
#include <QDir>

#include "app/app_settings.h"

namespace kalo::app {

QIcon AppIcon() {
    // One rendering per size; the icon reads each one's size from the image and serves the nearest.
    const QDir renderings(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString& name : renderings.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(renderings.filePath(name));
    return icon;
}

void SetUpApplication() {
    QApplication::setApplicationName(AppTitle());
    QGuiApplication::setDesktopFileName(AppId());
    QApplication::setWindowIcon(AppIcon());
}

}  // namespace kalo::app
