#pragma once

#include "cellref.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qadrex {

/** One end of a reference: 1-based row and column and which parts carry "$". */
struct RefPoint {
    int row = 1;
    int col = 1;
    bool absRow = false;
    bool absCol = false;
};

/** A cell or range reference inside a formula, optionally qualified by a sheet name. */
struct FormulaRef {
    QString sheet; // empty: the formula's own sheet
    RefPoint a;
    RefPoint b;
    bool isRange = false;
    bool wholeColumns = false; // "A:C": rows 1 to the last, written without row numbers
    bool wholeRows = false;    // "3:5": columns A to the last, written without letters

    CellRect rect() const;
};

/** A lexical token of a formula with its place in the source text. */
struct FormulaToken {
    enum class Type {
        Number,
        String,
        Bool,
        Error,
        Ref,
        Func,
        Name,
        Op,
        LParen,
        RParen,
        Comma,
        LBrace,
        RBrace,
        Semicolon,
        Other
    };
    Type type = Type::Other;
    qsizetype pos = 0;
    qsizetype len = 0;
    double number = 0;
    QString text; // string value, upper-case function/name, operator, or error literal
    FormulaRef ref;
};

/** True for the characters Excel allows between the parts of a formula: blank and line feed. */
bool isFormulaSpace(QChar c);

/** Splits a formula (with or without its leading "=") into tokens; whitespace is skipped. */
std::vector<FormulaToken> tokenizeFormula(const QString& formula);

/** Writes a reference back as text, e.g. "$D$5", "A1:B2" or "Sheet2!C3". */
QString refText(const FormulaRef& ref);

/** The callback's verdict on one reference: keep, replace, or make it "#REF!". */
struct RefEdit {
    enum class Action { Keep, Replace, Invalid };
    Action action = Action::Keep;
    FormulaRef ref;
};

/** Rewrites every reference of a formula through `edit`, leaving the rest of the text as written. */
QString rewriteFormulaRefs(const QString& formula, const std::function<RefEdit(const FormulaRef&)>& edit);

/** The formula as Excel stores an entered one: function names and references in upper case. */
QString normalizeFormula(const QString& formula);

/** Moves the relative parts of every reference by (dRow, dCol), as Copy and AutoFill do. */
QString shiftFormula(const QString& formula, int dRow, int dCol);

} // namespace qadrex
