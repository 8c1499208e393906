#pragma once
#include <QDialog>
#include <QVariantMap>
#include <functional>

#include "platform/XlsReader.h"
#include "ui_dyzl.h"

// The import window: names of waiting people into the waiting list and
// (hidden) goods into the goods table, from the first sheet of an Excel
// workbook laid out like the samples in the folder "导入模板".
class TFormdyzl : public QDialog, public Ui::TFormdyzl {
    Q_OBJECT
public:
    static inline const QString TemplateFolderName = QStringLiteral("导入模板");

    explicit TFormdyzl(QWidget *parent = nullptr);

    void spSkinButton2Click();
    // Persons: column A the name, column B the registration time (optional).
    void BitBtn2Click();
    void spSkinButton1Click();
    // Goods: columns A to D the name, model, unit and price.
    void BitBtn1Click();
    void Label1Click();
    void Label2Click();
    void spSkinButton5Click();

    XlsReader XLS;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks, lets the user choose a workbook and loads it; false when the user stopped.
    bool chooseWorkbook(const QString &question);
    // Hands every row below the title that has a name in column A to importRow.
    void importRows(const std::function<void(int row, const QString &name)> &importRow);
    QString trimmedText(int row, int column) const;
    QDateTime registrationTime(int row) const;
    // "导入成功！", followed by the note when there is one.
    void finishImport(const QString &note = QString());
};
