#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace qadrex {

class Worksheet;

/** A formula result or cell value: empty, number, text, logical, error, or an array of values. */
struct Value {
    enum class Kind : unsigned char { Empty, Number, Text, Bool, Error, Array, Unsupported };

    Kind kind = Kind::Empty;
    double number = 0;
    QString text; // text, or the error text such as "#DIV/0!"
    std::shared_ptr<std::vector<Value>> items;
    int rows = 0;
    int cols = 0;

    static Value num(double v) {
        Value r;
        r.kind = Kind::Number;
        r.number = v;
        return r;
    }
    static Value str(QString s) {
        Value r;
        r.kind = Kind::Text;
        r.text = std::move(s);
        return r;
    }
    static Value boolean(bool b) {
        Value r;
        r.kind = Kind::Bool;
        r.number = b ? 1 : 0;
        return r;
    }
    static Value error(QString code) {
        Value r;
        r.kind = Kind::Error;
        r.text = std::move(code);
        return r;
    }
    /** A construct the evaluator does not handle; the formula is kept and its value reads empty. */
    static Value unsupported() {
        Value r;
        r.kind = Kind::Unsupported;
        return r;
    }
    static Value array(int rows, int cols) {
        Value r;
        r.kind = Kind::Array;
        r.rows = rows;
        r.cols = cols;
        r.items = std::make_shared<std::vector<Value>>(std::size_t(rows) * std::size_t(cols));
        return r;
    }

    bool isError() const { return kind == Kind::Error || kind == Kind::Unsupported; }
    Value& at(int r, int c) { return (*items)[std::size_t(r) * std::size_t(cols) + std::size_t(c)]; }
    const Value& at(int r, int c) const {
        return (*items)[std::size_t(r) * std::size_t(cols) + std::size_t(c)];
    }
};

/** A decimal text without the zeros after its last nonzero decimal: "1.500" -> "1.5", "2.0" -> "2". */
QString withoutTrailingZeros(QString s);

/** A number as the report code reads a Value as text: up to 15 significant digits, "1E20" style. */
QString numberText(double v);

/** An Excel date serial (1900 system) as "yyyy-MM-dd", with " hh:mm:ss" when it has a time. */
QString dateSerialText(double serial);

/** Year, month and day of a date serial as Excel counts them (0 is 1900-01-00, 60 is 1900-02-29);
 * false outside 0 ... 9999-12-31. */
bool serialDate(double serial, int* year, int* month, int* day);

/** DATE(year, month, day) with Excel's rules: years 0-1899 count from 1900, months and days roll
 * over; false when the result is before 1900 or after 9999. */
bool dateSerial(int year, int month, int day, double* serial);

/** Rounds half away from zero to `digits` decimals (negative: tens, hundreds) as Excel does, so
 * that 2.675 stored a hair below the half still gives 2.68. */
double excelRound(double x, int digits);

} // namespace qadrex
