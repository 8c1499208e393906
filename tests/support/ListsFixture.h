#pragma once
#include "support/SlipFixture.h"

#include <QMap>
#include <QPair>
#include <QStringList>

class QAbstractButton;

// The slip window of SlipFixture with the groups of the customer, goods,
// payment-method, remark and table-number lists shown and the operator
// holding the given rights (one per line). Folders opened after an export
// are recorded instead of shown.
class ListsFixture : public SlipFixture {
public:
    explicit ListsFixture(const QString &rights = QStringLiteral("基础数据管理"));
    ~ListsFixture();

    // The user switches to the page, which opens its lists.
    void visit(QWidget *page);

    // Clicks an export button, answers the save dialog with a new file and
    // returns the text cells written, by (row, column); empty when no file
    // was written.
    QMap<QPair<int, int>, QString> exportedLabels(QAbstractButton *button);

    QStringList openedFolders;
};
