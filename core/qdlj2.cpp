/*
 * Picker for the automatic-backup folder. The chosen folder goes into the backup form's Edit213
 * and into GlobalSettings, which are saved at once.
 */
#include "core/qdlj2.h"

#include "core/Global.h"
#include "core/xtbf.h"

TFormqdlj2::TFormqdlj2(TFormxtbf &backupForm)
    : FolderPicker(QStringLiteral("自动备份路径选择"),
                   {QStringLiteral("软件提示"), QStringLiteral("软盘不可写，请检查软盘是否写保护!")}, backupForm)
{
}

void TFormqdlj2::applyFolder(const QString &folder)
{
    backupForm().Edit213->setText(folder);
    GlobalSettings->AutoBackupFolder = folder;
    GlobalSettings->SaveSettings();
}
