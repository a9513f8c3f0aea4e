#include "parser.h"

#include "parserimpl.h"
#include "protocol/errors.h"

#include <QSet>

namespace qadrex::tsql {

using namespace ast;

namespace {

// Words that end an expression or a select item, so they are never taken as an alias.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {
        QStringLiteral("select"),     QStringLiteral("from"),     QStringLiteral("where"),
        QStringLiteral("group"),      QStringLiteral("order"),    QStringLiteral("having"),
        QStringLiteral("union"),      QStringLiteral("except"),   QStringLiteral("intersect"),
        QStringLiteral("insert"),     QStringLiteral("update"),   QStringLiteral("delete"),
        QStringLiteral("set"),        QStringLiteral("declare"),  QStringLiteral("exec"),
        QStringLiteral("execute"),    QStringLiteral("create"),   QStringLiteral("alter"),
        QStringLiteral("drop"),       QStringLiteral("on"),       QStringLiteral("join"),
        QStringLiteral("inner"),      QStringLiteral("left"),     QStringLiteral("right"),
        QStringLiteral("full"),       QStringLiteral("cross"),    QStringLiteral("outer"),
        QStringLiteral("and"),        QStringLiteral("or"),       QStringLiteral("not"),
        QStringLiteral("as"),         QStringLiteral("into"),     QStringLiteral("values"),
        QStringLiteral("begin"),      QStringLiteral("commit"),   QStringLiteral("rollback"),
        QStringLiteral("go"),         QStringLiteral("if"),       QStringLiteral("while"),
        QStringLiteral("end"),        QStringLiteral("when"),     QStringLiteral("then"),
        QStringLiteral("else"),       QStringLiteral("case"),     QStringLiteral("is"),
        QStringLiteral("null"),       QStringLiteral("like"),     QStringLiteral("between"),
        QStringLiteral("in"),         QStringLiteral("exists"),   QStringLiteral("with"),
        QStringLiteral("by"),         QStringLiteral("asc"),      QStringLiteral("desc"),
        QStringLiteral("top"),        QStringLiteral("distinct"), QStringLiteral("all"),
        QStringLiteral("truncate"),   QStringLiteral("print"),    QStringLiteral("return"),
        QStringLiteral("use"),        QStringLiteral("apply"),    QStringLiteral("pivot"),
        QStringLiteral("option"),     QStringLiteral("for"),      QStringLiteral("escape"),
        QStringLiteral("collate"),    QStringLiteral("where"),    QStringLiteral("fetch"),
        QStringLiteral("open"),       QStringLiteral("close"),    QStringLiteral("deallocate"),
        QStringLiteral("grant"),      QStringLiteral("revoke"),   QStringLiteral("raiserror"),
        QStringLiteral("waitfor"),    QStringLiteral("goto"),     QStringLiteral("break"),
        QStringLiteral("continue"),   QStringLiteral("merge"),    QStringLiteral("bulk"),
        QStringLiteral("dbcc"),       QStringLiteral("backup"),   QStringLiteral("restore"),
        QStringLiteral("checkpoint"), QStringLiteral("kill"),     QStringLiteral("save"),
    };
    return words;
}

} // namespace

