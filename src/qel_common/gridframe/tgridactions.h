#pragma once

#include <QtGlobal>

#include <initializer_list>

// The switchable toolbar commands of the grid frame TfrmGrid; the ordinal is the bit in TGridActions.
enum TGridAction : quint8 {
    gaSave,
    gaRefresh,
    gaInsert,
    gaDelete,
    gaPost,
    gaCancel,
    gaFind,
    gaAutoSearch,
    gaAutoFilter,
    gaGroups,
    gaFooter,
    gaMultiselect,
    gaNewItemRow,
    gaAutoWidth,
    gaAutoHeight,
    gaShowGrid,
    gaRecView,
    gaCustomize,
};

constexpr int GridActionCount = gaCustomize + 1;

// A set of TGridAction members.
class TGridActions {
public:
    constexpr TGridActions() = default;
    constexpr TGridActions(std::initializer_list<TGridAction> members)
    {
        for (TGridAction a : members)
            m_bits |= bit(a);
    }
    // Every one of the 18 commands.
    static constexpr TGridActions All()
    {
        TGridActions s;
        s.m_bits = (quint32(1) << GridActionCount) - 1;
        return s;
    }

    constexpr bool contains(TGridAction a) const { return (m_bits & bit(a)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TGridActions &operator<<(TGridAction a)
    {
        m_bits |= bit(a);
        return *this;
    }
    constexpr bool operator==(const TGridActions &other) const = default;

private:
    static constexpr quint32 bit(TGridAction a) { return quint32(1) << a; }
    quint32 m_bits = 0;
};
