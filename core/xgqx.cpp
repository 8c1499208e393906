/*
 * Maps a '|'-joined rights text onto the seven boxes and back, matching each box by its position
 * in AllRightNames().
 */
#include "core/xgqx.h"

#include "core/Rights.h"
#include "core/temp.h"

TFormxgqx::TFormxgqx(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QCheckBox *> TFormxgqx::rightBoxes() const { return {cqx1, cqx2, cqx3, cqx4, cqx5, cqx6, cqx7}; }

void TFormxgqx::checkRights(const QString &rightsText)
{
    const QList<QCheckBox *> boxes = rightBoxes();
    // All boxes are cleared first, so a right the text does not name ends unchecked.
    for (QCheckBox *box : boxes)
        box->setChecked(false);
    for (const QString &piece : SplitText(rightsText, QLatin1Char('|'))) {
        // A piece found at index i checks box i, and a repeated piece only checks it again.
        const qsizetype index = AllRightNames().indexOf(piece);
        if (index >= 0)
            boxes.at(index)->setChecked(true);
    }
}

QString TFormxgqx::checkedRightsText() const
{
    QString text;
    const QList<QCheckBox *> boxes = rightBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i)
        if (boxes.at(i)->isChecked())
            text += AllRightNames().at(i) + QLatin1Char('|');
    return text;
}