namespace parsing {

QList<Statement> Parser::batch() {
    QList<Statement> out;
    for (;;) {
        while (peek().kind == TokenKind::Semicolon || peek().is(QLatin1StringView("go")))
            ++m_pos;
        if (peek().kind == TokenKind::End)
            break;
        const qsizetype start = peek().pos;
        Statement s = statement();
        s.text = m_text.mid(start, peek().pos - start).trimmed();
        out.append(std::move(s));
    }
    return out;
}

ExprPtr Parser::wholeExpression() {
    ExprPtr e = expr();
    if (peek().kind != TokenKind::End)
        syntaxError();
    return e;
}

const Token& Parser::peek(int ahead) const {
    return m_tokens[std::min<qsizetype>(m_pos + ahead, m_tokens.size() - 1)];
}

const Token& Parser::next() {
    const Token& t = peek();
    if (t.kind != TokenKind::End)
        ++m_pos;
    return t;
}

bool Parser::accept(const char* word) {
    if (peek().is(QLatin1StringView(word))) {
        ++m_pos;
        return true;
    }
    return false;
}

bool Parser::accept(TokenKind kind) {
    if (peek().kind == kind) {
        ++m_pos;
        return true;
    }
    return false;
}

void Parser::expect(const char* word) {
    if (!accept(word))
        syntaxError();
}

void Parser::expect(TokenKind kind) {
    if (!accept(kind))
        syntaxError();
}

void Parser::syntaxError() const {
    const Token& t = peek();
    if (t.kind == TokenKind::End)
        throw SqlError(QStringLiteral("Incorrect syntax near the end of the batch."));
    throw SqlError(QStringLiteral("Incorrect syntax near '%1'.").arg(t.text.left(40)));
}

void Parser::unsupported(const QString& what) {
    throw SqlError(QStringLiteral("unsupported: ") + what);
}

bool Parser::isReserved(const Token& t) const {
    return t.kind == TokenKind::Word && reservedWords().contains(t.text.toLower());
}

bool Parser::isName(const Token& t) const {
    return (t.kind == TokenKind::Word && !isReserved(t)) || t.kind == TokenKind::QuotedName;
}

QString Parser::name() {
    const Token& t = peek();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName)
        syntaxError();
    ++m_pos;
    return t.text;
}

