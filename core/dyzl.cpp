/*
 * Imports Excel rows into the waiting list and the goods table. A button asks, picks a workbook
 * and loads it into XLS. importRows then walks the rows below the title and hands each named row
 * to a lambda for its table. replaceRow deletes any row with the same key before inserting, so
 * importing a file again replaces its rows. Afterwards the matching list query is reopened and a
 * message is shown.
 */
#include "core/dyzl.h"

#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/TextWidths.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/Pinyin.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"

#include <QMouseEvent>
#include <cmath>
#include <optional>

namespace {

// A date typed the way every date of the programs is typed, optionally
// followed by a time of day. A time alone is no registration time.
std::optional<QDateTime> parseDateTime(const QString &text)
{
    // The first space-separated word is the date and the rest is the time. Skipping empty sections
    // lets several spaces stand between them.
    const QString datePart = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString timePart = text.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    const QDate date = DateFormats::parseDate(datePart);
    if (!date.isValid())
        return std::nullopt;
    if (timePart.isEmpty())
        return date.startOfDay();
    // Seconds are tried first: 8:30:15 reads as H:m:s, and 8:30 only as H:m. An unreadable time
    // rejects the whole text rather than falling back to the date alone.
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime time = QTime::fromString(timePart, QLatin1String(format));
        if (time.isValid())
            return QDateTime(date, time);
    }
    return std::nullopt;
}

void prepare(Query *q, const QString &sql, const QVariantMap &params)
{
    q->close();
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
}

void runWithParams(Query *q, const QString &sql, const QVariantMap &params)
{
    prepare(q, sql, params);
    q->execSql();
}

// Removes the row that the keys name and writes the new one. A row the
// database refuses is left out and the import goes on.
void replaceRow(const QString &deleteSql, const QVariantMap &keys, const QString &insertSql,
                const QVariantMap &values)
{
    // The delete runs outside the try, so its error stops the import. Only a refused insert is
    // skipped, and by then the old row is already deleted.
    runWithParams(DemoDM->qdel, deleteSql, keys);
    try {
        runWithParams(DemoDM->qin, insertSql, values);
    } catch (const DbError &) {
    }
}

// A name longer than its column is cut to the column's width; cuts counts them.
QString fittedName(const QString &name, int &cuts)
{
    // A 60-character name keeps its first 50 characters and counts one cut. Trimming can leave it
    // shorter still.
    if (name.size() <= TextWidths::PersonName)
        return name;
    ++cuts;
    return name.left(TextWidths::PersonName).trimmed();
}

void reopenList(Query *q, const QString &sql, const QVariantMap &params)
{
    prepare(q, sql, params);
    q->open();
    DemoDM->qcx->close();
}

} // namespace

