#pragma once
// Choosing the folder the export writes into. The picker remembers the last confirmed folder in
// Directory; the dialog itself is replaceable so tests can confirm or cancel without a screen.

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

class QWidget;

namespace kalo::app {

class IFolderDialog {
public:
    virtual ~IFolderDialog() = default;
    // Shows the dialog with `start` selected. Returns the confirmed folder, or nothing when the user
    // cancels or confirms something that is not a folder of the file system.
    virtual std::optional<std::filesystem::path> Choose(QWidget* owner, const QString& caption, const QString& title,
                                                        const std::filesystem::path& start) = 0;
};

// A modal folder tree centred on the screen: the caption in the window's title bar, the title above
// the tree, no button to make new folders.
class TFolderDialog : public IFolderDialog {
public:
    std::optional<std::filesystem::path> Choose(QWidget* owner, const QString& caption, const QString& title,
                                                const std::filesystem::path& start) override;
};

class TFolderPicker {
public:
    explicit TFolderPicker(std::unique_ptr<IFolderDialog> dialog = std::make_unique<TFolderDialog>());

    QString GetCaption() const { return FCaption; }
    void SetCaption(const QString& caption) { FCaption = caption; }
    QString GetTitle() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }
    QWidget* GetOwner() const { return FOwner; }
    void SetOwner(QWidget* owner) { FOwner = owner; }
    const std::filesystem::path& GetDirectory() const { return FDirectory; }
    void SetDirectory(const std::filesystem::path& directory) { FDirectory = directory; }
    void SetDialog(std::unique_ptr<IFolderDialog> dialog) { FDialog = std::move(dialog); }

    // Runs the dialog from Directory (the working directory when Directory is not an existing
    // folder). On a confirmed folder Directory becomes it and the result is true; on a cancel
    // Directory keeps its value and the result is false.
    bool Execute();

private:
    std::unique_ptr<IFolderDialog> FDialog;
    QString FCaption;
    QString FTitle;
    QWidget* FOwner = nullptr;
    std::filesystem::path FDirectory;
};

// File names cross between Qt and the file system in the file system's own encoding.
std::filesystem::path ToPath(const QString& name);
QString FromPath(const std::filesystem::path& path);

}  // namespace kalo::app
