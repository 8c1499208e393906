/*
 * Builds the customer dialog and keeps Edit21 as the pinyin initials of the name in Edit18.
 */
#include "core/xgkh.h"

#include "platform/Pinyin.h"

TFormxgkh::TFormxgkh(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    connect(Edit18, &QLineEdit::textChanged, this, &TFormxgkh::Edit18Change);
}

void TFormxgkh::Edit18Change()
{
    const QString name = Edit18->text();
    Edit21->setText(name.isEmpty() ? QString() : PinyinInitials(name));
}
