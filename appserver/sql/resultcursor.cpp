#include "resultcursor.h"

#include "protocol/errors.h"
#include "tsqldate.h"

#include <sqlite3.h>

namespace qadrex::tsql {

namespace {

constexpr qsizetype kMaxColumnName = 128;

// The translator's hints are per select item; a * item stands for the columns nobody else claims.
QList<QString> hintsPerColumn(const QList<ColumnHint>& hints, int columns) {
    QList<QString> out(columns);
    int stars = 0;
    for (const ColumnHint& h : hints)
        stars += h.star ? 1 : 0;
    const int starWidth = stars == 1 ? columns - int(hints.size() - 1) : -1;
    int column = 0;
    for (const ColumnHint& h : hints) {
        if (h.star) {
            if (starWidth < 0)
                break;
            column += starWidth;
            continue;
        }
        if (column >= columns)
            break;
        out[column++] = h.declType;
    }
    return out;
}

void writeDate(protocol::DataPacketWriter& out, int type, const char* text, int bytes, double number) {
    if (type == SQLITE_TEXT) {
        DateTimeParts d;
        if (parseDateTime(text, bytes, d))
            out.addDouble(toOleDate(d));
        else
            out.addNull();
    } else {
        out.addDouble(number);
    }
}

} // namespace

Value readColumn(sqlite3_stmt* stmt, int i) {
    Value v;
    v.type = sqlite3_column_type(stmt, i);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(stmt, i);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(stmt, i);
        break;
    case SQLITE_TEXT:
        v.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
        break;
    case SQLITE_BLOB:
        v.bytes =
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
        break;
    default:
        break;
    }
    return v;
}

ResultCursor::ResultCursor(std::shared_ptr<Connection> connection, QByteArray sql, sqlite3_stmt* stmt,
                           const QList<ColumnHint>& hints)
    : m_connection(std::move(connection)), m_sql(std::move(sql)), m_stmt(stmt) {
    try {
        step();
    } catch (...) {
        finishStatement();
        throw;
    }
    const int columns = sqlite3_column_count(m_stmt);
    const QList<QString> columnHints = hintsPerColumn(hints, columns);
    m_fields.reserve(columns);
    m_writers.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        // A column named by a long expression's text keeps SQL Server's longest name (128 characters),
        // so the name always fits the data packet.
        const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i)).left(kMaxColumnName);
        const char* decl = sqlite3_column_decltype(m_stmt, i);
        ColumnPlan plan;
        if (!(decl && planForDeclType(name, QString::fromUtf8(decl), plan)) &&
            !planForDeclType(name, columnHints[i], plan)) {
            const int type = m_hasRow ? sqlite3_column_type(m_stmt, i) : SQLITE_NULL;
            plan = planForStorageClass(name, type, type == SQLITE_TEXT ? sqlite3_column_bytes(m_stmt, i) : 0);
        }
        m_fields.append(plan.field);
        m_writers.push_back(plan.writer);
    }
}

ResultCursor::~ResultCursor() {
    finishStatement();
}

void ResultCursor::finishStatement() {
    if (m_stmt) {
        m_connection->release(m_sql, m_stmt);
        m_stmt = nullptr;
    }
}

void ResultCursor::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
    } else if (rc == SQLITE_DONE) {
        m_hasRow = false;
    } else {
        m_hasRow = false;
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_connection->handle()));
        throw SqlError(message);
    }
}

void ResultCursor::buffer() {
    const int columns = int(m_writers.size());
    const qint64 limit = m_connection->maxBufferedBytes();
    qint64 bytes = 0;
    while (m_hasRow) {
        for (int i = 0; i < columns; ++i) {
            m_cells.push_back(readColumn(m_stmt, i));
            // About what the cell takes in a packet; reading stops as soon as the rows outgrow it.
            bytes += 9 + m_cells.back().bytes.size();
        }
        if (bytes > limit) {
            m_cells.clear();
            m_cells.shrink_to_fit();
            finishStatement();
            m_hasRow = false;
            throw ResultTooLarge();
        }
        step();
    }
    m_buffered = true;
    finishStatement();
}

