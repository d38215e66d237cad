// velmora-screenshot: renders the window, with the square of one order on show, into a PNG file.
// Runs without a display (Qt's offscreen platform), so it works on a build machine.
//
//   velmora-screenshot <file.png> [order] [--about]

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <cstdio>
#include <memory>

#include "app/app_identity.h"
#include "app/error_report.h"
#include "app/main_form.h"
#include "app/numeric_edit.h"

namespace {

// No one is there to close a message box: errors go to the standard error stream instead.
class TPrintedErrors : public kalo::app::IErrorReport {
public:
    void ShowError(QWidget*, const QString& message) override {
        std::fprintf(stderr, "velmora-screenshot: %s\n", qPrintable(message));
        Failed = true;
    }
    bool Failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kalo::app::SetUpApplication();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: velmora-screenshot <file.png> [order] [--about]\n");
        return 2;
    }
    const QString file = arguments.at(1);
    const QString order = arguments.size() > 2 && arguments.at(2) != QStringLiteral("--about") ? arguments.at(2)
                                                                                                 : QStringLiteral("3");
    const bool about = arguments.contains(QStringLiteral("--about"));

    kalo::app::TForm1 form;
    auto errorsOwner = std::make_unique<TPrintedErrors>();
    const TPrintedErrors& errors = *errorsOwner;
    form.SetErrorReport(std::move(errorsOwner));
    form.show();
    form.findChild<kalo::app::TNumericEdit*>(QStringLiteral("TLado"))->SetText(order);
    form.findChild<QPushButton*>(QStringLiteral("Gerar"))->click();
    if (about) form.findChild<QPushButton*>(QStringLiteral("Sobre"))->click();
    QApplication::processEvents();
    if (errors.Failed) return 1;

    if (!form.grab().save(file, "PNG")) {
        std::fprintf(stderr, "velmora-screenshot: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
