#include "parserimpl.h"
#include "protocol/errors.h"

namespace qadrex::tsql::parsing {

// Sets the node's height from its children and checks the bound.
ExprPtr Parser::fix(ExprPtr e) {
    int h = e->select ? e->select->height : 0;
    for (const ExprPtr& a : e->args)
        h = std::max(h, a->height);
    e->height = h + 1;
    if (e->height > kMaxHeight)
        unsupported(QStringLiteral("expression deeper than %1 levels").arg(kMaxHeight));
    m_maxHeight = std::max(m_maxHeight, e->height);
    return e;
}

ExprPtr Parser::make(ExprKind kind, QString text) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->text = std::move(text);
    return e;
}

// A flat run of one precedence level (a OR b OR c, a + b - c) is one node whose height does not
// grow with its length: long lists are not deep.
ExprPtr Parser::chainOf(ExprPtr first, QString op, ExprPtr second, ExprPtr chain) {
    if (!chain) {
        chain = make(ExprKind::Binary, op);
        chain->args = {std::move(first)};
    }
    chain->ops.append(std::move(op));
    chain->args.append(std::move(second));
    return chain;
}

ExprPtr Parser::finish(ExprPtr first, ExprPtr chain) {
    return chain ? fix(std::move(chain)) : first;
}

ExprPtr Parser::orExpr() {
    ExprPtr left = andExpr();
    ExprPtr chain;
    while (accept("or"))
        chain = chainOf(left, QStringLiteral("OR"), andExpr(), chain);
    return finish(left, chain);
}

ExprPtr Parser::andExpr() {
    ExprPtr left = notExpr();
    ExprPtr chain;
    while (accept("and"))
        chain = chainOf(left, QStringLiteral("AND"), notExpr(), chain);
    return finish(left, chain);
}

ExprPtr Parser::notExpr() {
    if (accept("not")) {
        Nesting nesting(*this);
        ExprPtr e = make(ExprKind::Unary, QStringLiteral("NOT"));
        e->args = {notExpr()};
        return fix(e);
    }
    return predicate();
}

ExprPtr Parser::predicate() {
    if (accept("exists")) {
        expect(TokenKind::LParen);
        ExprPtr e = make(ExprKind::Exists);
        e->select = select();
        expect(TokenKind::RParen);
        return fix(e);
    }
    ExprPtr left = additive();
    for (;;) {
        const Token& t = peek();
        if (t.kind == TokenKind::Operator &&
            (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"<" || t.text == u">" ||
             t.text == u"<=" || t.text == u">=" || t.text == u"!<" || t.text == u"!>")) {
            ++m_pos;
            if (peek().is(QLatin1StringView("all")) || peek().is(QLatin1StringView("any")) ||
                peek().is(QLatin1StringView("some")))
                unsupported(QStringLiteral("comparison with %1").arg(peek().text.toUpper()));
            left = fix(chainOf(left, t.text, additive(), nullptr));
            continue;
        }
        const bool negated = t.is(QLatin1StringView("not")) && (peek(1).is(QLatin1StringView("like")) ||
                                                                peek(1).is(QLatin1StringView("between")) ||
                                                                peek(1).is(QLatin1StringView("in")));
        if (negated)
            ++m_pos;
        if (accept("like")) {
            ExprPtr e = make(ExprKind::Like);
            e->negated = negated;
            e->args = {left, additive()};
            if (accept("escape"))
                e->args.append(additive());
            left = fix(e);
        } else if (accept("between")) {
            ExprPtr e = make(ExprKind::Between);
            e->negated = negated;
            ExprPtr low = additive();
            expect("and");
            e->args = {left, low, additive()};
            left = fix(e);
        } else if (accept("in")) {
            expect(TokenKind::LParen);
            ExprPtr e;
            if (peek().is(QLatin1StringView("select"))) {
                e = make(ExprKind::InSelect);
                e->select = select();
                e->args = {left};
            } else {
                e = make(ExprKind::InList);
                e->args = {left};
                do {
                    e->args.append(expr());
                } while (accept(TokenKind::Comma));
            }
            expect(TokenKind::RParen);
            e->negated = negated;
            left = fix(e);
        } else if (accept("is")) {
            ExprPtr e = make(ExprKind::IsNull);
            e->negated = accept("not");
            expect("null");
            e->args = {left};
            left = fix(e);
        } else {
            return left;
        }
    }
}

ExprPtr Parser::additive() {
    ExprPtr left = multiplicative();
    ExprPtr chain;
    for (;;) {
        const Token& t = peek();
        if (t.kind != TokenKind::Operator ||
            !(t.text == u"+" || t.text == u"-" || t.text == u"&" || t.text == u"|" || t.text == u"^"))
            return finish(left, chain);
        ++m_pos;
        chain = chainOf(left, t.text, multiplicative(), chain);
    }
}

ExprPtr Parser::multiplicative() {
    ExprPtr left = unary();
    ExprPtr chain;
    for (;;) {
        const Token& t = peek();
        if (t.kind != TokenKind::Operator || !(t.text == u"*" || t.text == u"/" || t.text == u"%"))
            return finish(left, chain);
        ++m_pos;
        chain = chainOf(left, t.text, unary(), chain);
    }
}

