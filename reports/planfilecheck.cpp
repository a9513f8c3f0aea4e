// Reading a plan file back. The file comes from outside, so nothing of it is sent as it stands:
// its statements are parsed, checked against what an export writes, and written anew.

#include "planfile.h"
#include "planstatements.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qadrex::PlanFile {

namespace {

QSet<QString> columnSet(const char* names) {
    const QStringList list = QString::fromLatin1(names).split(u',');
    return {list.begin(), list.end()};
}

// The columns an export writes into each plan table (identity keys and pp2.parentpp2id never).
const QHash<QString, QSet<QString>>& allowedColumns() {
    static const QHash<QString, QSet<QString>> columns{
        {QStringLiteral("pp1"), columnSet("lb,mc,sx,field,width,alias,alias2,grouped,display,displayformat,"
                                          "sumfs,align,wraped,flhzed,flhzmc,font,merged,userfunc,userstr,"
                                          "wherestr,fieldlb,mergefs,mergefield,dynamiced")},
        {QStringLiteral("pp2"), columnSet("lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,"
                                          "orderstr_ywm,orderstr_zwm,xed,detaillist,detailwherestr,"
                                          "masterwherestr,font0,font1,font2,mastergroup,onlydetailed,"
                                          "masterdisplay,tt,dynamiced,usersql")},
        {QStringLiteral("pp2macro"), columnSet("pp2id,mc,macro")},
        {QStringLiteral("pp2hz"), columnSet("lb,mc,field,sm,value,x,dynamiced")},
        {QStringLiteral("pp2string"), columnSet("lb,mc,preaded,row,col,value,font,x,dynamiced")},
    };
    return columns;
}

const QString kNotAPlanFile = QStringLiteral("该文件不是有效的打印方案文件,没有导入任何内容!\r");

struct Token {
    enum class Kind { Word, Variable, Text, Number, Symbol };
    Kind kind = Kind::Word;
    QString text; // words and variables in lower case; texts without quotes
    qsizetype position = 0;
};

// Splits the statements into tokens; false at the first character no plan file holds there.
bool tokenize(const QString& sql, QList<Token>& tokens, qsizetype& failedAt) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        token.position = i;
        if (c == u'\'') {
            token.kind = Token::Kind::Text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        token.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.text += sql[i++];
            }
            if (!closed) {
                failedAt = token.position;
                return false;
            }
        } else if (c == u'@') {
            token.kind = Token::Kind::Variable;
            qsizetype j = i + 1;
            if (j < n && sql[j] == u'@')
                ++j;
            while (j < n && sql[j].unicode() < 128 && isWordChar(sql[j]))
                ++j;
            token.text = sql.mid(i, j - i).toLower();
            if (token.text == u"@" || token.text == u"@@") {
                failedAt = i;
                return false;
            }
            i = j;
        } else if (c.isDigit() || (c == u'-' && i + 1 < n && sql[i + 1].isDigit())) {
            token.kind = Token::Kind::Number;
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit() && sql[j].unicode() < 128)
                ++j;
            token.text = sql.mid(i, j - i);
            i = j;
        } else if (c.unicode() < 128 && (c.isLetter() || c == u'_')) {
            token.kind = Token::Kind::Word;
            qsizetype j = i + 1;
            while (j < n && sql[j].unicode() < 128 && isWordChar(sql[j]))
                ++j;
            token.text = sql.mid(i, j - i).toLower();
            i = j;
        } else if (c == u'(' || c == u')' || c == u',' || c == u'=') {
            token.kind = Token::Kind::Symbol;
            token.text = c;
            ++i;
        } else {
            failedAt = i;
            return false;
        }
        tokens << token;
    }
    return true;
}

// Reads the statements from the tokens in the shapes an export writes them.
class StatementReader {
public:
    explicit StatementReader(const QList<Token>& tokens) : m_tokens(tokens) {}

    bool atEnd() const { return m_at >= m_tokens.size(); }
    qsizetype position() const { return m_at < m_tokens.size() ? m_tokens[m_at].position : -1; }

