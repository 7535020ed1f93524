/*
 * The catalogue tab's tree view over a ChannelGroupModel that Build fills with the fixed groups.
 * The CatalogueItems proxy answers DataRole from the shared set of codes: a channel row gives its
 * id, and a group row gives its code, plus GROUP_LOADED once expanded. MarkLoaded adds a code to
 * that set on a group's first expansion after a build, and Build empties it again.
 */
#include "browser/CatalogueTree.h"

#include "browser/CatalogueGroupSource.h"
#include "catalogue/ChannelGroupModel.h"

// A proxy that only changes DataRole. It reads the tree's loaded set by reference, so it always
// sees the set's current contents.
class CatalogueItems : public ChannelItems {
public:
    CatalogueItems(QList<QIcon> images, const QSet<int>& loaded, QObject* parent)
        : ChannelItems(std::move(images), parent), loaded(loaded)
    {
    }

    // Answers from column 0 whatever the column asked, so every cell of a row gives the same
    // value. For example, code 200 once expanded gives 200 + 0x10000 = 65736.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != CatalogueTree::DataRole)
            return ChannelItems::data(index, role);
        const QModelIndex first = index.siblingAtColumn(0);
        if (!CatalogueTree::IsGroup(first))
            return first.data(ChannelGroupModel::ChannelIdRole).toInt();
        const int code = first.data(ChannelGroupModel::GroupTagRole).toInt();
        return loaded.contains(code) ? code + ChannelGroups::GROUP_LOADED : code;
    }

private:
    const QSet<int>& loaded;
};

CatalogueTree::CatalogueTree(const CDBase& catalogue_, QList<QIcon> images, QWidget* parent)
    : ChannelTreeView(parent), catalogue(catalogue_)
{
    setObjectName("IDC_CHANNEL_TREE");
    setRootIsDecorated(true);
    groupModel = new ChannelGroupModel(this);
    rows = new CatalogueItems(std::move(images), loaded, this);
    SetItems(groupModel, rows);
    // Expansion is the signal that a group's channels have been requested, so it drives the
    // GROUP_LOADED mark.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { MarkLoaded(index); });
}

void CatalogueTree::Build(const std::function<QString(const ChannelGroup&)>& label)
{
    // Clears the set first, so rebuilt groups report their plain codes.
    loaded.clear();
    groupModel->Clear();
    AddCatalogueGroups(*groupModel, catalogue, label);
}

// A linear scan over the model's groups, compared by tag. The index is mapped into the proxy,
// since that is the model the view shows.
QModelIndex CatalogueTree::GroupIndex(int code) const
{
    for (int group = 0; group < groupModel->GroupCount(); ++group) {
        const QModelIndex index = groupModel->GroupIndex(group);
        if (index.data(ChannelGroupModel::GroupTagRole).toInt() == code)
            return rows->mapFromSource(index);
    }
    return QModelIndex();
}

bool CatalogueTree::IsGroup(const QModelIndex& index)
{
    return index.data(ChannelGroupModel::IsGroupRole).toBool();
}

// Only a group's first expansion since the build changes anything. Later expansions return early
// and emit nothing.
void CatalogueTree::MarkLoaded(const QModelIndex& index)
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (!IsGroup(first))
        return;
    const int code = first.data(ChannelGroupModel::GroupTagRole).toInt();
    if (loaded.contains(code))
        return;
    loaded.insert(code);
    // Tells views and listeners that this row's DataRole value now carries GROUP_LOADED.
    emit rows->dataChanged(first, first, {DataRole});
}
