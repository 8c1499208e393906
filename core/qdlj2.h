#pragma once
#include "core/FolderPicker.h"

// "自动备份路径选择": chooses the folder of the copies made when the desk
// closes, and keeps it at once.
class TFormqdlj2 : public FolderPicker {
    Q_OBJECT
public:
    explicit TFormqdlj2(TFormxtbf &backupForm);

protected:
    void applyFolder(const QString &folder) override;
};
