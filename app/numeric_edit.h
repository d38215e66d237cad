#pragma once
// An edit box for whole numbers. Typing is limited to digits; the text can still be set to anything,
// which the owner's conversion then reports. Events: every text change (typed or set), a click, and a
// validation when the box loses focus to another control of the window.

#include <QLineEdit>
#include <functional>

namespace kalo::app {

class TNumericEdit : public QLineEdit {
public:
    explicit TNumericEdit(QWidget* parent = nullptr);

    QString GetText() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    std::function<void()> OnChange;
    std::function<void()> OnClick;
    // Runs after an empty text has become "0".
    std::function<void()> OnValueValidate;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kalo::app
