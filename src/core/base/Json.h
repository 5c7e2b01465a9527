// Reading and writing JSON texts into and from Variant values, keeping key order, null and integers.
#pragma once

#include "core/base/Variant.h"

#include <QByteArray>
#include <QString>

namespace Json {

// Throws JSONException when the text is not valid JSON.
Variant Parse(const QString& text);
Variant Parse(const QByteArray& utf8);

// Compact form: no blanks at all, e.g. {"Shift_ID":3,"AllocatedReg":null}. Members in dictionary order.
QString Generate(const Variant& value);
// Expanded form: one member per line, indented by two spaces.
QString GenerateExpanded(const Variant& value);

} // namespace Json
