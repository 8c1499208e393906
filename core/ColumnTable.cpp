/*
 * Keeps the rows of a select column by column. start takes each column's name and declared type
 * from the statement, and append feeds one column a batch of cells. Each Column picks its storage
 * from the cells it meets: it holds only a count while every cell is null, then keeps integers,
 * reals or text ids in ChunkedArrays with a NullRows bitmap. When a second kind arrives it falls
 * back to one QVariant per cell. finish drops the look-up index used while loading, and value and
 * sortedOrder then read the stored cells.
 */
#include "core/ColumnTable.h"

#include "core/ChunkedArray.h"
#include "core/RowBatch.h"
#include "core/SqliteStatement.h"
#include "core/TextIds.h"

#include <QCollator>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// The driver's type of a declared column type.
int declaredKind(const QString &declared)
{
    // Compared lower-cased, and numeric is matched by prefix, so "NUMERIC(10,2)" gives Double; any
    // unlisted name, such as varchar, gives text.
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

// Maps the kind SQLite stored in a cell to the driver's type; a null cell gives UnknownType.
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
QVariant nullValue() { return driverValue(SqliteValue()); }

// The rows holding a null in a typed column; nulls are rare there, so a
// row without one costs nothing when appended.
class NullRows {
public:
    // Grows only up to the word holding the row: a null at row 130 makes 3 words (130 / 64 = 2)
    // and sets bit 2 of word 2.
    void set(size_t row)
    {
        if (row / 64 >= m_words.size())
            m_words.resize(row / 64 + 1, 0);
        m_words[row / 64] |= quint64(1) << (row % 64);
    }
    // Rows past the last word read as not null, so no words are kept after the last null.
    bool at(size_t row) const { return row / 64 < m_words.size() && (m_words[row / 64] >> (row % 64)) & 1; }

private:
    std::vector<quint64> m_words;
};

} // namespace

struct ColumnTable::Column {
    // What the cells hold: nothing yet (only nulls so far), one kind, or
    // QVariants once a second kind came.
    enum class Kind { Nulls, Integers, Reals, Texts, Variants };

    Kind kind = Kind::Nulls;
    int declared = QMetaType::UnknownType; // from the declared type; UnknownType: take the first row's
    QString declaredType;
    // The stored kind of row 0, used by type() when nothing is declared; it stays UnknownType when
    // row 0 is null.
    int firstRowKind = QMetaType::UnknownType;
    // Cells appended to this column, counted apart from ColumnTable's m_rows.
    int rows = 0;
    NullRows nulls;
    ChunkedArray<qint64> integers;
    ChunkedArray<double> reals;
    ChunkedArray<quint32> textIds;
    // Each distinct text once, in first-seen order; a text's id is its position here.
    std::vector<QString> texts;
    // Texts seen while loading, as the database keeps them; freed by finish().
    std::unique_ptr<TextIds> textIndex;
    std::vector<QVariant> variants;

    // Nulls and Variants are answered before the bitmap is read, since those kinds set no bits in
    // it.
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
        if (nulls.at(size_t(row)))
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

    // An id equal to texts.size() marks a text not seen before: it is decoded from UTF-8 once and
    // appended, so ids stay equal to positions.
    quint32 textId(std::string_view text)
    {
        const quint32 id = textIndex->idOf(text);
        if (id == texts.size())
            texts.emplace_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
        return id;
    }

    // Every earlier row is read back through at() before the kind changes, so nulls and values
    // keep their driver form; the typed storage is then freed. One extra slot is reserved for the
    // cell being appended.
    void becomeVariants()
    {
        std::vector<QVariant> all;
        all.reserve(size_t(rows) + 1);
        for (int row = 0; row < rows; ++row)
            all.push_back(at(row));
        variants = std::move(all);
        kind = Kind::Variants;
        nulls = {};
        integers = {};
        reals = {};
        textIds = {};
        textIndex.reset();
    }

    // Runs when the first non-null cell follows only nulls: each earlier row gets a null bit and a
    // filler so the array stays aligned with rows. Two nulls then 5 give integers [0, 0, 5] with
    // bits 0 and 1 set.
    void beginKind(Kind typed)
    {
        kind = typed;
        for (int row = 0; row < rows; ++row) {
            nulls.set(size_t(row));
            pushFiller();
        }
        if (typed == Kind::Texts)
            textIndex = std::make_unique<TextIds>();
    }

    // The filler 0 is never read back, because at() and the sort check the null bit first.
    void pushFiller()
    {
        if (kind == Kind::Integers)
            integers.push_back(0);
        else if (kind == Kind::Reals)
            reals.push_back(0);
        else
            textIds.push_back(0);
    }

