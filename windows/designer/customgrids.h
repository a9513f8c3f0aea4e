#pragma once

#include "reports/planfont.h"
#include "reports/planrecords.h"
#include "textgrid.h"

namespace qadrex {

/** The expression grid (自定义汇总表达式): eight lines of summary field, caption and cell formula. */
class ExpressionGrid : public TextGrid {
    Q_OBJECT

public:
    static constexpr int kLines = 8;
    enum Column { FieldColumn, CaptionColumn, FormulaColumn };

    explicit ExpressionGrid(QWidget* parent = nullptr);

    /** Empties every line, then shows the rows in consecutive lines from the first (eight at most). */
    void showExpressions(const QList<SummaryExpression>& expressions);
    /** The lines a save stores: those with summary field and formula, numbered by their line. */
    QList<SummaryExpression> storedExpressions() const;
    /** Moves the lines from line on one down (the last line's content is lost) and empties line. */
    void insertLine(int line) override;
    /** Moves the lines below line one up and empties the last line. */
    void deleteLine(int line) override;
};

/**
 * The fixed-character grid (固定字符设置): fixed cells and head and tail lines. It starts with
 * seven lines and grows; 预读 is picked from a list; the font cell is set only through the font
 * dialog (double-click on a line) and holds cell font text.
 */
class FixedLineGrid : public TextGrid {
    Q_OBJECT

public:
    static constexpr int kInitialLines = 7;
    enum Column { PlacementColumn, RowColumn, ColColumn, ValueColumn, FontColumn };

    explicit FixedLineGrid(QWidget* parent = nullptr);

    /** Empties every line, grows to the rows' count when needed and shows them from the first line. */
    void showFixedLines(const QList<FixedLine>& lines);
    /**
     * The lines a save stores: those with a value, numbered by their line; 预读 kept only as
     * "头" or "尾", and a head or tail line without row and column.
     */
    QList<FixedLine> storedFixedLines() const;
    /** Adds a line, moves the lines from line on one down and empties line. */
    void insertLine(int line) override;
    /** Moves the lines below line one up and removes the last line unless it is the only one. */
    void deleteLine(int line) override;
    /** Empties the font cell of a line (the line keeps the default font). */
    void clearFont(int line);
    /** Asks for the font of a line in the font dialog; on OK its font cell holds the choice. */
    void chooseFont(int line);

    /** The menu of every text grid and "删除字体". */
    QMenu* popupMenuAt(const QPoint& viewportPos) override;

protected:
    QTableWidgetItem* newCell(int column) const override;

private:
    /** The font the dialog shows for a line without a font of its own: the last one chosen. */
    PlanFont m_lastFont;
};

} // namespace qadrex
