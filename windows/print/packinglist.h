#pragma once

#include <QString>
#include <QStringList>

namespace qadrex {

/** The tail lines of a packing list without templates, after an empty line: with a document-number
 * prefix one line, without one two. */
inline const QString kPackingTailWithNumber =
    QStringLiteral("实装件数:________  内理签字:________ 外理签字:________  铲车1签字:________  "
                   "铲车2签字:________ 装卸工签字:________");
inline const QString kPackingTailSignatures = QStringLiteral(
    "内理签字:________ 外理签字:________  铲车1签字:________  铲车2签字:________ 装卸工签字:________ ");
inline const QString kPackingTailDispatch =
    QStringLiteral("实装件数:________ 派单调度员签字:__________ 调度员确认签字:________");

/**
 * Prints the packing list (装箱单) of the current container of rdm.dy2 with a plan of category 装箱单:
 * head lines with the document number (when the "cc" prefix is set) and the vessel and container
 * lines or the plan's head templates, tail lines with signature fields or the plan's tail templates.
 * Does nothing without a container.
 */
void PrintPackingList(const QString& plan);

/**
 * Fills the "[name]" placeholders of a template line from the container's print row (rdm.dt2) or,
 * failing that, the forwarder's contact row (rdm.dt3); names are column names in any letter case.
 * A name neither row has stays as written.
 */
QString FillTemplateLine(const QString& text);

/** The fixed tail lines of a packing list, with or without a document-number prefix. */
QStringList PackingTailLines(bool withNumber);

} // namespace qadrex
