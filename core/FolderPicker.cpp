/*
 * Dialog base that browses folders through two file-system models: a folder tree and a list of the
 * *.mdb files in the current folder, with a volume box kept in step. Choosing a folder in the
 * tree, choosing a volume in the box, or calling setCurrentFolder all end in showFilesOf.
 * Confirming first tests the folder by creating a temporary file in it. It then passes the folder,
 * with native separators, to the subclass's applyFolder and closes the dialog as accepted.
 */
#include "core/FolderPicker.h"

#include "core/FixedDialog.h"
#include "core/GuardedSlot.h"
#include "core/xtbf.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileSystemModel>
#include <QStorageInfo>
#include <QTemporaryFile>

bool isWritableFolder(const QString &folder)
{
    // open fails when no file can be created in the folder; the probe file is removed again when
    // it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kqr-write-test-XXXXXX")));
    return probe.open();
}

FolderPicker::FolderPicker(const QString &caption, ReadOnlyNotice readOnlyNotice, TFormxtbf &backupForm)
    : QDialog(&backupForm), m_backupForm(backupForm), m_readOnlyNotice(std::move(readOnlyNotice))
{
    setupUi(this);
    setWindowTitle(caption);

    m_folders = new QFileSystemModel(this);
    // Drives adds the drive roots on platforms that have them; files are left out of the tree.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    DirectoryListBox1->setModel(m_folders);
    // Every column after the first is hidden, so the tree shows names only.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({QStringLiteral("*.mdb")});
    // Files that do not match the filter are hidden, not shown greyed out.
    m_files->setNameFilterDisables(false);
    FileListBox1->setModel(m_files);

    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showFilesOf(currentFolder()); });
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this] { setCurrentFolder(DriveComboBox1->currentData().toString()); });
    connect(BitBtn1, &QPushButton::clicked, this, guardedSlot(this, &FolderPicker::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guardedSlot(this, &FolderPicker::BitBtn2Click));

    fillVolumes();
    // Starts in the program's folder; if the model has no index for it, the tree is left without a
    // current folder.
    setCurrentFolder(ProgramFolder::path());
    fixDialogSize(*this);
    centreOnScreen(*this);
}

void FolderPicker::fillVolumes()
{
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            DriveComboBox1->addItem(volume.rootPath(), volume.rootPath());
}

QString FolderPicker::currentFolder() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    return current.isValid() ? QDir::cleanPath(m_folders->filePath(current)) : QString();
}

void FolderPicker::setCurrentFolder(const QString &folder)
{
    // When the path has no valid index in the model, the selection and the file list stay as they
    // were.
    const QModelIndex index = m_folders->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
    showFilesOf(currentFolder());
}

void FolderPicker::showFilesOf(const QString &folder)
{
    FileListBox1->setRootIndex(m_files->setRootPath(folder));
    // Selects the volume whose root holds the folder; a volume that is not in the box leaves its
    // selection unchanged.
    const int volume = DriveComboBox1->findData(QStorageInfo(folder).rootPath());
    if (volume >= 0)
        DriveComboBox1->setCurrentIndex(volume);
}

void FolderPicker::BitBtn1Click()
{
    const std::optional<QString> name =
        prompts().inputText(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), QString());
    if (!name || name->isEmpty())
        return;
    // A relative name is taken inside the current folder; failures stay unreported.
    QDir(currentFolder()).mkdir(*name);
}

void FolderPicker::BitBtn2Click()
{
    const QString folder = currentFolder();
    // With no folder selected, the click does nothing.
    if (folder.isEmpty())
        return;
    if (!isWritableFolder(folder)) {
        prompts().message(m_readOnlyNotice.caption, m_readOnlyNotice.text, Prompts::Icon::Critical);
        return;
    }
    applyFolder(QDir::toNativeSeparators(folder));
    done(QDialog::Accepted);
}
