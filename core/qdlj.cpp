/*
 * Backup-target picker: the chosen folder is written into the backup form's Edit1, and nothing is
 * saved.
 */
#include "core/qdlj.h"

#include "core/xtbf.h"

Tqdljfm::Tqdljfm(TFormxtbf &backupForm)
    : FolderPicker(QStringLiteral("确定路径"),
                   {QStringLiteral("提示"), QStringLiteral("光盘是只读的存储器，不能保存!")}, backupForm)
{
}

void Tqdljfm::applyFolder(const QString &folder) { backupForm().Edit1->setText(folder); }
