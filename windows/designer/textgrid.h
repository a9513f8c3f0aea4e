#pragma once

#include <QTableWidget>
#include <functional>

class QMenu;

namespace qadrex {

/** One column of a TextGrid: its title and its width at the designer's 9-point font. */
struct TextGridColumn {
    QString title;
    int width = 64;
};

/**
 * A grid of texts edited in place, with the line numbers in a fixed first column; Tab moves
 * between cells. Lines are 0-based in code and numbered from 1 on screen.
 */
class TextGrid : public QTableWidget {
    Q_OBJECT

public:
    TextGrid(const QList<TextGridColumn>& columns, int lines, QWidget* parent = nullptr);

    /** The text of a cell; "" for a cell never written. */
    QString cellText(int line, int column) const;
    void setCellText(int line, int column, const QString& text);
    /** Empties every cell of a line. */
    void clearLine(int line);
    /** Moves the contents of lines from..to-1 one line down (to's own content is lost). */
    void shiftDown(int from, int to);
    /** Moves the contents of lines from+1..to one line up (from's own content is lost). */
    void shiftUp(int from, int to);

    /** "插入(&I)": makes room for an empty line at line. */
    virtual void insertLine(int line) = 0;
    /** "删除(&D)": takes line out, the lines below moving up. */
    virtual void deleteLine(int line) = 0;

    /**
     * The popup menu for a point of the viewport: its actions act on the line under the point
     * at this moment (none when there is no line there).
     */
    virtual QMenu* popupMenuAt(const QPoint& viewportPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    /** Makes a new cell item of a column (all cells of a line are created together). */
    virtual QTableWidgetItem* newCell(int column) const;
    /** Gives a line the cells it lacks. */
    void prepareLine(int line);
    /** Gives every line its cells; called by the constructors of the grids, once newCell is theirs. */
    void prepareLines();

private:
    QList<TextGridColumn> m_columns;
};

} // namespace qadrex
