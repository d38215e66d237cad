#pragma once
// A status bar of text panels side by side. Each panel has a fixed width, or stretches over what the
// others leave; a click on a panel reports its index.

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace kalo::app {

class TStatusBar : public QWidget {
public:
    static constexpr int kStretch = -1;

    explicit TStatusBar(QWidget* parent = nullptr);

    // Width in pixels, or kStretch. Returns the new panel's index.
    int AddPanel(int width, const QString& text);
    int GetPanelCount() const { return static_cast<int>(FPanels.size()); }
    QString GetPanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    // Shows the panel as a link: underlined, in the link colour, with the pointing-hand cursor.
    void SetPanelLink(int index, bool link);
    // The panel's place in the bar's coordinates.
    QRect GetPanelRect(int index) const;

    std::function<void(int index)> OnPanelClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* FLayout;
    std::vector<QLabel*> FPanels;  // owned by the bar as Qt children
};

}  // namespace kalo::app