TFormdyzl::TFormdyzl(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1->installEventFilter(this);
    Label2->installEventFilter(this);
    const auto wire = [this](QPushButton *button, void (TFormdyzl::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    wire(spSkinButton2, &TFormdyzl::spSkinButton2Click);
    wire(BitBtn2, &TFormdyzl::BitBtn2Click);
    wire(spSkinButton1, &TFormdyzl::spSkinButton1Click);
    wire(BitBtn1, &TFormdyzl::BitBtn1Click);
    wire(spSkinButton5, &TFormdyzl::spSkinButton5Click);
}

bool TFormdyzl::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release over either label acts as its click. The event still goes on to the
    // label.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label1)
            runGuarded([this] { Label1Click(); });
        else if (watched == Label2)
            runGuarded([this] { Label2Click(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Forwarding through click() runs the same guarded import as the plain button.
void TFormdyzl::spSkinButton2Click() { BitBtn2->click(); }

void TFormdyzl::spSkinButton1Click() { BitBtn1->click(); }

void TFormdyzl::spSkinButton5Click() { close(); }

void TFormdyzl::Label1Click() { openFolderInFileManager(ProgramFolder::path() + TemplateFolderName); }

void TFormdyzl::Label2Click() { openFolderInFileManager(ProgramFolder::path() + TemplateFolderName); }

bool TFormdyzl::chooseWorkbook(const QString &question)
{
    if (!prompts().question(QStringLiteral("询问"), question))
        return false;
    const QString fileName =
        prompts().openFileName(QString(), ProgramFolder::path(), QStringLiteral("excel (*.xls)"));
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return false;
    XLS.load(fileName);
    return true;
}

QString TFormdyzl::trimmedText(int row, int column) const { return XLS.cellText(row, column).trimmed(); }

void TFormdyzl::importRows(const std::function<void(int row, const QString &name)> &importRow)
{
    // The bar's maximum counts every row, including the title and rows with blank names, but the
    // bar only advances for each imported row. So 11 rows with a title and two blank names end at
    // 8 of 11.
    pg1->setRange(0, XLS.rowCount());
    pg1->setValue(0);
    for (int row = 1; row < XLS.rowCount(); ++row) {
        const QString name = trimmedText(row, 0);
        if (name.isEmpty())
            continue;
        pg1->setValue(pg1->value() + 1);
        importRow(row, name);
    }
}

// Column B as a moment in whole seconds: a date cell as it is, a text when
// it reads as a date and time, otherwise now.
QDateTime TFormdyzl::registrationTime(int row) const
{
    const QVariant cell = XLS.cell(row, 1);
    std::optional<QDateTime> time;
    if (cell.typeId() == QMetaType::QDateTime)
        time = cell.toDateTime();
    else if (cell.typeId() == QMetaType::QDate)
        time = cell.toDate().startOfDay();
    else
        time = parseDateTime(trimmedText(row, 1));
    // Rows with no readable time get a new moment on each import. Importing them again therefore
    // adds rows instead of replacing them.
    if (!time || !time->isValid())
        time = Clock::now();
    return DbValues::toStamp(DbValues::stamp(*time));
}

void TFormdyzl::finishImport(const QString &note)
{
    const QString done = QStringLiteral("导入成功！");
    showMessage(note.isEmpty() ? done : done + QLatin1Char('\n') + note);
    pg1->setValue(0);
}

void TFormdyzl::BitBtn2Click()
{
    if (!chooseWorkbook(QStringLiteral("您确定要导入人员姓名记录吗")))
        return;
    int cuts = 0;
    importRows([this, &cuts](int row, const QString &text) {
        const QString name = fittedName(text, cuts);
        const QDateTime time = registrationTime(row);
        // New names are stored with zt 否 and with drq as the day of their time, the columns the
        // waiting list is read by.
        replaceRow(QStringLiteral("delete from x_waitb where xm= :xm and sj= :sj "), {{"xm", name}, {"sj", time}},
                   QStringLiteral("insert into x_waitb(xm,drq,sj,zt) values(:xm,:drq,:sj,:zt)"),
                   {{"xm", name}, {"drq", time.date()}, {"sj", time}, {"zt", QStringLiteral("否")}});
    });
    // Only today's waiting names are listed, so imported names registered on other days do not
    // show here.
    reopenList(DemoDM->qwcx, QStringLiteral("select * from x_waitb where drq= :drq and zt= :zt order by sj "),
               {{"drq", Clock::today()}, {"zt", QStringLiteral("否")}});
    finishImport(cuts == 0 ? QString()
                           : QStringLiteral("其中%1个姓名超过%2个字，只导入了前%2个字。")
                                 .arg(cuts)
                                 .arg(TextWidths::PersonName));
}

void TFormdyzl::BitBtn1Click()
{
    if (!chooseWorkbook(QStringLiteral("您确定要导入产品信息吗")))
        return;
    importRows([this](int row, const QString &name) {
        const QString model = trimmedText(row, 1);
        bool isNumber = false;
        // A price that is not a number, or is infinite or NaN, is stored as 0: 12.5 stays 12.5,
        // and abc becomes 0.
        double price = trimmedText(row, 3).toDouble(&isNumber);
        if (!isNumber || !std::isfinite(price))
            price = 0;
        // Name and model together form the key, so the same name with another model is a separate
        // product.
        replaceRow(QStringLiteral("delete from x_spmcb where spmc= :spmc and xhgg= :xhgg "),
                   {{"spmc", name}, {"xhgg", model}},
                   QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh) values(:spmc,:xhgg,:dw,:dj,:pyzjh)"),
                   {{"spmc", name}, {"xhgg", model}, {"dw", trimmedText(row, 2)}, {"dj", price},
                    {"pyzjh", PinyinInitials(name)}});
    });
    reopenList(DemoDM->qsp, QStringLiteral("select * from x_spmcb order by iid "), {});
    finishImport();
    // Unlike the persons import, this one closes the window when done.
    close();
}
