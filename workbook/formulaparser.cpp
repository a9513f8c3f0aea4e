#include "formulaparser.h"

namespace qadrex {

namespace {

using Tok = FormulaToken::Type;
using Node = FormulaNode;
using NodePtr = std::unique_ptr<FormulaNode>;

class Parser {
public:
    explicit Parser(std::vector<FormulaToken> tokens) : m_t(std::move(tokens)) {}

    NodePtr parseAll() {
        if (m_t.empty())
            return unsupported();
        NodePtr n = comparison();
        if (m_failed || m_i != m_t.size())
            return unsupported();
        return n;
    }

private:
    std::vector<FormulaToken> m_t;
    std::size_t m_i = 0;
    bool m_failed = false;
    int m_depth = 0;

    static NodePtr unsupported() {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Unsupported;
        return n;
    }
    const FormulaToken* peek() const { return m_i < m_t.size() ? &m_t[m_i] : nullptr; }
    bool peekOp(const char16_t* op) const {
        const auto* t = peek();
        return t && t->type == Tok::Op && t->text == QStringView(op);
    }
    NodePtr fail() {
        m_failed = true;
        return unsupported();
    }
    static NodePtr binary(QString op, NodePtr l, NodePtr r) {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Binary;
        n->text = std::move(op);
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    NodePtr comparison() {
        NodePtr l = concat();
        while (!m_failed) {
            const auto* t = peek();
            if (!t || t->type != Tok::Op)
                break;
            const QString& op = t->text;
            if (op != u"=" && op != u"<>" && op != u"<" && op != u">" && op != u"<=" && op != u">=")
                break;
            ++m_i;
            l = binary(op, std::move(l), concat());
        }
        return l;
    }
    NodePtr concat() {
        NodePtr l = additive();
        while (!m_failed && peekOp(u"&")) {
            ++m_i;
            l = binary(QStringLiteral("&"), std::move(l), additive());
        }
        return l;
    }
    NodePtr additive() {
        NodePtr l = multiplicative();
        while (!m_failed && (peekOp(u"+") || peekOp(u"-"))) {
            const QString op = m_t[m_i++].text;
            l = binary(op, std::move(l), multiplicative());
        }
        return l;
    }
    NodePtr multiplicative() {
        NodePtr l = power();
        while (!m_failed && (peekOp(u"*") || peekOp(u"/"))) {
            const QString op = m_t[m_i++].text;
            l = binary(op, std::move(l), power());
        }
        return l;
    }
    NodePtr power() {
        NodePtr l = unary();
        while (!m_failed && peekOp(u"^")) {
            ++m_i;
            l = binary(QStringLiteral("^"), std::move(l), unary());
        }
        return l;
    }
    NodePtr unary() {
        if (peekOp(u"-") || peekOp(u"+")) {
            if (++m_depth > 200)
                return fail();
            auto n = std::make_unique<Node>();
            n->type = Node::Type::Unary;
            n->text = m_t[m_i++].text;
            n->args.push_back(unary());
            --m_depth;
            return n;
        }
        NodePtr p = postfix();
        return p;
    }
    NodePtr postfix() {
        NodePtr p = primary();
        while (!m_failed && peekOp(u"%")) {
            ++m_i;
            auto n = std::make_unique<Node>();
            n->type = Node::Type::Percent;
            n->args.push_back(std::move(p));
            p = std::move(n);
        }
        return p;
    }
    NodePtr primary() {
        const auto* t = peek();
        if (!t)
            return fail();
        auto n = std::make_unique<Node>();
        switch (t->type) {
        case Tok::Number:
            n->type = Node::Type::Number;
            n->number = t->number;
            ++m_i;
            return n;
        case Tok::String:
            n->type = Node::Type::String;
            n->text = t->text;
            ++m_i;
            return n;
        case Tok::Bool:
            n->type = Node::Type::Bool;
            n->number = t->number;
            ++m_i;
            return n;
        case Tok::Error:
            n->type = Node::Type::Error;
            n->text = t->text;
            ++m_i;
            return n;
        case Tok::Ref:
            n->type = Node::Type::Ref;
            n->ref = t->ref;
            ++m_i;
            return n;
        case Tok::LParen: {
            ++m_i;
            if (++m_depth > 200)
                return fail();
            NodePtr inner = comparison();
            --m_depth;
            const auto* close = peek();
            if (!close || close->type != Tok::RParen)
                return fail();
            ++m_i;
            return inner;
        }
        case Tok::Func: {
            n->type = Node::Type::Call;
            n->text = t->text;
            m_i += 2; // name and "("
            if (++m_depth > 200)
                return fail();
            const auto* next = peek();
            if (next && next->type == Tok::RParen) {
                ++m_i;
                --m_depth;
                return n;
            }
            while (true) {
                const auto* a = peek();
                if (a && (a->type == Tok::Comma || a->type == Tok::RParen)) {
                    auto missing = std::make_unique<Node>();
                    missing->type = Node::Type::Missing;
                    n->args.push_back(std::move(missing));
                } else {
                    n->args.push_back(comparison());
                }
                if (m_failed)
                    return unsupported();
                const auto* sep = peek();
                if (!sep)
                    return fail();
                ++m_i;
                if (sep->type == Tok::RParen)
                    break;
                if (sep->type != Tok::Comma)
                    return fail();
            }
            --m_depth;
            return n;
        }
        default:
            return fail();
        }
    }
};

} // namespace

std::unique_ptr<FormulaNode> parseFormula(const QString& formula) {
    Parser p(tokenizeFormula(formula));
    return p.parseAll();
}

} // namespace qadrex
