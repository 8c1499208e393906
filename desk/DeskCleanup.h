#pragma once
#include "core/qcsj.h"

// The desk's clean-up also empties the announcement queue of the range,
// spoken or not.
class DeskFormqcsj : public TFormqcsj {
    Q_OBJECT
public:
    using TFormqcsj::TFormqcsj;

protected:
    QStringList deleteStatements() const override;
};
