#pragma once
// An edit box for whole numbers. Typing is limited to digits; the text can still be set to anything,
// which the owner's conversion then reports. Events: every text change (typed or set), a click, a
// validation when the box loses focus to another control of the window, and Enter.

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
    // Enter or Return, after an empty text has become "0" as on leaving the box. The box keeps the
    // focus, so the owner validates here what it would validate on leaving.
    std::function<void()> OnEnter;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EmptyIsZero();
};

}  // namespace kalo::app
