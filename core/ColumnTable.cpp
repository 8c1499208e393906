#include "core/ColumnTable.h"

#include "core/SqliteStatement.h"

#include <QCollator>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The driver's type of a declared column type.
int declaredKind(const QString &declared)
{
    const QString name = declared.toLower();
    if (name == QLatin1String("integer") || name == QLatin1String("int"))
        return QMetaType::Int;
    if (name == QLatin1String("double") || name == QLatin1String("float") || name == QLatin1String("real") ||
        name.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (name == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (name == QLatin1String("boolean") || name == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

int storedKind(int sqliteKind)
{
    switch (sqliteKind) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// Nulls come back as a null text, as the driver gives them.
QVariant nullValue() { return QVariant(QMetaType::fromType<QString>()); }

} // namespace

struct ColumnTable::Column {
    // What the cells hold: nothing yet (only nulls so far), one kind, or
    // QVariants once a second kind came.
    enum class Kind { Nulls, Integers, Reals, Texts, Variants };

    Kind kind = Kind::Nulls;
    int declared = QMetaType::UnknownType; // from the declared type; UnknownType: take the first row's
    int firstRowKind = QMetaType::UnknownType;
    int nullsBefore = 0; // nulls counted while the kind was not known
    std::vector<bool> nulls;
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<quint32> textIds;
    std::vector<QString> texts;
    // Texts seen while loading, as the database keeps them, and the last one:
    // equal texts come in runs (a slip's lines share its customer and day).
    struct Utf8Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, quint32, Utf8Hash, std::equal_to<>> textIndex;
    const std::string *lastText = nullptr; // a key of textIndex: its nodes stay put
    quint32 lastTextId = 0;
    std::vector<QVariant> variants;

    int size() const
    {
        switch (kind) {
        case Kind::Nulls:
            return nullsBefore;
        case Kind::Variants:
            return int(variants.size());
        default:
            return int(nulls.size());
        }
    }

    QVariant at(int row) const
    {
        switch (kind) {
        case Kind::Nulls:
            return nullValue();
        case Kind::Variants:
            return variants[size_t(row)];
        default:
            break;
        }
        if (nulls[size_t(row)])
            return nullValue();
        switch (kind) {
        case Kind::Integers:
            return QVariant(integers[size_t(row)]);
        case Kind::Reals:
            return QVariant(reals[size_t(row)]);
        default:
            return QVariant(texts[textIds[size_t(row)]]);
        }
    }

    quint32 textId(std::string_view text)
    {
        if (lastText && text == *lastText)
            return lastTextId;
        auto found = textIndex.find(text);
        if (found == textIndex.end()) {
            const auto id = quint32(texts.size());
            texts.emplace_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
            found = textIndex.emplace(std::string(text), id).first;
        }
        lastText = &found->first;
        lastTextId = found->second;
        return lastTextId;
    }

    void becomeVariants()
    {
        std::vector<QVariant> all;
        all.reserve(size_t(size()) + 1);
        for (int row = 0; row < size(); ++row)
            all.push_back(at(row));
        variants = std::move(all);
        kind = Kind::Variants;
        nulls = {};
        integers = {};
        reals = {};
        textIds = {};
    }

    void beginKind(Kind typed)
    {
        kind = typed;
        nulls.assign(size_t(nullsBefore), true);
        const size_t filler = size_t(nullsBefore);
        if (typed == Kind::Integers)
            integers.assign(filler, 0);
        else if (typed == Kind::Reals)
            reals.assign(filler, 0);
        else
            textIds.assign(filler, 0);
    }

    void appendNull()
    {
        switch (kind) {
        case Kind::Nulls:
            ++nullsBefore;
            return;
        case Kind::Variants:
            variants.push_back(nullValue());
            return;
        case Kind::Integers:
            integers.push_back(0);
            break;
        case Kind::Reals:
            reals.push_back(0);
            break;
        case Kind::Texts:
            textIds.push_back(0);
            break;
        }
        nulls.push_back(true);
    }

    void append(const SqliteStatement &statement, int column)
    {
        const int stored = statement.columnKind(column);
        if (stored == SQLITE_NULL) {
            appendNull();
            return;
        }
        const Kind wanted = stored == SQLITE_INTEGER ? Kind::Integers
                            : stored == SQLITE_FLOAT ? Kind::Reals
                            : stored == SQLITE_TEXT  ? Kind::Texts
                                                     : Kind::Variants;
        if (kind == Kind::Nulls && wanted != Kind::Variants)
            beginKind(wanted);
        else if (kind != wanted && kind != Kind::Variants)
            becomeVariants();
        switch (kind) {
        case Kind::Integers:
            integers.push_back(statement.integer(column));
            break;
        case Kind::Reals:
            reals.push_back(statement.real(column));
            break;
        case Kind::Texts:
            textIds.push_back(textId(statement.utf8(column)));
            break;
        default:
            variants.push_back(variantOf(statement, column, stored));
            return;
        }
        nulls.push_back(false);
    }

    static QVariant variantOf(const SqliteStatement &statement, int column, int stored)
    {
        switch (stored) {
        case SQLITE_INTEGER:
            return QVariant(statement.integer(column));
        case SQLITE_FLOAT:
            return QVariant(statement.real(column));
        case SQLITE_TEXT:
            return QVariant(statement.text(column).toString());
        case SQLITE_BLOB:
            return QVariant(statement.blob(column));
        default:
            return nullValue();
        }
    }

    // A rank per distinct text in the locale's order; equal texts share one.
    std::vector<int> textRanks() const
    {
        QCollator collator;
        collator.setNumericMode(false);
        std::vector<quint32> ids(texts.size());
        std::iota(ids.begin(), ids.end(), quint32(0));
        std::sort(ids.begin(), ids.end(),
                  [&](quint32 a, quint32 b) { return collator.compare(texts[a], texts[b]) < 0; });
        std::vector<int> ranks(texts.size());
        int rank = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && collator.compare(texts[ids[i - 1]], texts[ids[i]]) != 0)
                ++rank;
            ranks[ids[i]] = rank;
        }
        return ranks;
    }
};

ColumnTable::ColumnTable() = default;
ColumnTable::~ColumnTable() = default;
ColumnTable::ColumnTable(ColumnTable &&) noexcept = default;
ColumnTable &ColumnTable::operator=(ColumnTable &&) noexcept = default;

void ColumnTable::start(const SqliteStatement &statement)
{
    m_columns.clear();
    m_names.clear();
    m_rows = 0;
    for (int c = 0; c < statement.columnCount(); ++c) {
        auto column = std::make_unique<Column>();
        const QString declared = statement.declaredType(c);
        if (!declared.isEmpty())
            column->declared = declaredKind(declared);
        m_columns.push_back(std::move(column));
        m_names << statement.columnName(c);
    }
}

void ColumnTable::append(const SqliteStatement &statement)
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column &column = *m_columns[c];
        if (m_rows == 0)
            column.firstRowKind = storedKind(statement.columnKind(int(c)));
        column.append(statement, int(c));
    }
    ++m_rows;
}

