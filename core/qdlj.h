#pragma once
#include "core/FolderPicker.h"

// "确定路径": chooses the target folder of a backup.
class Tqdljfm : public FolderPicker {
    Q_OBJECT
public:
    explicit Tqdljfm(TFormxtbf &backupForm);

protected:
    void applyFolder(const QString &folder) override;
};
