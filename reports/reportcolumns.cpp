#include "reportcolumns.h"

namespace qadrex {

void ReportColumns::clearAttachmentLists() {
    countColumns.clear();
    countCaptions.clear();
    mergeColumns.clear();
    mergeModes.clear();
    mergeFields.clear();
    mergeKeys.clear();
    wrapColumns.clear();
}

void ReportColumns::clear() {
    *this = ReportColumns();
}

} // namespace qadrex
