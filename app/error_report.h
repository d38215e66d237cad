#pragma once
// Where the errors of a command end up: a message box over the window, after which the program goes
// on. Behind an interface so tests can collect the messages instead.

#include <QString>

class QWidget;

namespace kalo::app {

class IErrorReport {
public:
    virtual ~IErrorReport() = default;
    virtual void ShowError(QWidget* owner, const QString& message) = 0;
};

// A modal error box titled with the program's title, showing the message as it is.
class TMessageBoxErrorReport : public IErrorReport {
public:
    void ShowError(QWidget* owner, const QString& message) override;
};

}  // namespace kalo::app
