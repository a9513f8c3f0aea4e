#pragma once

class QLineEdit;

namespace qadrex {

/** False (after telling the user and focusing the box when visible) when the box holds no number. */
bool CheckFloatEdit(QLineEdit* edit);

} // namespace qadrex
