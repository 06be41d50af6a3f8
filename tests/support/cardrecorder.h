#pragma once

// Records the instance cards that the program asks to open instead of opening them: while the recorder
// lives, the card service that the program filled is replaced by one that notes (instance, base type) and
// answers the instance's id; the program's service comes back when the recorder ends. Header only, for the
// test programs that link the shell.

#include "shell/datamodule/neighbourservices.h"

#include <QList>
#include <QPair>

namespace qvtest {

class InstanceCardRecorder {
public:
    InstanceCardRecorder() : m_saved(NeighbourServices().ShowInstanceCardModal)
    {
        NeighbourServices().ShowInstanceCardModal = [this](int id, int baseType, const QList<TDefaultValue *> *, bool) {
            cards.append({id, baseType});
            return id;
        };
    }
    ~InstanceCardRecorder() { NeighbourServices().ShowInstanceCardModal = m_saved; }
    InstanceCardRecorder(const InstanceCardRecorder &) = delete;
    InstanceCardRecorder &operator=(const InstanceCardRecorder &) = delete;

    // The cards asked for, in order: (instance id, base type id).
    QList<QPair<int, int>> cards;

private:
    decltype(TNeighbourServices::ShowInstanceCardModal) m_saved;
};

} // namespace qvtest
