#include "app/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kalo::app {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent), FLayout(new QHBoxLayout(this)) {
    FLayout->setContentsMargins(0, 2, 0, 0);
    FLayout->setSpacing(2);
}

int TStatusBar::AddPanel(int width, const QString& text) {
    auto* panel = new QLabel(text, this);
    panel->setObjectName(objectName() + QStringLiteral("Panel%1").arg(FPanels.size()));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setTextFormat(Qt::PlainText);
    // A label with plain, non-interactive text ignores mouse events, so clicks reach the bar, which
    // knows the panel's index.
    if (width == kStretch) {
        panel->setMinimumWidth(0);
        FLayout->addWidget(panel, 1);
    } else {
        panel->setFixedWidth(width);
        FLayout->addWidget(panel, 0);
    }
    FPanels.push_back(panel);
    return static_cast<int>(FPanels.size()) - 1;
}

QString TStatusBar::GetPanelText(int index) const {
    return FPanels.at(static_cast<std::size_t>(index))->text();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    FPanels.at(static_cast<std::size_t>(index))->setText(text);
}

void TStatusBar::SetPanelLink(int index, bool link) {
    QLabel* panel = FPanels.at(static_cast<std::size_t>(index));
    QFont font = panel->font();
    font.setUnderline(link);
    panel->setFont(font);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::WindowText, link ? palette().color(QPalette::Link) : palette().color(QPalette::WindowText));
    panel->setPalette(colours);
    panel->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QRect TStatusBar::GetPanelRect(int index) const {
    return FPanels.at(static_cast<std::size_t>(index))->geometry();
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !OnPanelClick) return;
    const QPoint at = event->position().toPoint();
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        if (FPanels[i]->geometry().contains(at)) {
            OnPanelClick(static_cast<int>(i));
            return;
        }
    }
}

}  // namespace kalo::app
