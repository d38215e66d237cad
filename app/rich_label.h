#pragma once
// A label that shows rich text without word wrap and reports clicks on it.

#include <QLabel>
#include <functional>

namespace kalo::app {

class TRichLabel : public QLabel {
public:
    explicit TRichLabel(QWidget* parent = nullptr);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kalo::app
