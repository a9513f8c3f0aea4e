#pragma once

#include "ast.h"
#include "tokenizer.h"

// The recursive-descent parser behind parseBatch(); private to the layer.
namespace qadrex::tsql::parsing {

using namespace ast;

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text), m_tokens(tokenize(text)) {}

    QList<Statement> batch();
    ExprPtr wholeExpression();

private:
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool accept(const char* word);
    bool accept(TokenKind kind);
    void expect(const char* word);
    void expect(TokenKind kind);
    [[noreturn]] void syntaxError() const;
    [[noreturn]] static void unsupported(const QString& what);
    bool isReserved(const Token& t) const;
    bool isName(const Token& t) const;
    QString name();
    QString objectName();

    // ---- statements ----

    Statement statement();
    Statement ifStatement();
    Statement branch();
    Statement block();
    Statement transaction();
    Statement insert();
    Statement update();
    Statement deleteStatement();
    Statement create();
    QString typeName();
    qint64 signedNumber();
    ColumnDef columnDef();
    QString referenceTarget();
    TableConstraint tableConstraint();
    Statement alter();
    Statement drop();
    Statement declare();
    Statement set();
    Statement exec();

    // ---- select ----

    SelectPtr select();
    SelectCore selectCore();
    SelectItem selectItem();
    QList<TableRefPtr> fromList();
    TableRefPtr joinedTable();
    TableRefPtr tableFactor();

    // ---- expressions ----

    // Deep input (thousands of parentheses or operators) would exhaust the stack of the
    // recursive parser and of the translator that walks the tree: both are bounded.
    static constexpr int kMaxNesting = 200;
    static constexpr int kMaxHeight = 1000;
    static constexpr int kMaxJoins = 100;

    class Nesting {
    public:
        explicit Nesting(Parser& p) : m_p(p) {
            if (++m_p.m_nesting > kMaxNesting)
                unsupported(QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting));
        }
        ~Nesting() { --m_p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };
    ExprPtr fix(ExprPtr e);
    static ExprPtr chainOf(ExprPtr first, QString op, ExprPtr second, ExprPtr chain);
    ExprPtr finish(ExprPtr first, ExprPtr chain);
    static ExprPtr make(ExprKind kind, QString text = QString());

    ExprPtr expr() { return orExpr(); }

    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr predicate();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr caseExpr();
    const QString& m_text;
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    int m_maxHeight = 0;
};

} // namespace qadrex::tsql::parsing