bool ResultCursor::fetch(int maxRows, protocol::DataPacketWriter& out) {
    const int columns = int(m_writers.size());
    int rows = 0;
    if (m_buffered) {
        while (m_next < m_cells.size() && (maxRows <= 0 || rows < maxRows)) {
            writeBuffered(out);
            ++rows;
        }
        return m_next < m_cells.size();
    }
    while (m_hasRow && (maxRows <= 0 || rows < maxRows)) {
        writeLive(out);
        ++rows;
        step();
    }
    if (!m_hasRow)
        finishStatement();
    (void)columns;
    return m_hasRow;
}

void ResultCursor::writeLive(protocol::DataPacketWriter& out) {
    out.beginRow();
    const int columns = int(m_writers.size());
    for (int i = 0; i < columns; ++i) {
        const int type = sqlite3_column_type(m_stmt, i);
        if (type == SQLITE_NULL) {
            out.addNull();
            continue;
        }
        switch (m_writers[i]) {
        case CellWriter::Int:
            if (type == SQLITE_INTEGER)
                out.addInt(sqlite3_column_int64(m_stmt, i));
            else if (type == SQLITE_FLOAT)
                out.addDouble(sqlite3_column_double(m_stmt, i));
            else
                out.addUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                           sqlite3_column_bytes(m_stmt, i)));
            break;
        case CellWriter::Bool:
            if (type == SQLITE_TEXT) {
                const QByteArrayView text(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i));
                out.addBool(text.compare("true", Qt::CaseInsensitive) == 0 || text.toLongLong() != 0);
            } else {
                out.addBool(sqlite3_column_double(m_stmt, i) != 0);
            }
            break;
        case CellWriter::Double:
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                out.addDouble(sqlite3_column_double(m_stmt, i));
            else
                out.addUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                           sqlite3_column_bytes(m_stmt, i)));
            break;
        case CellWriter::Date:
            if (type == SQLITE_TEXT) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
                writeDate(out, type, text, sqlite3_column_bytes(m_stmt, i), 0);
            } else {
                writeDate(out, type, nullptr, 0, sqlite3_column_double(m_stmt, i));
            }
            break;
        case CellWriter::Text: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            out.addUtf8(QByteArrayView(text, sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        case CellWriter::Blob: {
            const void* blob = sqlite3_column_blob(m_stmt, i);
            out.addBytes(QByteArrayView(static_cast<const char*>(blob), sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        }
    }
    out.endRow();
}

void ResultCursor::writeBuffered(protocol::DataPacketWriter& out) {
    out.beginRow();
    const int columns = int(m_writers.size());
    for (int i = 0; i < columns; ++i) {
        const Value& v = m_cells[m_next++];
        if (v.type == SQLITE_NULL) {
            out.addNull();
            continue;
        }
        const double number = v.type == SQLITE_INTEGER ? double(v.integer) : v.real;
        switch (m_writers[i]) {
        case CellWriter::Int:
        case CellWriter::Bool:
        case CellWriter::Double:
            if (v.type == SQLITE_INTEGER)
                m_writers[i] == CellWriter::Bool ? out.addBool(v.integer != 0) : out.addInt(v.integer);
            else if (v.type == SQLITE_FLOAT)
                out.addDouble(v.real);
            else
                out.addUtf8(v.bytes);
            break;
        case CellWriter::Date:
            writeDate(out, v.type, v.bytes.constData(), int(v.bytes.size()), number);
            break;
        case CellWriter::Text:
            if (v.type == SQLITE_INTEGER)
                out.addUtf8(QByteArray::number(v.integer));
            else if (v.type == SQLITE_FLOAT)
                out.addUtf8(QByteArray::number(v.real, 'g', 17));
            else
                out.addUtf8(v.bytes);
            break;
        case CellWriter::Blob:
            out.addBytes(v.bytes);
            break;
        }
    }
    out.endRow();
}

} // namespace qadrex::tsql