    std::optional<Statement> read() {
        Statement s;
        if (word("declare")) {
            s.kind = Statement::Kind::Declare;
            if (variable(kPlanKeyVariable) && word("int"))
                return s;
        } else if (word("select")) {
            s.kind = Statement::Kind::SelectIdentity;
            if (variable(kPlanKeyVariable) && symbol(u'=') && variable(QStringLiteral("@@identity")))
                return s;
        } else if (word("insert") && word("into") && anyWord(s.table) && symbol(u'(')) {
            s.kind = Statement::Kind::Insert;
            do {
                QString column;
                if (!anyWord(column))
                    return std::nullopt;
                s.columns << column;
            } while (symbol(u','));
            if (!symbol(u')') || !word("values") || !symbol(u'('))
                return std::nullopt;
            do {
                std::optional<Value> value = readValue();
                if (!value)
                    return std::nullopt;
                s.values << *value;
            } while (symbol(u','));
            if (symbol(u')'))
                return s;
        }
        return std::nullopt;
    }

private:
    const Token* peek(Token::Kind kind) const {
        return m_at < m_tokens.size() && m_tokens[m_at].kind == kind ? &m_tokens[m_at] : nullptr;
    }
    bool take(Token::Kind kind, const QString& text) {
        const Token* t = peek(kind);
        if (!t || t->text != text)
            return false;
        ++m_at;
        return true;
    }
    bool word(const char* text) { return take(Token::Kind::Word, QString::fromLatin1(text)); }
    bool variable(const QString& name) { return take(Token::Kind::Variable, name); }
    bool symbol(QChar c) { return take(Token::Kind::Symbol, QString(c)); }
    bool anyWord(QString& text) {
        const Token* t = peek(Token::Kind::Word);
        if (!t)
            return false;
        text = t->text;
        ++m_at;
        return true;
    }
    std::optional<Value> readValue() {
        if (const Token* t = peek(Token::Kind::Text)) {
            ++m_at;
            return Value{Value::Kind::Text, t->text};
        }
        if (const Token* t = peek(Token::Kind::Number)) {
            ++m_at;
            return Value{Value::Kind::Number, t->text};
        }
        if (variable(kPlanKeyVariable))
            return Value{Value::Kind::PlanKey, kPlanKeyVariable};
        return std::nullopt;
    }

    const QList<Token>& m_tokens;
    qsizetype m_at = 0;
};

// The opening of a statement for a message: its first line, at most 60 characters.
QString excerpt(const QString& sql, qsizetype from) {
    QString text = sql.mid(from, 200);
    text = text.left(text.indexOf(u'\r') < 0 ? text.size() : text.indexOf(u'\r'));
    return text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
}

// What an insert may write: a plan table, its columns once each, the plan under the
// placeholders, and the new header's key only where a macro names its plan.
bool isExportedInsert(const Statement& s) {
    const auto table = allowedColumns().constFind(s.table);
    if (table == allowedColumns().constEnd() || s.columns.size() != s.values.size())
        return false;
    const bool isMacro = s.table == u"pp2macro";
    QSet<QString> seen;
    for (qsizetype i = 0; i < s.columns.size(); ++i) {
        const QString& column = s.columns[i];
        const Value& value = s.values[i];
        if (!table->contains(column) || seen.contains(column))
            return false;
        seen.insert(column);
        const bool isPlanKey = isMacro && column == u"pp2id";
        if ((value.kind == Value::Kind::PlanKey) != isPlanKey)
            return false;
        if (!isMacro && column == u"lb" && value != Value{Value::Kind::Text, kCategoryPlaceholder})
            return false;
        if (!isMacro && column == u"mc" && value != Value{Value::Kind::Text, kNamePlaceholder})
            return false;
    }
    return isMacro ? seen.contains(QStringLiteral("pp2id"))
                   : seen.contains(QStringLiteral("lb")) && seen.contains(QStringLiteral("mc"));
}

