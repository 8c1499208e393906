#pragma once
#include "core/MainWindow.h"
#include "sales/SlipEntry.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

// A window of that program (the desk's by default) with the core and sales
// handlers on a fresh database, shown and active; in the desk the slip
// groups are shown too, so that focus moves can be checked, and the rights
// list holds "所有". The clock stands at 2026-12-12 09:00; the slip date
// and number read "2026-12-12" and "20261212000001", AmountDecimals is "0"
// and RememberCustomerPrice "N", as a new slip leaves them.
class SlipFixture {
public:
    static inline const QString SlipDate = QStringLiteral("2026-12-12");
    static inline const QString SlipNumber = QStringLiteral("20261212000001");

    explicit SlipFixture(ProgramKind kind = ProgramKind::Desk);
    ~SlipFixture();

    TFormmain &window() { return *m_window; }
    SlipEntry &entry() { return *SlipEntry::of(*m_window); }

    // Types a goods name, price and quantity into the line inputs (no lookup)
    // and clicks "输入完一行确定(F4)".
    void addLine(const QString &goods, const QString &price, const QString &quantity);

    // Master data the lookups find.
    void addCustomer(const QString &name, const QString &phone, const QString &code, const QString &address = {});
    void addGoods(const QString &name, const QString &model, const QString &unit, double price, const QString &code);
    void addRemark(const QString &remark, const QString &code);

    // The first column of every row of sql.
    QStringList column(const QString &sql, const QVariantMap &params = {});
    // The first row of sql by column name; empty when there is none.
    QVariantMap row(const QString &sql, const QVariantMap &params = {});
    // The totals panels 1, 3 and 5 of sb1.
    QStringList totalsPanels();
    // The rights list of the window, one right a line.
    void setRights(const QStringList &rights);

    TestDataModule data;
    ScriptedPrompts prompts;

private:
    static QString programName(ProgramKind kind);

    struct SettingsHolder {
        SettingsHolder();
        ~SettingsHolder();
    } m_settings;
    std::unique_ptr<TFormmain> m_window;
};
