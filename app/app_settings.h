#pragma once
// The program's fixed settings: its title and the maker's page the status bar links to.

#include <QString>
#include <QUrl>

namespace kalo::app {

inline QString AppTitle() { return QStringLiteral("Velmora Quadrados Mágicos"); }

// The maker's page and the text the status bar shows for it; both are settings of the form and can
// be replaced there (TForm1::SetMakerPage).
inline QUrl DefaultMakerPage() { return QUrl(QStringLiteral("https://velmora.example/")); }
inline QString DefaultMakerLinkText() { return QStringLiteral("velmora.example"); }

}  // namespace kalo::app
