#include "tokenizer.h"

#include "protocol/errors.h"

namespace qadrex::tsql {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

} // namespace

QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto add = [&](TokenKind kind, QString value, qsizetype pos) {
        tokens.append({kind, std::move(value), pos});
    };
    while (i < n) {
        const QChar c = text[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            // T-SQL block comments nest.
            int depth = 0;
            while (i < n) {
                if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                throw SqlError(QStringLiteral("Missing end comment mark '*/'."));
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && text[i + 1] == u'\'')) {
            i += c == u'\'' ? 1 : 2;
            QString value;
            for (;;) {
                const qsizetype quote = text.indexOf(u'\'', i);
                if (quote < 0)
                    throw SqlError(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                       .arg(text.mid(start, 40)));
                value += QStringView(text).mid(i, quote - i);
                i = quote + 1;
                if (i < n && text[i] == u'\'') {
                    value += u'\'';
                    ++i;
                } else {
                    break;
                }
            }
            add(TokenKind::String, std::move(value), start);
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            ++i;
            QString value;
            for (;;) {
                const qsizetype end = text.indexOf(close, i);
                if (end < 0)
                    throw SqlError(
                        QStringLiteral("Unclosed quoted name starting at '%1'.").arg(text.mid(start, 40)));
                value += QStringView(text).mid(i, end - i);
                i = end + 1;
                if (i < n && text[i] == close) {
                    value += close;
                    ++i;
                } else {
                    break;
                }
            }
            add(TokenKind::QuotedName, std::move(value), start);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            if (c == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X'))
                throw SqlError(
                    QStringLiteral("unsupported: binary literal at '%1'").arg(text.mid(start, 20)));
            while (i < n && text[i].isDigit())
                ++i;
            if (i < n && text[i] == u'.') {
                ++i;
                while (i < n && text[i].isDigit())
                    ++i;
            }
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (text[j] == u'+' || text[j] == u'-'))
                    ++j;
                if (j < n && text[j].isDigit()) {
                    i = j;
                    while (i < n && text[i].isDigit())
                        ++i;
                }
            }
            add(TokenKind::Number, text.mid(start, i - start), start);
        } else if (c == u'@') {
            const bool system = i + 1 < n && text[i + 1] == u'@';
            i += system ? 2 : 1;
            while (i < n && isNamePart(text[i]))
                ++i;
            if (i - start == (system ? 2 : 1))
                throw SqlError(QStringLiteral("Incorrect syntax near '@'."));
            add(system ? TokenKind::SystemVariable : TokenKind::Variable, text.mid(start, i - start), start);
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(text[i]))
                ++i;
            add(TokenKind::Word, text.mid(start, i - start), start);
        } else if (c == u'(') {
            add(TokenKind::LParen, QStringLiteral("("), i++);
        } else if (c == u')') {
            add(TokenKind::RParen, QStringLiteral(")"), i++);
        } else if (c == u',') {
            add(TokenKind::Comma, QStringLiteral(","), i++);
        } else if (c == u'.') {
            add(TokenKind::Dot, QStringLiteral("."), i++);
        } else if (c == u';') {
            add(TokenKind::Semicolon, QStringLiteral(";"), i++);
        } else {
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("!="),
                                              QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("!<"), QStringLiteral("!>")};
            const QStringView two = QStringView(text).mid(i, 2);
            bool matched = false;
            for (const QString& op : twoChar) {
                if (two == op) {
                    add(TokenKind::Operator, op, i);
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (QStringLiteral("=<>+-*/%&|^~").contains(c)) {
                add(TokenKind::Operator, QString(c), i++);
            } else {
                throw SqlError(QStringLiteral("Incorrect syntax near '%1'.").arg(c));
            }
        }
    }
    tokens.append({TokenKind::End, QString(), n});
    return tokens;
}

} // namespace qadrex::tsql