    // While the column is all nulls only the count grows; storage waits until a kind is known.
    void appendNull()
    {
        if (kind == Kind::Variants) {
            variants.push_back(nullValue());
        } else if (kind != Kind::Nulls) {
            nulls.set(size_t(rows));
            pushFiller();
        }
        ++rows;
    }

    // Blobs, and any other stored kind, go straight to Variants.
    static Kind kindOf(int stored)
    {
        switch (stored) {
        case SQLITE_INTEGER:
            return Kind::Integers;
        case SQLITE_FLOAT:
            return Kind::Reals;
        case SQLITE_TEXT:
            return Kind::Texts;
        default:
            return Kind::Variants;
        }
    }

    void append(const SqliteValue &cell)
    {
        if (rows == 0)
            firstRowKind = storedKind(cell.kind);
        if (cell.kind == SQLITE_NULL) {
            appendNull();
            return;
        }
        const Kind wanted = kindOf(cell.kind);
        // The first integer, real or text after nulls starts typed storage. A blob, or a kind that
        // differs from the typed one, turns the column into Variants for good: integers 1, 2
        // followed by 2.5 make all three QVariants.
        if (kind != wanted) {
            if (kind == Kind::Nulls && wanted != Kind::Variants)
                beginKind(wanted);
            else if (kind != Kind::Variants)
                becomeVariants();
        }
        switch (kind) {
        case Kind::Integers:
            integers.push_back(cell.integer);
            break;
        case Kind::Reals:
            reals.push_back(cell.real);
            break;
        case Kind::Texts:
            textIds.push_back(textId(cell.bytes));
            break;
        default:
            // driverValue builds the cell as the Qt driver would, so value() matches a driver
            // read.
            variants.push_back(driverValue(cell));
            break;
        }
        ++rows;
    }

    // A rank per distinct text in the locale's order; equal texts share one.
    std::vector<int> textRanks() const
    {
        QCollator collator;
        // With numeric mode off, "10" sorts before "9", compared character by character.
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
    // start may run again on the same table; everything from the previous select is dropped first.
    m_columns.clear();
    m_names.clear();
    m_rows = 0;
    for (int c = 0; c < statement.columnCount(); ++c) {
        auto column = std::make_unique<Column>();
        column->declaredType = statement.declaredType(c);
        // An expression has no declared type, so declared stays UnknownType and type() falls back
        // to the first row's kind.
        if (!column->declaredType.isEmpty())
            column->declared = declaredKind(column->declaredType);
        m_columns.push_back(std::move(column));
        m_names << statement.columnName(c);
    }
}

// Only this column's Column is changed; m_rows grows only through addRows.
void ColumnTable::append(const RowBatch &batch, int column)
{
    Column &c = *m_columns[size_t(column)];
    for (int row = 0; row < batch.rows(); ++row)
        c.append(batch.value(row, column));
}

void ColumnTable::finish()
{
    for (auto &column : m_columns)
        column->textIndex.reset();
}

QMetaType ColumnTable::type(int column) const
{
    const Column &c = *m_columns[size_t(column)];
    // A column declared numeric(10,2) reports Double even when row 0 stored an integer.
    return QMetaType(c.declared != QMetaType::UnknownType ? c.declared : c.firstRowKind);
}

QString ColumnTable::declaredType(int column) const { return m_columns[size_t(column)]->declaredType; }

QVariant ColumnTable::value(int row, int column) const { return m_columns[size_t(column)]->at(row); }

QVector<int> ColumnTable::sortedOrder(int column, bool descending) const
{
    QVector<int> order(m_rows);
    // Sorting starts from the row indexes 0 to m_rows - 1 and uses a stable sort, so equal values
    // keep their row order.
    std::iota(order.begin(), order.end(), 0);
    const Column &c = *m_columns[size_t(column)];
    auto sortBy = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    };
    auto nullsFirst = [&](int a, int b, auto valuesLess) {
        const bool na = c.nulls.at(size_t(a)), nb = c.nulls.at(size_t(b));
        // A null is less than any value, and two nulls compare equal.
        if (na || nb)
            return na && !nb;
        return valuesLess(size_t(a), size_t(b));
    };
    switch (c.kind) {
    case Column::Kind::Nulls:
        // An all-null column keeps the row order as it is.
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
        // Ranks are built once per sort; each comparison is then two look-ups.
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
            // Both null: equal, so a stable sort keeps their order.
            return false;
        });
        break;
    }
    }
    return order;
}
