/*
 * Lets the user pick an existing folder from a tree and returns it as a file system path. Execute
 * settles the start folder, hands it with the owner and both texts to the dialog object, and
 * stores an answer only when there is one. Choose builds its widgets afresh on each call, and a
 * cancel or an unusable choice gives the same empty result.
 */
#include "app/folder_picker.h"

#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <system_error>

namespace kalo::app {

std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// Builds only where a path's native string consists of char, as on Linux; on Windows it is wide.
QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::optional<std::filesystem::path> TFolderDialog::Choose(QWidget* owner, const QString& caption,
                                                           const QString& title, const std::filesystem::path& start) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);

    auto* titleLabel = new QLabel(title, &dialog);
    titleLabel->setObjectName(QStringLiteral("FolderDialogTitle"));
    layout->addWidget(titleLabel);

    auto* folders = new QFileSystemModel(&dialog);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QDir::rootPath());
    auto* tree = new QTreeView(&dialog);
    tree->setObjectName(QStringLiteral("FolderDialogTree"));
    tree->setModel(folders);
    // Column 0, the name, stays; size, type and date are hidden.
    for (int column = 1; column < folders->columnCount(); ++column) tree->hideColumn(column);
    tree->header()->hide();
    const QModelIndex startIndex = folders->index(FromPath(start));
    tree->setCurrentIndex(startIndex);
    tree->scrollTo(startIndex, QAbstractItemView::PositionAtCenter);
    layout->addWidget(tree, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    dialog.resize(360, 420);
    if (const QScreen* screen = owner ? owner->screen() : dialog.screen()) {
        QRect place = dialog.frameGeometry();
        // On a free area of 1920 x 1080 at (0, 0) the 360 x 420 dialog goes to (780, 330).
        place.moveCenter(screen->availableGeometry().center());
        dialog.move(place.topLeft());
    }

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QModelIndex chosen = tree->currentIndex();
    if (!chosen.isValid()) return std::nullopt;
    const QString folder = folders->filePath(chosen);
    // A folder removed while the dialog was open must not be returned.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
    return ToPath(folder);
}

TFolderPicker::TFolderPicker(std::unique_ptr<IFolderDialog> dialog) : FDialog(std::move(dialog)) {}

bool TFolderPicker::Execute() {
    std::error_code error;
    // The error code keeps an unreadable path from throwing; it counts as no folder. The
    // replacement is stored before the dialog opens, so it stays after a cancel.
    if (FDirectory.empty() || !std::filesystem::is_directory(FDirectory, error))
        FDirectory = std::filesystem::current_path();
    const auto chosen = FDialog->Choose(FOwner, FCaption, FTitle, FDirectory);
    if (!chosen || chosen->empty()) return false;
    FDirectory = *chosen;
    return true;
}

}  // namespace kalo::app
