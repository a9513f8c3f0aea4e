#pragma once

#include <QList>
#include <QString>

namespace qadrex::demo {

class SqliteFile;

/** One report column of a demo plan (a pp1 row), with the designer's defaults. */
struct DemoColumn {
    int kind = 0;
    QString key;
    QString alias2;
    QString display;
    QString field;
    QString width = QStringLiteral("自动");
    QString format;
    QString total;
    QString align = QStringLiteral("自动");
    bool wrap = false;
    bool grouped = false;
    bool subtotal = false;
    QString subtotalCaption;
    QString font;
    bool merged = false;
    int mergeMode = 0;
    QString mergeField;
    QString aggregate;
    QString expression;
    QString condition;

    /** A column of kind; the field name shown to the designer is the header text. */
    static DemoColumn of(int kind, const QString& key, const QString& display);
    /** A master view column (kind 0) with its width, number format and total function. */
    static DemoColumn master(const QString& key, const QString& display, const QString& width = {},
                             const QString& format = {}, const QString& total = {});

    DemoColumn& withExpression(const QString& text);
    DemoColumn& withAggregate(const QString& text);
    DemoColumn& withCondition(const QString& text);
    DemoColumn& withField(const QString& text);
    DemoColumn& withTotal(const QString& text);
    DemoColumn& withFormat(const QString& text);
    DemoColumn& withWidth(const QString& text);
    DemoColumn& wraps();
    DemoColumn& groups();
    DemoColumn& counts(const QString& caption);
    DemoColumn& merges(int mode, const QString& after = {});
    DemoColumn& inFont(const QString& text);
};

/** A demo plan: its pp2 header values and its columns. */
struct DemoPlan {
    QString category;
    QString name;
    int kind = 0;
    int orientation = 1;
    QString orderKeys;
    QString orderCaptions;
    bool rowNumbers = true;
    int detailList = 0;
    QString detailCondition;
    QString masterCondition;
    /** -1 for a category without detail view. */
    int masterDisplay = -1;
    QString title;
    qint64 parent = 0;
    QString ownSql;
    QList<DemoColumn> columns;
};

/** Writes the plan's column rows and header row; returns the new pp2id. */
qint64 writeDemoPlan(SqliteFile& db, const DemoPlan& plan);

/** A fixed cell (placement empty) or a head ("头") or tail ("尾") line of a plan. */
void writeFixedLine(SqliteFile& db, const DemoPlan& plan, int x, const QString& placement, const QString& row,
                    const QString& col, const QString& value, const QString& font = {});

/** A custom summary expression line of a plan. */
void writeSummaryExpression(SqliteFile& db, const DemoPlan& plan, int x, const QString& field,
                            const QString& caption, const QString& formula);

/** A spreadsheet macro of a plan. */
void writeMacro(SqliteFile& db, qint64 planId, const QString& name, const QString& text);

/** An attachment table of a plan, printed from the kind 2 plan of the same name. */
void writeAttachment(SqliteFile& db, qint64 planId, const QString& name, int x, const QString& table,
                     int startColumn, const QString& link);

} // namespace qadrex::demo
