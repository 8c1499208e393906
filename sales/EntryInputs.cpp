/*
 * Helpers that blank combo boxes and line edits; replaceItems and emptyInputs both end in
 * emptyCombo, so a refilled or cleared box shows no selection and no text.
 */
#include "sales/EntryInputs.h"

#include <QComboBox>
#include <QLineEdit>

void emptyCombo(QComboBox *box)
{
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void replaceItems(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    emptyCombo(box);
}

void emptyInputs(const QList<QWidget *> &inputs)
{
    for (QWidget *input : inputs) {
        // Widgets that are neither combo boxes nor line edits are passed over untouched.
        if (auto *box = qobject_cast<QComboBox *>(input))
            emptyCombo(box);
        else if (auto *edit = qobject_cast<QLineEdit *>(input))
            edit->clear();
    }
}
