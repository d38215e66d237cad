// velmora-quadrados: the window that builds, shows and saves magic squares.

#include <QApplication>

#include "app/app_identity.h"
#include "app/main_form.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kalo::app::SetUpApplication();
    kalo::app::TForm1 form;
    form.show();
    return QApplication::exec();
}
