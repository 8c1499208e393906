/*
 * Builds a main window of the chosen program with the core and sales handlers on the fresh
 * database of the data member, and drives it through its widgets and through SQL on that database.
 * Members are built in declaration order, so data and prompts come first, then SettingsHolder
 * fixes the clock and creates GlobalSettings, and only then is the window made, which therefore
 * finds both in place. The destructor drops the window before any of them. Lookups and the slip
 * grid are reached by typing into the window's inputs and clicking its buttons; master rows are
 * inserted directly with data.exec.
 */
#include "support/SlipFixture.h"

#include "core/CoreHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/Rights.h"
#include "platform/Clock.h"
#include "sales/SalesHandlers.h"

#include <QtTest>

// Runs before m_window is built, because m_settings is declared ahead of it: the window and its
// handlers see a fixed clock and a live GlobalSettings from the start.
SlipFixture::SettingsHolder::SettingsHolder()
{
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    GlobalSettings = new TGlobal;
}

// Deletes the settings and nulls the global pointer so that a later test cannot reach freed
// settings, then hands the clock an empty QDateTime again.
SlipFixture::SettingsHolder::~SettingsHolder()
{
    delete GlobalSettings;
    GlobalSettings = nullptr;
    Clock::setNow(QDateTime());
}

QString SlipFixture::programName(ProgramKind kind)
{
    // The desk kind gets one program name and every other kind the other; the name becomes the
    // program name of the TestDataModule, and with it of the program folder.
    return kind == ProgramKind::Desk ? QStringLiteral("Quendel") : QStringLiteral("Vocamo");
}

// The handlers are installed before the window is shown and activated, and the settings, date and
// number are set before openSlipLines, which therefore runs with them.
SlipFixture::SlipFixture(ProgramKind kind) : data(programName(kind)), m_window(std::make_unique<TFormmain>(kind))
{
    TFormmain &w = *m_window;
    installCoreHandlers(w);
    installSalesHandlers(w);
    w.show();
    w.activateWindow();
    // qVerify only records a failure here; the constructor goes on, and the test fails once it
    // returns.
    QTest::qVerify(QTest::qWaitForWindowActive(&w), "qWaitForWindowActive", "the slip window is not active", __FILE__,
                   __LINE__);
    // Only the desk shows the first page and the three slip groups, so that focus moves can be
    // checked, and gets the all-rights entry.
    if (kind == ProgramKind::Desk) {
        w.showPage(w.TabSheet1);
        for (QWidget *group : {w.GroupBox1, w.GroupBox2, w.GroupBox3})
            group->show();
        setRights({RightAll});
    }
    GlobalSettings->AmountDecimals = QStringLiteral("0");
    GlobalSettings->RememberCustomerPrice = QStringLiteral("N");
    // The date and number are typed before the slip lines are opened.
    w.Edit1->setText(SlipDate);
    w.Edit2->setText(SlipNumber);
    w.openSlipLines();
}

// The window goes first, while the settings, clock and database it uses still exist.
SlipFixture::~SlipFixture() { m_window.reset(); }

// setText does not raise the input's lookup, so the three values stand as given until BitBtn5
// commits the line.
void SlipFixture::addLine(const QString &goods, const QString &price, const QString &quantity)
{
    TFormmain &w = *m_window;
    w.Edit7->setText(goods);
    w.Edit8->setText(price);
    w.Edit9->setText(quantity);
    w.BitBtn5->click();
}

void SlipFixture::addCustomer(const QString &name, const QString &phone, const QString &code, const QString &address)
{
    // The keys carry no leading colon; TestDataModule strips one anyway, so ":khmc" and "khmc"
    // bind the same placeholder.
    data.exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,:khdz,:pyzjh)"),
              {{"khmc", name}, {"khdh", phone}, {"khdz", address}, {"pyzjh", code}});
}

void SlipFixture::addGoods(const QString &name, const QString &model, const QString &unit, double price,
                           const QString &code)
{
    // The price is bound as a double, not as text.
    data.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh) values(:spmc,:xhgg,:dw,:dj,:pyzjh)"),
              {{"spmc", name}, {"xhgg", model}, {"dw", unit}, {"dj", price}, {"pyzjh", code}});
}

void SlipFixture::addRemark(const QString &remark, const QString &code)
{
    data.exec(QStringLiteral("insert into x_bzsmb(bzsm,pyzjh) values(:bzsm,:pyzjh)"),
              {{"bzsm", remark}, {"pyzjh", code}});
}

namespace {
// The rows of sql on the data module's connection; a failing statement fails the test.
std::unique_ptr<Query> opened(const QString &sql, const QVariantMap &params)
{
    // Runs on the data module's connection, where the program's own tables are visible, under its
    // own query name.
    auto query = std::make_unique<Query>(TDemoDM::connectionName(), QStringLiteral("slipfixture"));
    query->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->setParam(it.key(), it.value());
    try {
        query->open();
    } catch (const DbError &error) {
        // qFail records the failure and the null return makes column() and row() hand back an
        // empty result instead of reading a dead query.
        QTest::qFail(qPrintable(error.text()), __FILE__, __LINE__);
        return nullptr;
    }
    return query;
}
} // namespace

QStringList SlipFixture::column(const QString &sql, const QVariantMap &params)
{
    const auto query = opened(sql, params);
    QStringList values;
    if (!query)
        return values;
    // Takes the first column of each row as text, so a query of two columns contributes only its
    // first.
    for (query->first(); !query->eof(); query->next())
        values << query->fieldText(query->fieldNames().constFirst());
    return values;
}

QVariantMap SlipFixture::row(const QString &sql, const QVariantMap &params)
{
    const auto query = opened(sql, params);
    QVariantMap values;
    // A failed statement and a statement without rows both give an empty map.
    if (!query || query->isEmpty())
        return values;
    // Each column name maps to its value in the row the query stands on.
    for (const QString &field : query->fieldNames())
        values.insert(field, query->field(field));
    return values;
}

QStringList SlipFixture::totalsPanels()
{
    const PanelBar *bar = m_window->sb1;
    // Always three entries, in the order quantity, amount, discounted amount.
    return {bar->panelText(SlipEntry::QuantityPanel), bar->panelText(SlipEntry::AmountPanel),
            bar->panelText(SlipEntry::DiscountedPanel)};
}

// One right per line; an empty list leaves the memo empty.
void SlipFixture::setRights(const QStringList &rights) { m_window->Memo2->setPlainText(rights.join(QLatin1Char('\n'))); }
