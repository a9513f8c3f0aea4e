// Feeds arbitrary text to the T-SQL layer: tokenizer, parser, translator and, for what translates,
// execution against an in-memory database. Seeds: tests/appserver/sql/cases/*/input.sql, e.g.
// mkdir -p /tmp/tsql && cp tests/appserver/sql/cases/*/input.sql ... (one file per case) and
// bin/fuzz_tsql /tmp/tsql -max_total_time=60 -rss_limit_mb=2048.
#include "appserver/sql/translator.h"
#include "appserver/sql/tsqldatabase.h"
#include "protocol/errors.h"

#include <cstddef>
#include <cstdint>

namespace {

// A fixed schema, so the translator's text-or-number decisions are exercised without a file.
class FixedSchema : public qadrex::tsql::SchemaLookup {
public:
    std::optional<QList<qadrex::tsql::ColumnInfo>> columns(const QString& table) override {
        if (table.compare(QLatin1StringView("jc"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QList<qadrex::tsql::ColumnInfo>{{QStringLiteral("jcid"), QStringLiteral("int")},
                                               {QStringLiteral("jcbh"), QStringLiteral("varchar(20)")},
                                               {QStringLiteral("jcrq"), QStringLiteral("datetime")}};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FixedSchema schema;
    try {
        qadrex::tsql::translateBatch(text, schema);
    } catch (const qadrex::Error&) {
        return 0;
    }
    static const auto db = [] {
        auto d = qadrex::tsql::Database::open(QStringLiteral(":memory:"));
        d->execute(QStringLiteral("create table jc(jcid int identity(1,1), jcbh varchar(20), jcrq datetime)\n"
                                  "insert into jc(jcbh,jcrq) values('A','2024-01-02 03:04:05')"));
        return d;
    }();
    try {
        auto cursor = db->query(text);
        qadrex::protocol::DataPacketWriter writer(cursor->fields());
        while (cursor->fetch(100, writer))
            writer.finish(true);
        writer.finish(false);
    } catch (const qadrex::Error&) {
    }
    return 0;
}
