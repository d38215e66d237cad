#pragma once
// Opening an address with the desktop's handler for it (the browser for web pages). Behind an
// interface so tests can see what would be opened without starting anything.

#include <QUrl>

namespace kalo::app {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // The result is not reported: a desktop without a handler simply opens nothing.
    virtual void Open(const QUrl& url) = 0;
};

class TDesktopUrlOpener : public IUrlOpener {
public:
    void Open(const QUrl& url) override;
};

}  // namespace kalo::app
