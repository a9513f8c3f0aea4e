#include "tsqltarget.h"

#include "appserver/sql/translator.h"
#include "appserver/sql/tsqldatabase.h"
#include "protocol/errors.h"

namespace qadrex::fuzz {

namespace {

// A fixed schema, so the translator's text-or-number, date and length decisions are exercised
// without a file.
class FixedSchema : public tsql::SchemaLookup {
public:
    std::optional<QList<tsql::ColumnInfo>> columns(const QString& table) override {
        if (table.compare(QLatin1StringView("jc"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QList<tsql::ColumnInfo>{{QStringLiteral("jcid"), QStringLiteral("int")},
                                       {QStringLiteral("jcbh"), QStringLiteral("varchar(20)")},
                                       {QStringLiteral("jcrq"), QStringLiteral("datetime")}};
    }
};

} // namespace

void tsqlTarget(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024)
        return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FixedSchema schema;
    try {
        tsql::translateBatch(text, schema);
    } catch (const Error&) {
        return;
    }
    static const auto db = [] {
        auto d = tsql::Database::open(QStringLiteral(":memory:"));
        d->execute(QStringLiteral("create table jc(jcid int identity(1,1), jcbh varchar(20), jcrq datetime)\n"
                                  "insert into jc(jcbh,jcrq) values('A','2024-01-02 03:04:05')"));
        return d;
    }();
    try {
        auto cursor = db->query(text);
        protocol::DataPacketWriter writer(cursor->fields());
        while (cursor->fetch(100, writer))
            writer.finish(true);
        writer.finish(false);
    } catch (const Error&) {
    }
}

} // namespace qadrex::fuzz
