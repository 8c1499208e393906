#pragma once
#include <QDialog>

#include "ui_folderpicker.h"

class QFileSystemModel;
class TFormxtbf;

// What the backup form's folder pickers share: the mounted volumes, a folder
// tree, the database files of the current folder, "新建文件夹", and a
// confirm that refuses a folder nothing can be written to and hands the
// chosen one to the backup form.
class FolderPicker : public QDialog, public Ui::FolderPickerForm {
    Q_OBJECT
public:
    // The refusal shown for a folder that cannot be written.
    struct ReadOnlyNotice {
        QString caption;
        QString text;
    };

    FolderPicker(const QString &caption, ReadOnlyNotice readOnlyNotice, TFormxtbf &backupForm);

    // The tree's current folder, without a trailing separator (except "/").
    QString currentFolder() const;
    void setCurrentFolder(const QString &folder);

    // "新建文件夹"
    void BitBtn1Click();
    // "确定&Y": hands the current folder on and closes with Yes.
    void BitBtn2Click();

protected:
    virtual void applyFolder(const QString &folder) = 0;
    TFormxtbf &backupForm() const { return m_backupForm; }

private:
    void fillVolumes();
    void showFilesOf(const QString &folder);

    TFormxtbf &m_backupForm;
    ReadOnlyNotice m_readOnlyNotice;
    QFileSystemModel *m_folders = nullptr;
    QFileSystemModel *m_files = nullptr;
};

// True when a file can be created in folder.
bool isWritableFolder(const QString &folder);
