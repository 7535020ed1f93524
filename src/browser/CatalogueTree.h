#pragma once

#include "browser/ChannelGroups.h"
#include "browser/ChannelTreeView.h"

#include <QSet>
#include <functional>

class CDBase;
class CatalogueItems;

// The browser's catalogue tab: the fixed genre and country groups, each
// read from the catalogue a page at a time from its first expansion on.
//
// Every row answers DataRole as the tree always did: a channel its id (0:
// no channel), a group its code, plus GROUP_LOADED once it has been opened
// since the tree was last built. A group is read from its first page once
// per build: collapsing and opening it again reads only pages not read yet.
class CatalogueTree : public ChannelTreeView {
    Q_OBJECT
public:
    static constexpr int DataRole = Qt::UserRole;

    CatalogueTree(const CDBase& catalogue, QList<QIcon> images, QWidget* parent = nullptr);

    // Builds the tree again: every group collapsed and unread, labelled by
    // `label` (which may throw: the groups labelled so far stay).
    void Build(const std::function<QString(const ChannelGroup&)>& label);
    // The row of the group of `code`; invalid when it is not in the tree.
    QModelIndex GroupIndex(int code) const;

    static bool IsGroup(const QModelIndex& index);

private:
    void MarkLoaded(const QModelIndex& index);

    const CDBase& catalogue;
    ChannelGroupModel* groupModel = nullptr;
    CatalogueItems* rows = nullptr;
    QSet<int> loaded; // codes of the groups opened since the last build
};
