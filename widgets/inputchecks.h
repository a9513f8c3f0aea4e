#pragma once

class QLineEdit;

namespace qadrex {

/** False (after telling the user and focusing the box when visible) when the box holds no number. */
bool CheckFloatEdit(QLineEdit* edit);

/** Lets the box take only digits and "." (typed or pasted); other keys do nothing. */
void AcceptDigitsAndPoint(QLineEdit* edit);

} // namespace qadrex