ExprPtr Parser::unary() {
    const Token& t = peek();
    if (t.kind == TokenKind::Operator && (t.text == u"-" || t.text == u"+" || t.text == u"~")) {
        ++m_pos;
        Nesting nesting(*this);
        ExprPtr operand = unary();
        if (t.text == u"+")
            return operand;
        if (t.text == u"-" && operand->kind == ExprKind::Number) {
            operand->text.prepend(u'-');
            return operand;
        }
        ExprPtr e = make(ExprKind::Unary, t.text);
        e->args = {operand};
        return fix(e);
    }
    ExprPtr e = primary();
    if (accept("collate"))
        name(); // comparisons ignore letter case already
    return e;
}

ExprPtr Parser::primary() {
    const Token& t = peek();
    switch (t.kind) {
    case TokenKind::Number:
        ++m_pos;
        return make(ExprKind::Number, t.text);
    case TokenKind::String:
        ++m_pos;
        return make(ExprKind::String, t.text);
    case TokenKind::Variable:
        ++m_pos;
        return make(ExprKind::Variable, t.text);
    case TokenKind::SystemVariable:
        ++m_pos;
        return make(ExprKind::SystemVariable, t.text);
    case TokenKind::LParen: {
        ++m_pos;
        Nesting nesting(*this);
        ExprPtr e;
        if (peek().is(QLatin1StringView("select"))) {
            e = make(ExprKind::Subquery);
            e->select = select();
        } else {
            e = make(ExprKind::Paren);
            e->args = {expr()};
        }
        expect(TokenKind::RParen);
        return fix(e);
    }
    case TokenKind::Word:
    case TokenKind::QuotedName:
        break;
    default:
        syntaxError();
    }
    if (t.kind == TokenKind::Word) {
        if (accept("null"))
            return make(ExprKind::Null);
        if (accept("case")) {
            Nesting nesting(*this);
            return fix(caseExpr());
        }
        if (t.is(QLatin1StringView("cast")) && peek(1).kind == TokenKind::LParen) {
            m_pos += 2;
            Nesting nesting(*this);
            ExprPtr e = make(ExprKind::Cast);
            e->args = {expr()};
            expect("as");
            e->text = typeName();
            expect(TokenKind::RParen);
            return fix(e);
        }
        if ((t.is(QLatin1StringView("convert")) || t.is(QLatin1StringView("try_convert"))) &&
            peek(1).kind == TokenKind::LParen) {
            if (t.is(QLatin1StringView("try_convert")))
                unsupported(QStringLiteral("TRY_CONVERT"));
            m_pos += 2;
            Nesting nesting(*this);
            ExprPtr e = make(ExprKind::Cast);
            e->text = typeName();
            expect(TokenKind::Comma);
            e->args = {expr()};
            if (accept(TokenKind::Comma))
                e->args.append(expr());
            expect(TokenKind::RParen);
            return fix(e);
        }
        if (isReserved(t) && !(peek(1).kind == TokenKind::LParen &&
                               (t.is(QLatin1StringView("left")) || t.is(QLatin1StringView("right")))))
            syntaxError();
    }
    QStringList parts{next().text};
    while (peek().kind == TokenKind::Dot) {
        ++m_pos;
        parts.append(name());
    }
    if (peek().kind == TokenKind::LParen) {
        ++m_pos;
        Nesting nesting(*this);
        if (parts.size() > 1)
            unsupported(QStringLiteral("function %1").arg(parts.join(u'.')));
        ExprPtr e = make(ExprKind::Function, parts.first().toLower());
        if (peek().isOp(QLatin1StringView("*"))) {
            ++m_pos;
            e->star = true;
        } else if (peek().kind != TokenKind::RParen) {
            if (accept("distinct"))
                e->distinct = true;
            else
                accept("all");
            do {
                e->args.append(expr());
            } while (accept(TokenKind::Comma));
        }
        expect(TokenKind::RParen);
        if (peek().is(QLatin1StringView("over")))
            unsupported(QStringLiteral("window function %1 OVER").arg(e->text));
        return fix(e);
    }
    if (parts.size() > 2) {
        // dbo.table.column
        if (parts.size() == 3 && parts.first().compare(QLatin1StringView("dbo"), Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        else
            unsupported(QStringLiteral("column name %1").arg(parts.join(u'.')));
    }
    ExprPtr e = make(ExprKind::Column);
    e->parts = parts;
    return e;
}

ExprPtr Parser::caseExpr() {
    ExprPtr e = make(ExprKind::Case);
    if (!peek().is(QLatin1StringView("when"))) {
        e->hasOperand = true;
        e->args.append(expr());
    }
    if (!peek().is(QLatin1StringView("when")))
        syntaxError();
    while (accept("when")) {
        e->args.append(expr());
        expect("then");
        e->args.append(expr());
    }
    if (accept("else")) {
        e->hasElse = true;
        e->args.append(expr());
    }
    expect("end");
    return e;
}

} // namespace qadrex::tsql::parsing
