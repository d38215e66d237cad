#pragma once
// A plain panel: a face colour, an optional bevel and a click event.

#include <QColor>
#include <QFrame>
#include <functional>

namespace kalo::app {

class TPanel : public QFrame {
public:
    enum class TBevel { None, Raised, Lowered };

    explicit TPanel(QWidget* parent = nullptr, TBevel bevel = TBevel::None);

    TBevel GetBevel() const { return FBevel; }
    void SetBevel(TBevel bevel);

    QColor GetColor() const;
    void SetColor(const QColor& color);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TBevel FBevel = TBevel::None;
};

}  // namespace kalo::app
