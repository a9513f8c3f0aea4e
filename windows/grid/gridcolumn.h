#pragma once

#include <QString>
#include <Qt>

namespace qadrex {

/** The footer a grid column gets from AddGridColumn. */
enum class FooterKind {
    None, ///< no footer settings
    Sum,  ///< centred, "[]", shown as "合计[n]"
    Int,  ///< "0", the plain number
    Num,  ///< "0", at most six decimals
};

/** Direction of a title's sort marker. */
enum class SortMarker {
    Ascending, ///< the "down" marker
    Descending ///< the "up" marker
};

/** One column of a DataGrid: what it shows, how its title behaves and its footer cell. */
struct GridColumn {
    QString fieldName;
    QString caption;
    int width = 64;
    /** Number or date format of the cells; empty shows the field's own text. */
    QString displayFormat;
    Qt::Alignment alignment = {};
    /** Whether a click on the title sorts by the column. */
    bool titleButton = false;

    /** The text of the footer cell, or the value the footer format is applied to. */
    QString footerValue;
    QString footerDisplayFormat;
    Qt::Alignment footerAlignment = {};
    FooterKind footerKind = FooterKind::None;
};

} // namespace qadrex