void ColumnTable::finish()
{
    for (auto &column : m_columns) {
        column->lastText = nullptr;
        column->textIndex = {};
    }
}

QMetaType ColumnTable::type(int column) const
{
    const Column &c = *m_columns[size_t(column)];
    return QMetaType(c.declared != QMetaType::UnknownType ? c.declared : c.firstRowKind);
}

QVariant ColumnTable::value(int row, int column) const { return m_columns[size_t(column)]->at(row); }

QVector<int> ColumnTable::sortedOrder(int column, bool descending) const
{
    QVector<int> order(m_rows);
    std::iota(order.begin(), order.end(), 0);
    const Column &c = *m_columns[size_t(column)];
    auto sortBy = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    };
    auto nullsFirst = [&](int a, int b, auto valuesLess) {
        const bool na = c.nulls[size_t(a)], nb = c.nulls[size_t(b)];
        if (na || nb)
            return na && !nb;
        return valuesLess(size_t(a), size_t(b));
    };
    switch (c.kind) {
    case Column::Kind::Nulls:
        break;
    case Column::Kind::Integers:
        sortBy([&](int a, int b) {
            return nullsFirst(a, b, [&](size_t x, size_t y) { return double(c.integers[x]) < double(c.integers[y]); });
        });
        break;
    case Column::Kind::Reals:
        sortBy([&](int a, int b) { return nullsFirst(a, b, [&](size_t x, size_t y) { return c.reals[x] < c.reals[y]; }); });
        break;
    case Column::Kind::Texts: {
        const std::vector<int> ranks = c.textRanks();
        sortBy([&](int a, int b) {
            return nullsFirst(a, b, [&](size_t x, size_t y) { return ranks[c.textIds[x]] < ranks[c.textIds[y]]; });
        });
        break;
    }
    case Column::Kind::Variants: {
        QCollator collator;
        collator.setNumericMode(false);
        // Nulls, then numbers, then texts.
        auto rank = [](const QVariant &v) {
            if (v.isNull())
                return 0;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                return 1;
            default:
                return 2;
            }
        };
        sortBy([&](int a, int b) {
            const QVariant &x = c.variants[size_t(a)];
            const QVariant &y = c.variants[size_t(b)];
            const int rx = rank(x), ry = rank(y);
            if (rx != ry)
                return rx < ry;
            if (rx == 1)
                return x.toDouble() < y.toDouble();
            if (rx == 2)
                return collator.compare(x.toString(), y.toString()) < 0;
            return false;
        });
        break;
    }
    }
    return order;
}