QString serialize(const Statement& s, const QString& category, const QString& name) {
    switch (s.kind) {
    case Statement::Kind::Declare:
        return QStringLiteral("declare ") + kPlanKeyVariable + QStringLiteral(" int");
    case Statement::Kind::SelectIdentity:
        return QStringLiteral("select ") + kPlanKeyVariable + QStringLiteral("=@@identity");
    case Statement::Kind::Insert:
        break;
    }
    QStringList values;
    for (const Value& value : s.values) {
        if (value.kind != Value::Kind::Text) {
            values << value.text;
            continue;
        }
        QString text = value.text;
        text.replace(kCategoryPlaceholder, category);
        text.replace(kNamePlaceholder, name);
        values << PlanSql::Literal(text);
    }
    return QStringLiteral("insert into ") + s.table + u'(' + s.columns.join(u',') +
           QStringLiteral(") values(") + values.join(u',') + u')';
}

} // namespace

std::optional<Contents> Parse(const QString& text, QString& error) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    const qsizetype separator = lines.value(0).indexOf(kTitleSeparator);
    if (separator < 0) {
        error = kNotAPlanFile + QStringLiteral("第一行应为\"报表类别^^打印方案名称\"。");
        return std::nullopt;
    }
    Contents contents;
    contents.category = lines[0].left(separator);
    contents.planName = lines[0].mid(separator + kTitleSeparator.size());
    lines.removeFirst();
    const QString sql = lines.join(QStringLiteral("\r\n"));

    QList<Token> tokens;
    qsizetype failedAt = 0;
    auto refuse = [&](qsizetype at) {
        error = kNotAPlanFile + QStringLiteral("文件中有导出时不会写出的语句:\r") + excerpt(sql, at);
        return std::nullopt;
    };
    if (!tokenize(sql, tokens, failedAt))
        return refuse(failedAt);
    StatementReader reader(tokens);
    while (!reader.atEnd()) {
        const qsizetype start = reader.position();
        std::optional<Statement> statement = reader.read();
        if (!statement || (statement->kind == Statement::Kind::Insert && !isExportedInsert(*statement)))
            return refuse(start);
        contents.statements << *statement;
    }

    // The order an export writes: the declare first, then the columns, the header directly
    // followed by taking its key, and the macros only once the key is known.
    const QList<Statement>& s = contents.statements;
    int headers = 0;
    int columns = 0;
    bool keyTaken = false;
    bool ordered = !s.isEmpty() && s[0].kind == Statement::Kind::Declare;
    for (qsizetype i = 1; ordered && i < s.size(); ++i) {
        const bool isHeader = s[i].kind == Statement::Kind::Insert && s[i].table == u"pp2";
        headers += isHeader ? 1 : 0;
        columns += s[i].kind == Statement::Kind::Insert && s[i].table == u"pp1" ? 1 : 0;
        if (s[i].kind == Statement::Kind::Declare)
            ordered = false;
        else if (s[i].kind == Statement::Kind::SelectIdentity)
            ordered = !keyTaken && s[i - 1].kind == Statement::Kind::Insert && s[i - 1].table == u"pp2";
        else if (s[i].table == u"pp2macro")
            ordered = keyTaken;
        keyTaken = keyTaken || s[i].kind == Statement::Kind::SelectIdentity;
    }
    if (!ordered || headers != 1 || columns == 0 || !keyTaken) {
        error = kNotAPlanFile + QStringLiteral("文件中的语句不全或次序不对。");
        return std::nullopt;
    }
    return contents;
}

std::optional<Contents> Read(const QByteArray& bytes, QString& error) {
    const std::optional<QString> text = Decode(bytes);
    if (!text) {
        error = kNotAPlanFile + QStringLiteral("文件的文字既不是GB18030编码,也不是UTF-8编码。");
        return std::nullopt;
    }
    return Parse(*text, error);
}

QString ImportBatch(const Contents& contents, const QString& category, const QString& name) {
    QStringList batch{QStringLiteral("SET NOCOUNT ON"), QStringLiteral("SET XACT_ABORT ON"),
                      QStringLiteral("begin tran")};
    for (const Statement& statement : contents.statements)
        batch << serialize(statement, category, name);
    batch << QStringLiteral("commit tran");
    return batch.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace qadrex::PlanFile
