/*
 * Blocks in a modal critical box until the user has dismissed the message.
 */
#include "app/error_report.h"

#include <QMessageBox>

#include "app/app_settings.h"

namespace kalo::app {

void TMessageBoxErrorReport::ShowError(QWidget* owner, const QString& message) {
    QMessageBox::critical(owner, AppTitle(), message);
}

}  // namespace kalo::app
