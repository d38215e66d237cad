#pragma once
// The program's fixed settings: its title, the name of its desktop entry and the maker's page the status
// bar links to.

#include <QString>
#include <QUrl>

namespace kalo::app {

inline QString AppTitle() { return QStringLiteral("Velmora Quadrados Mágicos"); }

// The reverse-DNS name the desktop entry, the icon and the AppStream data are installed under (set in
// CMakeLists.txt, the one place that names it).
inline QString AppId() { return QStringLiteral(KALO_APP_ID); }

// The maker's page and the text the status bar shows for it; both are settings of the form and can
// be replaced there (TForm1::SetMakerPage).
inline QUrl DefaultMakerPage() { return QUrl(QStringLiteral("https://velmora.example/")); }
inline QString DefaultMakerLinkText() { return QStringLiteral("velmora.example"); }

}  // namespace kalo::app
