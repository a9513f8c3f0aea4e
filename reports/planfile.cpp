#include "planfile.h"

#include "planstatements.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qadrex::PlanFile {

namespace {

const char* const kFileEncoding = "GB18030";
const QString kLineEnd = QStringLiteral("\r\n");

// Every line break (CR LF, LF or CR) as CR LF, the way the file separates its lines.
QString withCrLf(QString text) {
    text.replace(kLineEnd, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', kLineEnd);
    return text;
}

// The text when the bytes are exactly what encoding writes for it. Decoders put a replacement
// character where bytes are invalid and do not all report it, so the text is encoded again and
// compared.
std::optional<QString> decodeExactly(const QByteArray& bytes, const char* encoding) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QStringEncoder encoder(encoding);
    if (!decoder.isValid() || !encoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const QByteArray again = encoder.encode(text);
    if (encoder.hasError() || again != bytes)
        return std::nullopt;
    return text;
}

} // namespace

QStringList Lines(const PrintPlan& plan, bool withPlacement) {
    const PlanIdentity placeholders{kCategoryPlaceholder, kNamePlaceholder, plan.identity.kind};
    QStringList lines{plan.identity.category + kTitleSeparator + plan.identity.name,
                      QStringLiteral("declare ") + kPlanKeyVariable + QStringLiteral(" int")};
    for (const PlanColumn& column : plan.columns)
        lines << PlanSql::InsertColumn(placeholders, column);
    lines << PlanSql::ExportedHeader(placeholders, plan.header.value_or(PlanHeader()));
    lines << QStringLiteral("select ") + kPlanKeyVariable + QStringLiteral("=@@identity");
    for (const PlanMacro& macro : plan.macros)
        lines << PlanSql::InsertMacro(kPlanKeyVariable, macro.name, macro.text);
    for (const SummaryExpression& expression : plan.expressions)
        lines << PlanSql::InsertExpression(placeholders, expression);
    for (const FixedLine& line : plan.fixedLines)
        lines << PlanSql::InsertFixedLine(placeholders, line, withPlacement);
    return lines;
}

QByteArray Encode(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += withCrLf(line) + kLineEnd;
    QStringEncoder encoder(kFileEncoding);
    return encoder.encode(text);
}

std::optional<QString> Decode(const QByteArray& bytes) {
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8Mark))
        return decodeExactly(bytes.mid(utf8Mark.size()), "UTF-8");
    // GB18030 gives a meaning to almost any byte pair, UTF-8 text included; the other way
    // round Chinese GB18030 text is hardly ever valid UTF-8. So UTF-8 is tried first.
    if (std::optional<QString> text = decodeExactly(bytes, "UTF-8"))
        return text;
    return decodeExactly(bytes, kFileEncoding);
}

} // namespace qadrex::PlanFile
