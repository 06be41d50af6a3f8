#pragma once

#include "qel_common/connect/tconnectinfo.h"

#include <QStringList>

#include <memory>
#include <vector>

// A list of connection configurations: name lines, each holding its configuration. The list owns the
// configurations; pointers to them stay valid while they are in the list, also when lines move.
class TConnectConfigList {
public:
    TConnectConfigList() = default;
    TConnectConfigList(const TConnectConfigList &) = delete;
    TConnectConfigList &operator=(const TConnectConfigList &) = delete;
    ~TConnectConfigList() { Clear(); }

    int Count() const { return int(m_items.size()); }
    QString Name(int index) const;
    void SetName(int index, const QString &name);
    TConnectInfo *Info(int index) const;
    // The line holding info, -1 when it is not in the list.
    int IndexOf(const TConnectInfo *info) const;
    QStringList Names() const;

    int Add(const QString &name, std::unique_ptr<TConnectInfo> info);
    // Frees the configuration of the line and deletes the line.
    void Delete(int index);
    // Moves the line from one position to another; the others close up.
    void Move(int from, int to);
    // Frees the configurations from the last line to the first and deletes the lines.
    void Clear();

private:
    void checkIndex(int index) const;
    struct Item {
        QString name;
        std::unique_ptr<TConnectInfo> info;
    };
    std::vector<Item> m_items;
};
