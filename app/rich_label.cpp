#include "app/rich_label.h"

#include <QMouseEvent>

namespace kalo::app {

TRichLabel::TRichLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text is there to be read, and a click anywhere on it is the label's own event.
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TRichLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

}  // namespace kalo::app
