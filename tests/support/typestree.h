#pragma once

// Finds a base type in the tree of "Управление базовыми типами" as a user does: the groups opened one
// after another until the type shows. Header only, for the test programs that link the metadata windows.

#include "metadata/trees/tfrmtypestree.h"
#include "platform/grid/treelist/treelistnode.h"

#include <QString>

namespace qvtest {

// The node of the type with that name, its group opened (the groups after it stay as they were); nullptr
// when no group holds it.
inline qv::grid::TreeListNode *typeNode(TfrmTypesTree *tree, const QString &name)
{
    for (int i = 0; i < tree->count(); ++i) {
        tree->expandNode(tree->item(i), false);
        for (int j = 0; j < tree->item(i)->count(); ++j) {
            if (tree->item(i)->item(j)->text(0) == name)
                return tree->item(i)->item(j);
        }
    }
    return nullptr;
}

} // namespace qvtest