// A possibly qualified object name; the schema part "dbo" is dropped.
QString Parser::objectName() {
    QStringList parts{name()};
    while (peek().kind == TokenKind::Dot) {
        ++m_pos;
        parts.append(name());
    }
    if (parts.size() > 1) {
        const QString schema = parts[parts.size() - 2];
        if (parts.size() > 2 || schema.compare(QLatin1StringView("dbo"), Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("object name %1").arg(parts.join(u'.')));
    }
    return parts.last();
}

Statement Parser::statement() {
    const Token& t = peek();
    if (t.is(QLatin1StringView("select"))) {
        Statement s;
        s.kind = Statement::Kind::Select;
        s.select = select();
        return s;
    }
    if (t.is(QLatin1StringView("with")))
        unsupported(QStringLiteral("common table expression (WITH)"));
    if (accept("insert"))
        return insert();
    if (accept("update"))
        return update();
    if (accept("delete"))
        return deleteStatement();
    if (accept("create"))
        return create();
    if (accept("alter"))
        return alter();
    if (accept("drop"))
        return drop();
    if (accept("truncate")) {
        expect("table");
        Statement s;
        s.kind = Statement::Kind::Truncate;
        s.table = objectName();
        return s;
    }
    if (accept("declare"))
        return declare();
    if (accept("set"))
        return set();
    if (accept("exec") || accept("execute"))
        return exec();
    if (t.is(QLatin1StringView("if")))
        return ifStatement();
    if (t.is(QLatin1StringView("begin")) && !peek(1).is(QLatin1StringView("tran")) &&
        !peek(1).is(QLatin1StringView("transaction")))
        return block();
    if (t.is(QLatin1StringView("begin")) || t.is(QLatin1StringView("commit")) ||
        t.is(QLatin1StringView("rollback")))
        return transaction();
    if (t.kind == TokenKind::Word)
        unsupported(QStringLiteral("statement %1").arg(t.text.toUpper()));
    syntaxError();
}

// IF condition statement-or-block [ELSE statement-or-block]
Statement Parser::ifStatement() {
    Nesting nesting(*this);
    expect("if");
    Statement s;
    s.kind = Statement::Kind::If;
    s.where = expr();
    s.thenBlock.push_back(branch());
    if (accept("else"))
        s.elseBlock.push_back(branch());
    return s;
}

Statement Parser::branch() {
    while (accept(TokenKind::Semicolon)) {
    }
    const qsizetype start = peek().pos;
    Statement s = statement();
    s.text = m_text.mid(start, peek().pos - start).trimmed();
    return s;
}

// BEGIN statements END
Statement Parser::block() {
    Nesting nesting(*this);
    expect("begin");
    Statement s;
    s.kind = Statement::Kind::Block;
    for (;;) {
        while (accept(TokenKind::Semicolon)) {
        }
        if (accept("end"))
            return s;
        if (peek().kind == TokenKind::End)
            syntaxError();
        s.thenBlock.push_back(branch());
    }
}

Statement Parser::transaction() {
    Statement s;
    s.kind = Statement::Kind::Transaction;
    s.objectKind = next().text.toUpper();
    if (accept("tran") || accept("transaction") || accept("work")) {
        if (isName(peek()))
            ++m_pos; // transaction name
    }
    return s;
}

Statement Parser::insert() {
    Statement s;
    s.kind = Statement::Kind::Insert;
    accept("into");
    s.table = objectName();
    if (peek().kind == TokenKind::LParen && !peek(1).is(QLatin1StringView("select"))) {
        ++m_pos;
        do {
            s.columns.append(name());
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RParen);
    }
    if (accept("values")) {
        do {
            expect(TokenKind::LParen);
            QList<ExprPtr> row;
            do {
                row.append(expr());
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RParen);
            s.values.append(row);
        } while (accept(TokenKind::Comma));
    } else if (accept("default")) {
        expect("values");
        s.defaultValues = true;
    } else if (peek().is(QLatin1StringView("select")) || peek().kind == TokenKind::LParen) {
        s.select = select();
    } else if (peek().is(QLatin1StringView("exec")) || peek().is(QLatin1StringView("execute"))) {
        unsupported(QStringLiteral("INSERT ... EXEC"));
    } else {
        syntaxError();
    }
    return s;
}

Statement Parser::update() {
    Statement s;
    s.kind = Statement::Kind::Update;
    s.table = objectName();
    expect("set");
    do {
        QString column = name();
        while (accept(TokenKind::Dot))
            column = name(); // t.col = ...: SQLite names the column alone
        if (!peek().isOp(QLatin1StringView("=")))
            syntaxError();
        ++m_pos;
        s.assignments.append({column, expr()});
    } while (accept(TokenKind::Comma));
    if (accept("from"))
        s.from = fromList();
    if (accept("where"))
        s.where = expr();
    return s;
}

Statement Parser::deleteStatement() {
    Statement s;
    s.kind = Statement::Kind::Delete;
    accept("from");
    s.table = objectName();
    if (peek().is(QLatin1StringView("from")))
        unsupported(QStringLiteral("DELETE with a second FROM clause"));
    if (accept("where"))
        s.where = expr();
    return s;
}

Statement Parser::create() {
    Statement s;
    if (accept("table")) {
        s.kind = Statement::Kind::CreateTable;
        s.table = objectName();
        expect(TokenKind::LParen);
        do {
            if (peek().is(QLatin1StringView("constraint")) || peek().is(QLatin1StringView("primary")) ||
                peek().is(QLatin1StringView("unique")) || peek().is(QLatin1StringView("foreign")) ||
                peek().is(QLatin1StringView("check")))
                s.constraints.append(tableConstraint());
            else
                s.columnDefs.append(columnDef());
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RParen);
        return s;
    }
    if (accept("view")) {
        s.kind = Statement::Kind::CreateView;
        s.table = objectName();
        if (peek().kind == TokenKind::LParen) {
            ++m_pos;
            do {
                s.columns.append(name());
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RParen);
        }
        expect("as");
        s.select = select();
        return s;
    }
    s.unique = accept("unique");
    accept("clustered") || accept("nonclustered");
    if (accept("index")) {
        s.kind = Statement::Kind::CreateIndex;
        s.objectKind = name();
        expect("on");
        s.table = objectName();
        expect(TokenKind::LParen);
        do {
            QString column = name();
            if (accept("desc"))
                column += QStringLiteral(" DESC");
            else
                accept("asc");
            s.columns.append(column);
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RParen);
        return s;
    }
    unsupported(QStringLiteral("CREATE %1").arg(peek().text.toUpper()));
}

QString Parser::typeName() {
    QString type = name();
    if (peek().kind == TokenKind::LParen) {
        ++m_pos;
        QStringList sizes;
        do {
            const Token& t = next();
            if (t.kind == TokenKind::Number || t.is(QLatin1StringView("max")))
                sizes.append(t.text.toLower());
            else
                syntaxError();
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RParen);
        type += u'(' + sizes.join(u',') + u')';
    }
    return type;
}

qint64 Parser::signedNumber() {
    const bool negative = peek().isOp(QLatin1StringView("-"));
    if (negative)
        ++m_pos;
    const Token& t = next();
    bool ok = false;
    const qint64 value = t.text.toLongLong(&ok);
    if (t.kind != TokenKind::Number || !ok)
        syntaxError();
    return negative ? -value : value;
}

ColumnDef Parser::columnDef() {
    ColumnDef c;
    c.name = name();
    c.type = typeName();
    for (;;) {
        if (accept("identity")) {
            c.identity = true;
            if (accept(TokenKind::LParen)) {
                c.seed = signedNumber();
                expect(TokenKind::Comma);
                if (signedNumber() != 1)
                    unsupported(QStringLiteral("identity increment other than 1"));
                expect(TokenKind::RParen);
            }
        } else if (accept("not")) {
            expect("null");
            c.notNull = true;
        } else if (accept("null")) {
        } else if (accept("primary")) {
            expect("key");
            c.primaryKey = true;
            accept("clustered") || accept("nonclustered");
        } else if (accept("unique")) {
            c.unique = true;
            accept("clustered") || accept("nonclustered");
        } else if (accept("default")) {
            c.defaultValue = primary();
        } else if (accept("constraint")) {
            name();
        } else if (accept("references")) {
            c.references = referenceTarget();
        } else if (accept("collate")) {
            name(); // text columns always compare without letter case here
        } else if (peek().is(QLatin1StringView("check"))) {
            unsupported(QStringLiteral("CHECK constraints"));
        } else {
            break;
        }
    }
    return c;
}

QString Parser::referenceTarget() {
    QString target = objectName();
    if (accept(TokenKind::LParen)) {
        QStringList columns;
        do {
            columns.append(name());
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RParen);
        target += u'(' + columns.join(u',') + u')';
    }
    return target;
}

TableConstraint Parser::tableConstraint() {
    if (accept("constraint"))
        name();
    TableConstraint c;
    if (accept("primary")) {
        expect("key");
        c.kind = QStringLiteral("PRIMARY KEY");
    } else if (accept("unique")) {
        c.kind = QStringLiteral("UNIQUE");
    } else if (accept("foreign")) {
        expect("key");
        c.kind = QStringLiteral("FOREIGN KEY");
    } else {
        unsupported(QStringLiteral("table constraint %1").arg(peek().text.toUpper()));
    }
    accept("clustered") || accept("nonclustered");
    expect(TokenKind::LParen);
    do {
        c.columns.append(name());
        accept("asc") || accept("desc");
    } while (accept(TokenKind::Comma));
    expect(TokenKind::RParen);
    if (c.kind == QLatin1StringView("FOREIGN KEY")) {
        expect("references");
        c.references = referenceTarget();
    }
    return c;
}

Statement Parser::alter() {
    Statement s;
    expect("table");
    s.table = objectName();
    if (accept("add")) {
        s.kind = Statement::Kind::AlterAdd;
        if (peek().is(QLatin1StringView("constraint")) || peek().is(QLatin1StringView("primary")))
            unsupported(QStringLiteral("ALTER TABLE ADD CONSTRAINT"));
        do {
            accept("column");
            s.columnDefs.append(columnDef());
        } while (accept(TokenKind::Comma));
        return s;
    }
    if (accept("drop")) {
        s.kind = Statement::Kind::AlterDrop;
        if (!accept("column"))
            unsupported(QStringLiteral("ALTER TABLE DROP %1").arg(peek().text.toUpper()));
        do {
            s.columns.append(name());
        } while (accept(TokenKind::Comma));
        return s;
    }
    unsupported(QStringLiteral("ALTER TABLE %1").arg(peek().text.toUpper()));
}

Statement Parser::drop() {
    Statement s;
    s.kind = Statement::Kind::Drop;
    if (accept("table"))
        s.objectKind = QStringLiteral("TABLE");
    else if (accept("view"))
        s.objectKind = QStringLiteral("VIEW");
    else if (accept("index"))
        s.objectKind = QStringLiteral("INDEX");
    else
        unsupported(QStringLiteral("DROP %1").arg(peek().text.toUpper()));
    if (accept("if")) {
        expect("exists");
        s.ifExists = true;
    }
    s.table = objectName();
    if (s.objectKind == QLatin1StringView("INDEX") && accept(TokenKind::Dot))
        s.table = name(); // table.index
    if (peek().kind == TokenKind::Comma)
        unsupported(QStringLiteral("DROP of several objects"));
    return s;
}

Statement Parser::declare() {
    Statement s;
    s.kind = Statement::Kind::Declare;
    do {
        const Token& v = next();
        if (v.kind != TokenKind::Variable)
            syntaxError();
        Declaration d;
        d.name = v.text;
        accept("as");
        if (peek().is(QLatin1StringView("table")) || peek().is(QLatin1StringView("cursor")))
            unsupported(QStringLiteral("DECLARE ... %1").arg(peek().text.toUpper()));
        d.type = typeName();
        if (peek().isOp(QLatin1StringView("="))) {
            ++m_pos;
            d.init = expr();
        }
        s.declarations.append(d);
    } while (accept(TokenKind::Comma));
    return s;
}

Statement Parser::set() {
    Statement s;
    if (peek().kind == TokenKind::Variable) {
        s.kind = Statement::Kind::SetVariable;
        const QString variable = next().text;
        if (!peek().isOp(QLatin1StringView("=")))
            unsupported(QStringLiteral("compound assignment to %1").arg(variable));
        ++m_pos;
        s.assignments.append({variable, expr()});
        return s;
    }
    s.kind = Statement::Kind::SetOption;
    const QString option = name().toLower();
    static const QSet<QString> onOff = {
        QStringLiteral("nocount"),
        QStringLiteral("ansi_nulls"),
        QStringLiteral("quoted_identifier"),
        QStringLiteral("ansi_padding"),
        QStringLiteral("ansi_warnings"),
        QStringLiteral("arithabort"),
        QStringLiteral("concat_null_yields_null"),
        QStringLiteral("xact_abort"),
        QStringLiteral("ansi_null_dflt_on"),
        QStringLiteral("implicit_transactions"),
    };
    if (onOff.contains(option)) {
        if (!accept("on") && !accept("off"))
            syntaxError();
        if (option == QLatin1StringView("implicit_transactions") &&
            m_tokens[m_pos - 1].is(QLatin1StringView("on")))
            unsupported(QStringLiteral("SET IMPLICIT_TRANSACTIONS ON"));
        s.objectKind = option;
        s.optionOn = m_tokens[m_pos - 1].is(QLatin1StringView("on"));
        return s;
    }
    if (option == QLatin1StringView("dateformat")) {
        const QString format = name().toLower();
        if (format != QLatin1StringView("ymd"))
            unsupported(QStringLiteral("SET DATEFORMAT %1").arg(format));
        return s;
    }
    unsupported(QStringLiteral("SET %1").arg(option.toUpper()));
}

Statement Parser::exec() {
    Statement s;
    s.kind = Statement::Kind::Exec;
    if (accept(TokenKind::LParen)) {
        s.execText = expr();
        expect(TokenKind::RParen);
        return s;
    }
    const QString procedure = objectName();
    if (procedure.compare(QLatin1StringView("sp_executesql"), Qt::CaseInsensitive) != 0)
        unsupported(QStringLiteral("procedure %1").arg(procedure));
    s.execText = expr();
    if (peek().kind == TokenKind::Comma)
        unsupported(QStringLiteral("sp_executesql with parameters"));
    return s;
}

SelectPtr Parser::select() {
    Nesting nesting(*this);
    const int outerHeight = std::exchange(m_maxHeight, 0);
    auto s = std::make_shared<Select>();
    s->cores.append(selectCore());
    for (;;) {
        if (accept("union")) {
            s->operators.append(accept("all") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
        } else if (accept("except")) {
            s->operators.append(QStringLiteral("EXCEPT"));
        } else if (accept("intersect")) {
            s->operators.append(QStringLiteral("INTERSECT"));
        } else {
            break;
        }
        s->cores.append(selectCore());
    }
    if (accept("order")) {
        expect("by");
        do {
            OrderItem item;
            item.expr = expr();
            if (accept("desc"))
                item.descending = true;
            else
                accept("asc");
            s->orderBy.append(item);
        } while (accept(TokenKind::Comma));
    }
    if (peek().is(QLatin1StringView("for")) || peek().is(QLatin1StringView("option")))
        unsupported(QStringLiteral("SELECT ... %1").arg(peek().text.toUpper()));
    s->height = m_maxHeight + 1;
    m_maxHeight = std::max(outerHeight, s->height);
    if (s->height > kMaxHeight)
        unsupported(QStringLiteral("expression deeper than %1 levels").arg(kMaxHeight));
    return s;
}

SelectCore Parser::selectCore() {
    if (peek().kind == TokenKind::LParen)
        unsupported(QStringLiteral("parenthesised SELECT in a UNION"));
    expect("select");
    SelectCore c;
    if (accept("distinct"))
        c.distinct = true;
    else
        accept("all");
    if (accept("top")) {
        if (accept(TokenKind::LParen)) {
            c.top = expr();
            expect(TokenKind::RParen);
        } else {
            c.top = primary();
        }
        if (peek().is(QLatin1StringView("percent")))
            unsupported(QStringLiteral("TOP ... PERCENT"));
        if (peek().is(QLatin1StringView("with")) && peek(1).is(QLatin1StringView("ties")))
            unsupported(QStringLiteral("TOP ... WITH TIES"));
    }
    do {
        c.items.append(selectItem());
    } while (accept(TokenKind::Comma));
    if (peek().is(QLatin1StringView("into")))
        unsupported(QStringLiteral("SELECT ... INTO"));
    if (accept("from"))
        c.from = fromList();
    if (accept("where"))
        c.where = expr();
    if (accept("group")) {
        expect("by");
        if (accept("all"))
            unsupported(QStringLiteral("GROUP BY ALL"));
        do {
            c.groupBy.append(expr());
        } while (accept(TokenKind::Comma));
    }
    if (accept("having"))
        c.having = expr();
    return c;
}

SelectItem Parser::selectItem() {
    SelectItem item;
    const qsizetype start = peek().pos;
    // @v = expr assigns; name = expr names the column.
    if (peek().kind == TokenKind::Variable && peek(1).isOp(QLatin1StringView("="))) {
        item.variable = next().text;
        ++m_pos;
    } else if ((isName(peek()) || peek().kind == TokenKind::String) && peek(1).isOp(QLatin1StringView("="))) {
        item.alias = next().text;
        ++m_pos;
    }
    if (peek().isOp(QLatin1StringView("*"))) {
        ++m_pos;
        item.expr = std::make_shared<Expr>();
        item.expr->kind = ExprKind::Star;
    } else if (isName(peek()) && peek(1).kind == TokenKind::Dot && peek(2).isOp(QLatin1StringView("*"))) {
        item.expr = std::make_shared<Expr>();
        item.expr->kind = ExprKind::Star;
        item.expr->parts.append(next().text);
        m_pos += 2;
    } else {
        item.expr = expr();
    }
    if (item.alias.isEmpty() && item.variable.isEmpty()) {
        if (accept("as")) {
            const Token& t = next();
            if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName && t.kind != TokenKind::String)
                syntaxError();
            item.alias = t.text;
        } else if (isName(peek()) || peek().kind == TokenKind::String) {
            item.alias = next().text;
        }
    }
    item.source = m_text.mid(start, peek().pos - start).trimmed();
    return item;
}

QList<TableRefPtr> Parser::fromList() {
    QList<TableRefPtr> list;
    do {
        list.append(joinedTable());
    } while (accept(TokenKind::Comma));
    return list;
}

TableRefPtr Parser::joinedTable() {
    TableRefPtr left = tableFactor();
    for (int joins = 0;; ++joins) {
        if (joins > kMaxJoins)
            unsupported(QStringLiteral("more than %1 joins in one FROM item").arg(kMaxJoins));
        QString join;
        if (accept("join")) {
            join = QStringLiteral("INNER");
        } else if (accept("inner")) {
            expect("join");
            join = QStringLiteral("INNER");
        } else if (peek().is(QLatin1StringView("left")) || peek().is(QLatin1StringView("right")) ||
                   peek().is(QLatin1StringView("full"))) {
            join = next().text.toUpper();
            accept("outer");
            expect("join");
        } else if (accept("cross")) {
            if (peek().is(QLatin1StringView("apply")))
                unsupported(QStringLiteral("CROSS APPLY"));
            expect("join");
            join = QStringLiteral("CROSS");
        } else if (peek().is(QLatin1StringView("outer")) && peek(1).is(QLatin1StringView("apply"))) {
            unsupported(QStringLiteral("OUTER APPLY"));
        } else {
            return left;
        }
        auto j = std::make_shared<TableRef>();
        j->kind = TableRef::Kind::Join;
        j->join = join;
        j->left = left;
        j->right = tableFactor();
        if (join != QLatin1StringView("CROSS")) {
            expect("on");
            j->on = expr();
        }
        left = j;
    }
}

TableRefPtr Parser::tableFactor() {
    auto t = std::make_shared<TableRef>();
    Nesting nesting(*this);
    if (accept(TokenKind::LParen)) {
        if (peek().is(QLatin1StringView("select"))) {
            t->kind = TableRef::Kind::Derived;
            t->derived = select();
            expect(TokenKind::RParen);
        } else {
            TableRefPtr inner = joinedTable();
            expect(TokenKind::RParen);
            return inner;
        }
    } else {
        t->name = objectName();
        if (peek().kind == TokenKind::LParen)
            unsupported(QStringLiteral("table-valued function %1").arg(t->name));
    }
    if (accept("as"))
        t->alias = name();
    else if (isName(peek()))
        t->alias = next().text;
    if (t->kind == TableRef::Kind::Derived && t->alias.isEmpty())
        syntaxError();
    if (peek().is(QLatin1StringView("with")) && peek(1).kind == TokenKind::LParen) {
        // Table hints such as (nolock) mean nothing to SQLite.
        m_pos += 2;
        while (peek().kind != TokenKind::RParen && peek().kind != TokenKind::End)
            ++m_pos;
        expect(TokenKind::RParen);
    }
    return t;
}

} // namespace parsing

QList<Statement> parseBatch(const QString& text) {
    return parsing::Parser(text).batch();
}

ExprPtr parseExpression(const QString& text) {
    return parsing::Parser(text).wholeExpression();
}

} // namespace qadrex::tsql
