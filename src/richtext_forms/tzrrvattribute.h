#pragma once

#include "richtext/tqelrvattribute.h"

// The common ancestor of the program's two kinds of attribute placeholder; adds nothing.
class TZRRVAttribute : public TQELRVAttribute {
    Q_OBJECT

public:
    using TQELRVAttribute::TQELRVAttribute;
};

// The rows of one of the data module's attribute lists (spRVFBase, spRVFDer, spRVFDisplay) for a type:
// the name with the attribute id.
QList<QPair<QString, int>> RVAttributeListRows(bool derived, bool display, int idType);

// Registers the two kinds of placeholder (base first, then derived) for the editor and the storage
// reader; called at start-up.
void RegisterRVAttributes();
