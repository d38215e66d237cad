#include "app/url_opener.h"

#include <QDesktopServices>

namespace kalo::app {

void TDesktopUrlOpener::Open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace kalo::app
