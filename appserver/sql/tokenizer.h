#pragma once

#include <QList>
#include <QString>

namespace qadrex::tsql {

enum class TokenKind {
    Word,           // bare identifier or keyword
    QuotedName,     // [name] or "name"; text holds the name without brackets
    String,         // '...' or N'...'; text holds the value with doubled quotes undone
    Number,         // 12, 1.5, 2e3
    Variable,       // @name; text holds the name with its @
    SystemVariable, // @@name; text holds the name with its @@
    Operator,       // = <> != < > <= >= !< !> + - * / % & | ^ ~
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    qsizetype pos = 0; // offset of the token in the batch text
    /** True when the token is the bare word w (case-insensitive). */
    bool is(QLatin1StringView w) const {
        return kind == TokenKind::Word && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isOp(QLatin1StringView op) const { return kind == TokenKind::Operator && text == op; }
};

/** Splits a T-SQL batch into tokens, dropping comments; the list always ends with an End token. */
QList<Token> tokenize(const QString& text);

} // namespace qadrex::tsql
