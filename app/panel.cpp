#include "app/panel.h"

#include <QMouseEvent>

namespace kalo::app {

TPanel::TPanel(QWidget* parent, TBevel bevel) : QFrame(parent) {
    SetBevel(bevel);
}

void TPanel::SetBevel(TBevel bevel) {
    FBevel = bevel;
    switch (bevel) {
        case TBevel::None: setFrameStyle(QFrame::NoFrame); break;
        case TBevel::Raised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
        case TBevel::Lowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    }
    setLineWidth(1);
}

QColor TPanel::GetColor() const {
    return palette().color(QPalette::Window);
}

void TPanel::SetColor(const QColor& color) {
    QPalette face = palette();
    face.setColor(QPalette::Window, color);
    setPalette(face);
    setAutoFillBackground(true);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

}  // namespace kalo::app
