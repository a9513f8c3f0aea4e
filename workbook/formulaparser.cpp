#include "formulaparser.h"

#include "formulaeval.h"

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
    int m_calls = 0;

public:
    /** Deepest nesting of function calls seen. */
    int deepestCall = 0;

private:
    static NodePtr unsupported() {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Unsupported;
        return n;
    }
    static bool isErrorLiteral(const QString& text) {
        static const char16_t* const known[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
                                                u"#NAME?", u"#NUM!",   u"#N/A"};
        for (const char16_t* k : known)
            if (text == QStringView(k))
                return true;
        return false;
    }

    // {1,2;3,4}: constants only, every row as long as the first
    NodePtr arrayConstant() {
        ++m_i;
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Array;
        int rows = 1, cols = 0, inRow = 0;
        while (true) {
            const auto* t = peek();
            if (!t)
                return fail();
            auto item = std::make_unique<Node>();
            double sign = 1;
            if (t->type == Tok::Op && (t->text == u"-" || t->text == u"+")) {
                sign = t->text == u"-" ? -1 : 1;
                t = (++m_i, peek());
                if (!t || t->type != Tok::Number)
                    return fail();
            }
            switch (t ? t->type : Tok::Other) {
            case Tok::Number:
                item->type = Node::Type::Number;
                item->number = sign * t->number;
                break;
            case Tok::String:
                item->type = Node::Type::String;
                item->text = t->text;
                break;
            case Tok::Bool:
                item->type = Node::Type::Bool;
                item->number = t->number;
                break;
            case Tok::Error:
                if (!isErrorLiteral(t->text))
                    return fail();
                item->type = Node::Type::Error;
                item->text = t->text;
                break;
            default:
                return fail();
            }
            n->args.push_back(std::move(item));
            ++inRow;
            const auto* sep = (++m_i, peek());
            if (!sep)
                return fail();
            ++m_i;
            if (sep->type == Tok::Comma)
                continue;
            if (sep->type != Tok::Semicolon && sep->type != Tok::RBrace)
                return fail();
            if (cols == 0)
                cols = inRow;
            else if (inRow != cols)
                return fail();
            inRow = 0;
            if (sep->type == Tok::RBrace)
                break;
            ++rows;
        }
        n->number = rows;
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
            if (!isErrorLiteral(t->text))
                return fail();
            n->type = Node::Type::Error;
            n->text = t->text;
            ++m_i;
            return n;
        case Tok::Name:
            n->type = Node::Type::Name;
            n->text = t->text;
            ++m_i;
            return n;
        case Tok::LBrace:
            return arrayConstant();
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
            deepestCall = std::max(deepestCall, ++m_calls);
            const auto* next = peek();
            if (next && next->type == Tok::RParen) {
                ++m_i;
                --m_depth;
                --m_calls;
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
            --m_calls;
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

namespace {

bool withinLimits(const FormulaNode& node) {
    if (node.type == FormulaNode::Type::String && node.text.size() > 255)
        return false;
    if (node.type == FormulaNode::Type::Call) {
        if (node.args.size() > 255)
            return false;
        int minArgs = 0, maxArgs = 0;
        if (knownFunction(node.text, &minArgs, &maxArgs) &&
            (int(node.args.size()) < minArgs || int(node.args.size()) > maxArgs))
            return false;
    }
    for (const auto& a : node.args)
        if (!withinLimits(*a))
            return false;
    return true;
}

} // namespace

bool isValidFormula(const QString& formula) {
    if (!formula.startsWith(u'=') || formula.size() < 2 || formula.size() > kMaxFormulaLength)
        return false;
    Parser p(tokenizeFormula(formula));
    const auto tree = p.parseAll();
    return tree->type != FormulaNode::Type::Unsupported && p.deepestCall <= 64 && withinLimits(*tree);
}

} // namespace qadrex
