/*
 * Maps a list kind, which is the Tag of its data set, to the server's method names and to its
 * master and detail data sets through two constant tables. It also registers the array row types
 * the frames' data sets use.
 */
#include "cards/moderation/zrxmlrpcmethods.h"

#include "qel_common/arraydataset/arraytypes.h"

#include <iterator>

namespace {

// One row of method names per list kind. A row's position in the table is its tag, so rows may not
// be reordered or left out.
struct XmlRpcMethodRow {
    const char *list;
    const char *add;
    const char *update;
    const char *remove;
    const char *count;
};

// By tag; nullptr where the server has no such method.
const XmlRpcMethodRow xmlRpcMethodRows[] = {
    {"listCategories", "addCategory", "updateCategory", "deleteCategory", nullptr},
    {"listSections", "addSection", "updateSection", "deleteSection", nullptr},
    {"listTopics", "forum.addTopic", "updateTopic", "deleteTopic", "countTopics"},
    {"listMessages", "forum.addMessage", "updateMessage", "deleteMessage", "countMessages"},
    {"listUsers", "addUser", "updateUser", "deleteUser", "countUsers"},
    {"conference.listConferences", "conference.addConference", "conference.updateConference",
     "conference.deleteConference", nullptr},
    {"conference.listQuestions", "conference.addQuestion", "conference.updateQuestion", "conference.deleteQuestion",
     "conference.countQuestions"},
    {"forum.listTopicsToModerate", "forum.addTopic", "updateTopic", "deleteTopic", nullptr},
    {"forum.listMessagesToModerate", "forum.addMessage", "updateMessage", "deleteMessage", nullptr},
    {"conference.listQuestionsToModerate", "conference.addQuestion", "conference.updateQuestion",
     "conference.deleteQuestion", nullptr},
    {"listUserChanges", nullptr, "confirmUserChange", "rejectUserChange", nullptr},
    {"forum.listStaticPages", nullptr, "updateStaticPage", nullptr, nullptr},
    {"listActivityScopes", "addActivityScope", "updateActivityScope", "deleteActivityScope", nullptr},
    {"listRegions", "addRegion", "updateRegion", "deleteRegion", nullptr},
    {"listSocialStatuses", "addSocialStatus", "updateSocialStatus", "deleteSocialStatus", nullptr},
};

struct XmlRpcRelationRow {
    int tag;
    const char *master;
    const char *detail;
    const char *detailKey;
};

// Only the tags listed here have relations, and they are found by a linear search on tag, so order
// does not matter. Tag 0 has only a detail, Sections, whose rows refer to it by "category"; tag 3
// has only a master.
const XmlRpcRelationRow xmlRpcRelationRows[] = {
    {0, nullptr, "Sections", "category"}, {1, "Categories", "Topics", "section"},
    {2, "Sections", "Messages", "topic"}, {3, "Topics", nullptr, nullptr},
    {5, nullptr, "Quest", "conference"},  {6, "Conf", nullptr, nullptr},
};

// A null entry becomes an empty string, which callers take as no such method or relation.
QString xmlRpcMethodText(const char *name)
{
    return name ? QString::fromLatin1(name) : QString();
}

} // namespace

QString XmlRpcMethodName(int tag, TZRXmlRpcOperation operation)
{
    // The table has 15 rows, tags 0 to 14; tag -1 or 15 gives an empty name.
    if (tag < 0 || tag >= int(std::size(xmlRpcMethodRows)))
        return QString();
    const XmlRpcMethodRow &row = xmlRpcMethodRows[tag];
    switch (operation) {
    case TZRXmlRpcOperation::List:
        return xmlRpcMethodText(row.list);
    case TZRXmlRpcOperation::Add:
        return xmlRpcMethodText(row.add);
    case TZRXmlRpcOperation::Update:
        return xmlRpcMethodText(row.update);
    case TZRXmlRpcOperation::Delete:
        return xmlRpcMethodText(row.remove);
    case TZRXmlRpcOperation::Count:
        return xmlRpcMethodText(row.count);
    }
    // Reached only for an operation value outside the enumerators.
    return QString();
}

TZRXmlRpcRelation XmlRpcRelation(int tag)
{
    for (const auto &row : xmlRpcRelationRows)
        if (row.tag == tag)
            return {xmlRpcMethodText(row.master), xmlRpcMethodText(row.detail), xmlRpcMethodText(row.detailKey)};
    return {};
}

void RegisterXmlRpcArrayTypes()
{
    // Static so that the type infos outlive the call: the row type points to the element type, and
    // both are handed to the registry by address.
    static const TArrayTypeInfo variant{QStringLiteral("Variant"), TArrayTypeKind::Variant, nullptr};
    static const TArrayTypeInfo row{QStringLiteral("VariantArray"), TArrayTypeKind::DynArray, &variant};
    RegisterArrayType(&row);
    RegisterArrayType(ArrayOfVarinatArrayType());
}
