#pragma once

#include "planrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/**
 * Plan files (.rpp): a plan carried from one database to another as the SQL statements that
 * store it, with placeholders where the importing category and plan name go. Line 1 is
 * "<category>^^<plan name>"; the statements follow, one per line unless a value holds line breaks.
 */
namespace qadrex::PlanFile {

/** Stands for the importing category inside the statements' text values. */
inline const QString kCategoryPlaceholder = QStringLiteral("@@@@");
/** Stands for the imported plan's name inside the statements' text values. */
inline const QString kNamePlaceholder = QStringLiteral("####");
/** Separates category and plan name on line 1. */
inline const QString kTitleSeparator = QStringLiteral("^^");
/** The batch variable that carries the new header's key to the macro inserts. */
inline const QString kPlanKeyVariable = QStringLiteral("@pp2id");

/**
 * The lines of the file for a plan as a save would store it: columns, header (without
 * parentpp2id), the identity select, macros, expression lines and fixed lines.
 */
QStringList Lines(const PrintPlan& plan, bool withPlacement);

/** The file's bytes: GB18030, each line and each line break inside a value ending in CR LF. */
QByteArray Encode(const QStringList& lines);

/** The file's text read as UTF-8 (a byte-order mark allowed) or else GB18030; nullopt when neither fits. */
std::optional<QString> Decode(const QByteArray& bytes);

/** One value of an insert as the file writes it. */
struct Value {
    enum class Kind { Text, Number, PlanKey };
    Kind kind = Kind::Text;
    /** The text without quotes, or the number's digits. */
    QString text;

    friend bool operator==(const Value&, const Value&) = default;
};

/** One statement of a plan file. */
struct Statement {
    enum class Kind { Declare, SelectIdentity, Insert };
    Kind kind = Kind::Insert;
    /** Insert only: the table and its columns (lower case) with their values. */
    QString table;
    QStringList columns;
    QList<Value> values;
};

/** A plan file that holds only what an export writes. */
struct Contents {
    /** The exporting designer's category (not used by an import) and the plan's name. */
    QString category;
    QString planName;
    QList<Statement> statements;
};

/**
 * Reads and checks the text of a plan file: line 1, then only the statements an export writes
 * (the declare, inserts into the plan tables under the placeholders, the identity select) in
 * their order. On refusal returns nullopt with the reason, in the user's words, in error.
 */
std::optional<Contents> Parse(const QString& text, QString& error);

/** Decode and Parse in one: the checked contents of a file's bytes, or nullopt and the reason. */
std::optional<Contents> Read(const QByteArray& bytes, QString& error);

/**
 * The batch that stores the file's plan as one transaction under category and name: the
 * placeholders inside every text value are replaced by them, "@@@@" first.
 */
QString ImportBatch(const Contents& contents, const QString& category, const QString& name);

} // namespace qadrex::PlanFile
