#pragma once
#include <QList>
#include <QStringList>

class QComboBox;
class QWidget;

// Empties a combo box's shown text; its list stays.
void emptyCombo(QComboBox *box);
// The box's list becomes items, and its shown text empty.
void replaceItems(QComboBox *box, const QStringList &items);
// Empties the texts of the line edits and combo boxes, in that order, each
// as the user would: an edit's change handler runs.
void emptyInputs(const QList<QWidget *> &inputs);
