#pragma once

#include <QString>
#include <QVariant>

namespace qv::data {
class Connection;
class Query;
class StoredProc;
} // namespace qv::data

// Copies a page template with its tree of containers and slots under a new name and alias, in one
// transaction on the connection (the data module owns one; callers use Tdm::CopyPageTemplate).
//
// Names, aliases and presentations of a pattern template may hold the markers "<INPUT_NAME>" and
// "<INPUT_ALIAS>", replaced by the new name and alias (every occurrence, case-sensitive). A container or
// slot whose alias holds "<INPUT_ALIAS" belongs to the template and is copied with its slots and child
// containers; any other one is shared: the copy refers to the same row and nothing is added under it, so
// other templates that use it stay as they are. The copy has no description, extension alias, file
// prefix or file name and is disabled.
class TPageTemplateCopy {
public:
    static constexpr const char *NameMarker = "<INPUT_NAME>";
    static constexpr const char *AliasMarker = "<INPUT_ALIAS>";

    explicit TPageTemplateCopy(qv::data::Connection &connection);
    ~TPageTemplateCopy();
    TPageTemplateCopy(const TPageTemplateCopy &) = delete;
    TPageTemplateCopy &operator=(const TPageTemplateCopy &) = delete;

    // Returns the new template's id. Any failure rolls everything back and goes on to the caller
    // unchanged (also when the rollback itself fails); the data sets are closed on every path.
    int CopyPageTemplate(int IdTemplate, const QString &NewName, const QString &NewAlias);

    qv::data::Query *spPage;
    qv::data::StoredProc *spNewPage;
    qv::data::Query *spCont;
    qv::data::StoredProc *spNewCont;
    qv::data::Query *spContChild;
    qv::data::StoredProc *spNewContChild;
    qv::data::Query *spSlotChild;
    qv::data::StoredProc *spNewSlotChild;
    qv::data::Query *spSlot;
    qv::data::StoredProc *spNewSlot;

private:
    // The new container's id for a copied one, IdContainer for a shared one, Null below 1.
    QVariant CopyContainerTemplate(int IdContainer);
    int CopySlotTemplate(int IdSlot);
    // A copied item's presentation gets both markers replaced; its name only the name marker and its alias
    // only the alias marker, so that a name may speak of the alias marker and the other way round.
    QString fill(const QString &text) const;
    QString fillName(const QString &name) const;
    QString fillAlias(const QString &alias) const;
    // Null stays Null.
    QVariant fillPresentation(const QVariant &presentation) const;
    void closeAll();

    qv::data::Connection &m_connection;
    QString m_newName;
    QString m_newAlias;
};
