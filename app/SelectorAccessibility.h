// SPDX-License-Identifier: LGPL-2.1-or-later
// A selector's value as a screen reader finds it on arrival.
#pragma once

class QComboBox;

namespace sorelume {

// Gives the selector an accessible text that is its current value. Screen
// readers read a closed, non-editable combo box's value from its selection
// interface or its text; Qt before 6.5 offers neither, so that Orca says a
// selector's name and role but not its value when the focus arrives.
void exposeSelectorValue(QComboBox* selector);

} // namespace sorelume
